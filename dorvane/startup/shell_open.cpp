/*
 * Hands a web address to the Windows shell for the About box's label and the agreement's
 * acceptance.
 */
#include "dorvane/startup/shell_open.h"

#include <shellapi.h>

#include "toolkit/toolkit.h"

namespace dorvane::startup {

void openWebPage(HWND owner, const std::wstring& address) {
  const std::wstring folder = tk::App::Path();
  ShellExecuteW(owner, L"Open", address.c_str(), L"", folder.c_str(), SW_SHOWNORMAL);
}

}  // namespace dorvane::startup
