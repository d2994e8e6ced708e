// The saved-paths file save.txt in a folder (the application folder), one
// Write-style record per saved path, and its scratch file Temp.txt.
#pragma once

#include <string>
#include <vector>

namespace dorvane::textfiles {

// folder + "\save.txt" and folder + "\Temp.txt", the folder's text unchanged
// (from a drive root the path holds a doubled backslash).
std::wstring savedPathsFile(const std::wstring& folder);
std::wstring scratchFile(const std::wstring& folder);

// Appends one record and closes the file; save.txt is created when missing.
// Failures are raised as tk::Error (see text_file.h), and then nothing of the
// record is written. (Code that must keep the file open across a message uses
// TextFile itself.)
void appendSavedPath(const std::wstring& folder, const std::wstring& path);

// Every record of save.txt, in file order.
struct SavedPaths {
  enum class Outcome {
    Read,        // the file was read
    Missing,     // there was none: an empty save.txt is made (when it can be)
    Unreadable,  // it exists but could not be opened or read: no records
  };
  Outcome outcome = Outcome::Read;
  std::vector<std::wstring> records;
};
SavedPaths readSavedPaths(const std::wstring& folder);

// Drops every record equal to `item` when letter case is ignored, keeping the
// order of the others. Temp.txt is written afresh with the records that
// remain and stays in the folder. When something matched, save.txt is
// replaced by that content in one step (a rename over it), so an interruption
// or failure at any moment leaves save.txt whole, either as it was or as it
// is meant to become. Nothing is raised: an unreadable save.txt matches
// nothing, and a failed write leaves save.txt as it was.
struct Deletion {
  int matches = 0;         // records equal to the item
  bool rewritten = false;  // save.txt now holds the remaining records
};
Deletion deleteSavedPath(const std::wstring& folder, const std::wstring& item);

// Test hook: called after each record written to Temp.txt during a deletion,
// with the count so far. nullptr (the default) calls nothing.
using DeletionHook = void (*)(int recordsWritten);
void setDeletionHookForTests(DeletionHook hook);

}  // namespace dorvane::textfiles
