// The saved-paths file save.txt in a folder (the application folder), one
// Write-style record per saved path, and its scratch file Temp.txt.
//
// The file is read line by line: every line is one record, whatever the line
// before it holds, so a damaged line never hides the next one. A line is a
// saved path when it is what Write writes (the path in double quotes, inner
// quotes doubled), or a plain path without quotes or commas, leading blanks
// skipped. Every other line (a quote left open, a comma outside quotes,
// control characters or NUL, bytes the code page does not give back as they
// stand) cannot be read: it is not shown, and a rewrite keeps it byte for
// byte. Lines of blanks only are no records and are kept too. A file that
// begins with a byte-order mark was written by another editor: UTF-8 (EF BB
// BF) or UTF-16 little-endian (FF FE, an editor's "Unicode"); its records are
// read and written in that encoding, and the mark stays in place.
//
// save.txt may be a link to a file elsewhere: Save appends to the file it
// names, and Delete rewrites that file and keeps the link. A read-only
// save.txt is refused by Save and by Delete and stays as it is. While either
// writes, save.txt is held open against other writers (readers may still
// read), so another program that tries to write it meanwhile gets a sharing
// error instead of losing its record.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "automation/replaceable.h"

namespace dorvane::textfiles {

// folder + "\save.txt" and folder + "\Temp.txt", the folder's text unchanged
// (from a drive root the path holds a doubled backslash).
std::wstring savedPathsFile(const std::wstring& folder);
std::wstring scratchFile(const std::wstring& folder);
// save.txt's path as a user writes it, for messages: one backslash after a
// folder whose text ends in one (a drive root gives "C:\save.txt", not
// "C:\\save.txt"). The file reached is the same.
std::wstring savedPathsFileShown(const std::wstring& folder);

// save.txt cut into lines.
struct SavedPathsText {
  enum class Encoding { Ansi, Utf8, Utf16 };  // Utf16: little-endian
  Encoding encoding = Encoding::Ansi;         // from the byte-order mark
  size_t bodyStart = 0;                       // past the mark
  struct Line {
    enum class Kind { Path, Blank, Unreadable };
    Kind kind = Kind::Unreadable;
    size_t begin = 0, end = 0;  // its bytes in the file, its line end included
    std::wstring path;          // for Kind::Path
  };
  std::vector<Line> lines;
};
SavedPathsText parseSavedPaths(const std::string& bytes);

// Save's write: one record appended on a line of its own (a line end first
// when the file's last line has none), in the file's encoding, in one piece
// and brought to the disk; save.txt is created when missing. On any failure
// the file is cut back to the length it had and the failure is raised as
// automation::RunTimeError (see text_file.h): 5 for a path the file cannot hold (outside the
// ANSI code page, or holding control characters), 70 for a read-only file
// (nothing is written to it) and for one another program is writing. The
// file stays open, shared for reading only, until Close() or the end of the
// object's scope.
class SavedPathAppend {
 public:
  SavedPathAppend(const std::wstring& folder, const std::wstring& path);
  ~SavedPathAppend();
  SavedPathAppend(const SavedPathAppend&) = delete;
  SavedPathAppend& operator=(const SavedPathAppend&) = delete;
  void Close();

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
};

// Appends one record and closes the file.
void appendSavedPath(const std::wstring& folder, const std::wstring& path);

// Every saved path of save.txt, in file order.
struct SavedPaths {
  enum class Outcome {
    Read,        // the file was read
    Missing,     // there was none: an empty save.txt is made (when it can be)
    Unreadable,  // it exists but could not be opened or read: no records
  };
  Outcome outcome = Outcome::Read;
  std::vector<std::wstring> records;
  int unreadableLines = 0;  // lines that are no readable record (blank lines not counted)
};
SavedPaths readSavedPaths(const std::wstring& folder);

// Drops every record equal to `item` when letter case is ignored, keeping the
// order of the others; lines that are no readable record stay byte for byte,
// the others are written as Write writes them. Temp.txt is written afresh with
// what remains and stays in the folder. When something matched, save.txt is
// then rewritten in place with that content, through the handle that holds
// it against other writers from the read on (so through a link into the file
// it names, which stays a link). A failure of the rewrite puts the old bytes
// back, so save.txt is as it was; should the process die in the middle of
// it, Temp.txt holds the whole new content. Nothing is raised: an unreadable
// save.txt matches nothing, and a failed write leaves save.txt as it was,
// with the reason in `failure`.
struct Deletion {
  int matches = 0;         // records equal to the item
  bool rewritten = false;  // save.txt now holds the remaining records
  // Why save.txt was not rewritten although it had to be, or was refused
  // (read-only, another program writing it); empty otherwise.
  std::wstring failure;
};
Deletion deleteSavedPath(const std::wstring& folder, const std::wstring& item);

// Test hook: while a UseDeletionHook holds one (non-empty), it is called
// during a deletion, while save.txt is held, after each line written to
// Temp.txt with the count so far, and with 0 just before save.txt's own bytes
// are overwritten (scoped, nestable). Without one nothing is called.
struct DeletionHook : std::function<void(int recordsWritten)> {
  using function::function;
};
using UseDeletionHook = automation::Replaceable<DeletionHook>::Use;

}  // namespace dorvane::textfiles
