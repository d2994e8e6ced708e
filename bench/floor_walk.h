// The floor that searches are measured against: every folder read once with
// the fastest form of the find functions (basic information, large fetch),
// links not followed, and each file whose name ends in `suffix` (case
// ignored) handed to `onMatch(folder, name)`.
#pragma once
#include <windows.h>

#include <cwchar>
#include <string>

namespace bench {

inline bool EndsWithNoCase(const wchar_t* name, const std::wstring& suffix) {
  const size_t n = wcslen(name);
  return n >= suffix.size() && _wcsicmp(name + n - suffix.size(), suffix.c_str()) == 0;
}

// Returns the number of folders read.
template <class OnMatch>
long FloorWalk(const std::wstring& folder, const std::wstring& suffix, OnMatch&& onMatch) {
  long folders = 1;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                              FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) return folders;
  do {
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
      if (wcscmp(fd.cFileName, L".") == 0 || wcscmp(fd.cFileName, L"..") == 0) continue;
      folders += FloorWalk(folder + L"\\" + fd.cFileName, suffix, onMatch);
    } else if (EndsWithNoCase(fd.cFileName, suffix)) {
      onMatch(folder, fd.cFileName);
    }
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return folders;
}

}  // namespace bench
