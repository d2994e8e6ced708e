// Removal of a folder tree that a test made on a Wine drive: read-only, hidden
// and system attributes are cleared first, and links are removed, never
// followed, so a test that plants a link cannot make cleanup escape its tree.
#pragma once
#include <windows.h>

#include <string>

namespace testsupport {

inline void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = dir + L"\\" + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      const bool folder = fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
      const bool link = fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
      if (folder && !link)
        RemoveTree(path);
      else if (folder)
        RemoveDirectoryW(path.c_str());
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryW(dir.c_str());
}

}  // namespace testsupport
