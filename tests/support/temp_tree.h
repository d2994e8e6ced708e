// One temporary folder tree for a test: made fresh under a parent folder
// from lists of folders and files, and removed with everything in it when
// the object goes. Relative names use backslashes; a name ending in one is a
// folder. Names may be given wide or in UTF-8.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/support/remove_tree.h"
#include "tests/support/text.h"

namespace testsupport {

// The system's temporary folder without its last backslash, its drive
// letter in capitals (as the walk writes the start folder).
inline std::wstring TempFolder() {
  wchar_t tmp[MAX_PATH];
  const DWORD n = GetTempPathW(MAX_PATH, tmp);
  std::wstring folder(tmp, n);
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  if (folder.size() > 1 && folder[1] == L':') folder[0] = static_cast<wchar_t>(towupper(folder[0]));
  return folder;
}

class TempTree {
 public:
  // parent\name-<process>-<count>, with the folders and files of entries.
  TempTree(const std::wstring& parent, const std::wstring& name, const std::vector<std::wstring>& entries = {}) {
    static int counter = 0;
    root_ = parent + L"\\" + name + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
    RemoveTree(root_);
    EXPECT_TRUE(CreateDirectoryW(root_.c_str(), nullptr)) << Narrow(root_);
    Make(entries);
  }
  ~TempTree() { RemoveTree(root_); }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::wstring& Root() const { return root_; }
  std::wstring Path(const std::wstring& rel) const { return rel.empty() ? root_ : root_ + L"\\" + rel; }
  std::wstring Path(const std::string& rel) const { return Path(Widen(rel)); }

  // A new folder, with attributes when given.
  void Folder(const std::wstring& rel, DWORD attrs = 0) const {
    EXPECT_TRUE(CreateDirectoryW(Path(rel).c_str(), nullptr)) << Narrow(rel);
    if (attrs) SetFileAttributesW(Path(rel).c_str(), attrs);
  }
  void Folder(const std::string& rel, DWORD attrs = 0) const { Folder(Widen(rel), attrs); }

  // A new empty file, with attributes when given.
  void File(const std::wstring& rel, DWORD attrs = 0) const {
    HANDLE h = CreateFileW(Path(rel).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           attrs ? attrs : FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << Narrow(rel);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (attrs) SetFileAttributesW(Path(rel).c_str(), attrs);
  }
  void File(const std::string& rel, DWORD attrs = 0) const { File(Widen(rel), attrs); }

  // Folders (names ending in "\") and files, in the order given.
  void Make(const std::vector<std::wstring>& entries) const {
    for (const auto& e : entries) {
      if (!e.empty() && e.back() == L'\\') Folder(e.substr(0, e.size() - 1));
      else File(e);
    }
  }
  void Make(const std::vector<std::string>& entries) const {
    std::vector<std::wstring> wide;
    for (const auto& e : entries) wide.push_back(Widen(e));
    Make(wide);
  }
  // A braced list of narrow literals is taken as UTF-8 names.
  void Make(std::initializer_list<const char*> entries) const {
    Make(std::vector<std::string>(entries.begin(), entries.end()));
  }

 private:
  std::wstring root_;
};

// The folders under folder (ending in a backslash) that a walk enters:
// neither hidden nor system, and no links.
inline long FoldersAWalkEnters(const std::wstring& folder) {
  long n = 0;
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW((folder + L"*").c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    const std::wstring name = d.cFileName;
    if (name == L"." || name == L"..") continue;
    const DWORD skip = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_REPARSE_POINT;
    if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (d.dwFileAttributes & skip)) continue;
    n += 1 + FoldersAWalkEnters(folder + name + L"\\");
  } while (FindNextFileW(h, &d));
  FindClose(h);
  return n;
}

}  // namespace testsupport
