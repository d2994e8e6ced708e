// Temporary stand-in for the directory walk, built only while the real walk
// (walk.cmake) is not in the tree. It keeps to the walk's interface: start
// folder checked first, subfolders last to first, a folder's files after its
// subfolders, captions and one yield per folder.
#include <windows.h>

#include <algorithm>
#include <vector>

// windows.h defines Yield() as an empty macro; the walk's host method has that name.
#undef Yield
#include "walk.h"

namespace trawlbox {
namespace {

// Recursive match of the whole name. A star first stands for nothing, then takes one character
// more per call: for "a*c" and "abc", "c" fails on "bc", the star takes "b", and "c" matches.
bool Matches(const wchar_t* name, const wchar_t* pat) {
  if (!*pat) return !*name;
  if (*pat == L'*') return Matches(name, pat + 1) || (*name && Matches(name + 1, pat));
  if (!*name) return false;
  if (*pat == L'?' || towlower(*pat) == towlower(*name)) return Matches(name + 1, pat + 1);
  return false;
}

// True at the first matching part, so a name fitting two parts is still added once. For
// "*.rtf;*.doc" the parts start at 0 and 6; then start becomes 12, past the size of 11, and the
// loop ends.
bool MatchesAny(const std::wstring& name, const std::wstring& patterns) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(L';', start);
    if (end == std::wstring::npos) end = patterns.size();
    std::wstring part = patterns.substr(start, end - start);
    if (!part.empty() && Matches(name.c_str(), part.c_str())) return true;
    start = end + 1;
  }
  return false;
}

// A drive root such as "C:\" has three characters and already ends in a backslash; longer folders
// need one added.
std::wstring Join(const std::wstring& folder, const std::wstring& name) {
  return folder.size() > 3 ? folder + L"\\" + name : folder + name;
}

void List(const std::wstring& folder, std::vector<std::wstring>& dirs, std::vector<std::wstring>& files) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(Join(folder, L"*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::wstring name = fd.cFileName;
    if (name == L"." || name == L"..") continue;
    if (fd.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // Directory links go into neither list, so a link back to a parent cannot make the walk
      // recurse forever.
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) dirs.push_back(name);
    } else {
      files.push_back(name);
    }
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  auto by_name = [](const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) < 0; };
  std::sort(dirs.begin(), dirs.end(), by_name);
  std::sort(files.begin(), files.end(), by_name);
}

// Returns -1 to end the whole walk, 0 to go on. Each level traps its own errors: number 7 unwinds
// every level above, while another error gives up only the rest of this folder and the parent
// continues.
int Walk(WalkHost& host, const std::wstring& folder, const std::wstring& parent, const std::wstring& pattern) {
  host.Yield();
  try {
    std::vector<std::wstring> dirs, files;
    List(folder, dirs, files);
    // Counts down to 1 and indexes with i - 1, because an unsigned index would wrap below zero.
    for (size_t i = dirs.size(); i > 0; --i) {
      host.SetCaption(L"Searching " + folder);
      std::wstring sub = Join(folder, dirs[i - 1]);
      host.SetCaption(L"Searching " + sub);
      if (Walk(host, sub, folder, pattern) == -1) return -1;
    }
    std::wstring prefix = folder.size() > 3 ? folder + L"\\" : folder;
    for (const auto& f : files)
      if (MatchesAny(f, pattern)) host.AddItem(prefix + f);
    if (!parent.empty()) host.SetCaption(L"Searching " + parent);
  } catch (const WalkError& e) {
    if (e.number == 7) {
      host.ShowMessage(L"You've filled the list box. Abandoning search...");
      return -1;
    }
    host.ShowMessage(e.description);
  }
  return 0;
}

}  // namespace

void SearchFile(WalkHost& host, const std::wstring& startDir, const std::wstring& pattern) {
  std::wstring start = startDir;
  while (!start.empty() && start.back() == L' ') start.pop_back();
  // "C:" alone means the current folder on that drive; the backslash makes it the root.
  if (start.size() == 2 && start[1] == L':') start += L'\\';
  DWORD attrs = GetFileAttributesW(start.c_str());
  if (start.empty() || attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY))
    throw WalkError{76, L"Path not found"};
  wchar_t full[MAX_PATH];
  DWORD n = GetFullPathNameW(start.c_str(), MAX_PATH, full, nullptr);
  // A result of MAX_PATH or more is the size needed, and the buffer then holds no usable path.
  if (n == 0 || n >= MAX_PATH) throw WalkError{76, L"Path not found"};
  start = full;
  // Join expects no trailing backslash except on a root: "C:\a\" becomes "C:\a", "C:\" stays.
  if (start.size() > 3 && start.back() == L'\\') start.pop_back();
  Walk(host, start, L"", pattern);
}

}  // namespace trawlbox
