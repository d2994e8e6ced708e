// The start-up chain's way on to the main window. The program hands it in
// before the first start-up form is shown (main.cpp), so that these forms
// reach Form1 without this library linking the main window's.
#pragma once
#include <functional>

#include "toolkit/toolkit.h"

namespace dorvane::startup {

struct MainWindowLink {
  // Form1.kvIns, the usage text of this run; reaching it loads Form1.
  std::function<tk::TextBox&()> usageBox;
  // Shows Form1.
  std::function<void()> show;
};

// Kept for the rest of the run; a later call replaces it.
void linkMainWindow(MainWindowLink link);
// What linkMainWindow was given; a step taken before it was called fails
// (std::bad_function_call) like any other failed statement.
const MainWindowLink& mainWindow();

}  // namespace dorvane::startup
