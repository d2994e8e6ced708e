// save.txt in the forms users and other programs leave it in, for the tests
// of the file and of the panel: a symbolic link made from the Linux side (as
// a Linux program or user leaves one on a Wine drive), text in UTF-16, the
// identity of two names.
#pragma once

#include <windows.h>

#include <string>

namespace savetxt {

// The UTF-16 little-endian bytes of a text, as an editor's "Unicode" writes.
inline std::string Utf16(const std::wstring& text) {
  std::string bytes;
  for (wchar_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>((c >> 8) & 0xFF);
  }
  return bytes;
}

// The Unix name of a Windows path on a Wine drive; empty when not under Wine.
inline std::string UnixName(const std::wstring& path) {
  using Convert = char*(CDECL*)(const WCHAR*);
  auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return {};
  char* name = convert(path.c_str());
  if (!name) return {};
  std::string out = name;
  HeapFree(GetProcessHeap(), 0, name);
  return out;
}

// Runs a Unix program (by its Unix path) and waits for it. Wine's start
// starts it, as a process of its own: a program with windows that starts a
// Unix program itself ends with it under Wine. False when it could not be
// started.
inline bool RunUnix(const std::wstring& program, const std::wstring& arguments) {
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  const std::wstring start = std::wstring(system) + L"\\start.exe";
  std::wstring commandLine = L"start /wait /unix " + program + L" " + arguments;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(start.c_str(), &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                      &pi))
    return false;
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

inline std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Makes folder\name a symbolic link to `target` (a Unix path, relative to
// the link's folder or absolute) from the Linux side, with the Unix program
// ln. False when it could not be made.
inline bool LinuxLink(const std::wstring& folder, const std::wstring& name, const std::string& target) {
  const std::string dir = UnixName(folder);
  if (dir.empty()) return false;
  const std::string unixLink = dir + "/" + std::string(name.begin(), name.end());
  if (!RunUnix(L"/bin/ln", Wide("-s \"" + target + "\" \"" + unixLink + "\""))) return false;
  // A Unix program's end is not always seen through its handle: wait for the link.
  const std::wstring link = folder + L"\\" + name;
  for (int i = 0; i < 3000 && GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
  return GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Removes a folder and everything in it from the Linux side: Wine's
// DeleteFileW on a Linux link removes the file it leads to, and leaves the
// link.
inline void LinuxRemoveTree(const std::wstring& folder) {
  const std::string dir = UnixName(folder);
  if (dir.empty() || GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  RunUnix(L"/bin/rm", Wide("-rf \"" + dir + "\""));
  for (int i = 0; i < 3000 && GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(10);
}

// Both names reach one file (the same volume and file index): a link and its
// target, while the link is still a link.
inline bool SameFile(const std::wstring& a, const std::wstring& b) {
  auto info = [](const std::wstring& path, BY_HANDLE_FILE_INFORMATION& i) {
    HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, &i) != 0;
    CloseHandle(h);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION x, y;
  return info(a, x) && info(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
         x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

}  // namespace savetxt
