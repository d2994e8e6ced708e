// The folder the program's copies and files go to.
#pragma once
#include <string>

#include "toolkit/toolkit.h"

namespace dorvane {

// The application folder: the text of the main window's application-path box
// (Text4) on a form that has one, otherwise the program's own folder.
inline std::wstring applicationFolder(const tk::Form& form) {
  if (tk::TextBox* text4 = form.Find<tk::TextBox>(L"Text4")) return text4->Text();
  return tk::App::Path();
}

}  // namespace dorvane
