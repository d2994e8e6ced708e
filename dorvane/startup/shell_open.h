// Web pages opened through the shell, with the system's default handler.
#pragma once
#include <windows.h>

#include <string>

namespace dorvane::startup {

// ShellExecute with (owner, "Open", address, no parameters, the application
// folder, SW_SHOWNORMAL). The result is not looked at: with no handler for
// web pages nothing happens.
void openWebPage(HWND owner, const std::wstring& address);

}  // namespace dorvane::startup
