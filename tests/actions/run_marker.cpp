// A tiny program for the tests of Run: it appends its own full path and a line
// end (UTF-16) to the file that DORVANE_RUN_MARKER names, then ends. Copies
// of it under other names (a decoy C:\Program.exe among them) show which file
// a command line started.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  wchar_t marker[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"DORVANE_RUN_MARKER", marker, MAX_PATH)) return 2;
  wchar_t self[MAX_PATH] = {};
  const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
  HANDLE f = CreateFileW(marker, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(f, self, n * sizeof(wchar_t), &written, nullptr);
  WriteFile(f, L"\n", sizeof(wchar_t), &written, nullptr);
  CloseHandle(f);
  return 0;
}
