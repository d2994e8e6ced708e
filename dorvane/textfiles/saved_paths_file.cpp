// save.txt: append, read, and delete with a rewrite that cannot lose records.
#include "saved_paths_file.h"

#include <windows.h>

#include "text_file.h"
#include "toolkit.h"

namespace dorvane::textfiles {

namespace {

DeletionHook g_hook = nullptr;

bool sameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// Writes the records as a whole new file; false when any step failed.
bool writeRecords(const std::wstring& path, const std::vector<std::wstring>& records) {
  tk::ResumeNext attempt;
  return attempt([&] {
    TextFile out(path, TextFile::Mode::Output);
    int written = 0;
    for (const auto& r : records) {
      out.Write(r);
      if (g_hook) g_hook(++written);
    }
    out.Close();
  });
}

}  // namespace

std::wstring savedPathsFile(const std::wstring& folder) { return folder + L"\\save.txt"; }
std::wstring scratchFile(const std::wstring& folder) { return folder + L"\\Temp.txt"; }

void appendSavedPath(const std::wstring& folder, const std::wstring& path) {
  std::wstring record = writeRecord(path);
  toAnsi(record);  // refused before the file is touched
  TextFile file(savedPathsFile(folder), TextFile::Mode::Append);
  file.Write(path);
  file.Close();
}

SavedPaths readSavedPaths(const std::wstring& folder) {
  SavedPaths result;
  const std::wstring path = savedPathsFile(folder);
  try {
    TextFile in(path, TextFile::Mode::Input);
    while (!in.Eof()) result.records.push_back(in.Input());
  } catch (const tk::Error& e) {
    if (e.number != 53) {
      result.outcome = SavedPaths::Outcome::Unreadable;
      return result;
    }
    result.outcome = SavedPaths::Outcome::Missing;
    tk::ResumeNext skip;
    skip([&] { TextFile(path, TextFile::Mode::Append).Close(); });
  }
  return result;
}

Deletion deleteSavedPath(const std::wstring& folder, const std::wstring& item) {
  Deletion d;
  SavedPaths current = readSavedPaths(folder);
  if (current.outcome != SavedPaths::Outcome::Read) current.records.clear();
  std::vector<std::wstring> remaining;
  for (const auto& r : current.records) {
    if (sameIgnoringCase(r, item)) {
      ++d.matches;
    } else {
      remaining.push_back(r);
    }
  }
  const std::wstring temp = scratchFile(folder), save = savedPathsFile(folder);
  if (!writeRecords(temp, remaining) || d.matches == 0) return d;
  // Temp.txt holds the whole new content: it takes save.txt's place in one
  // step, and is then written again, as it stays beside save.txt.
  if (!MoveFileExW(temp.c_str(), save.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return d;
  d.rewritten = true;
  writeRecords(temp, remaining);
  return d;
}

void setDeletionHookForTests(DeletionHook hook) { g_hook = hook; }

}  // namespace dorvane::textfiles
