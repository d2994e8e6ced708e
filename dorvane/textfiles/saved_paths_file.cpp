// save.txt: append, read, and delete with a rewrite that cannot lose records.
#include "dorvane/textfiles/saved_paths_file.h"

#include <windows.h>

#include <cwctype>

#include "dorvane/textfiles/text_file.h"
#include "toolkit/toolkit.h"

namespace dorvane::textfiles {

namespace {

DeletionHook g_hook = nullptr;

const char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kMarkSize = 3;

bool sameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  // Ordinal comparison does not depend on the user's locale, so the same two paths match or differ
  // on every system.
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

[[noreturn]] void raiseLast(long otherwise = 0) {
  // The last-error value is overwritten by later platform calls, so this must run directly after
  // the call that failed. Callers that pass `otherwise` get that number in place of 75; other
  // numbers go through unchanged.
  long n = automation::NumberFromWin32(GetLastError());
  tk::Raise(n == 75 && otherwise ? otherwise : n);
}

// The text of a line's bytes, only when it gives back exactly those bytes.
bool decodeExactly(const std::string& bytes, bool utf8, std::wstring& text) {
  // Decodes strictly, encodes the result again and compares. A line that fails any of these is
  // treated as unreadable, so its original bytes are kept instead of a changed version being
  // written back by a deletion.
  text.clear();
  if (bytes.empty()) return true;
  const UINT cp = utf8 ? CP_UTF8 : CP_ACP;
  const int length = static_cast<int>(bytes.size());
  int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
  if (n <= 0) return false;
  text.resize(static_cast<size_t>(n));
  MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes.data(), length, &text[0], n);
  BOOL lossy = FALSE;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  // The lossy flag can be asked for only with the ANSI code page; for UTF-8 the platform requires
  // a null pointer here and fails the call otherwise.
  int m = WideCharToMultiByte(cp, flags, text.data(), n, nullptr, 0, nullptr, utf8 ? nullptr : &lossy);
  if (m != length || lossy) return false;
  std::string back(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(cp, flags, text.data(), n, &back[0], m, nullptr, nullptr);
  return back == bytes;
}

// A record's bytes in the file's encoding; error 5 for a text it cannot hold.
std::string encode(const std::wstring& text, bool utf8) {
  if (!utf8) return toAnsi(text);
  // An empty text converts to 0 bytes, which the check below would take for a failure.
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  // The strict flag makes an unpaired surrogate fail here instead of being stored as a replacement
  // character.
  int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) tk::Raise(5, L"The text is no valid Unicode text");
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, &bytes[0], n, nullptr, nullptr);
  return bytes;
}

bool holdsControlCharacters(const std::wstring& text) {
  // Covers tab, CR and LF among others. A line break inside a path would split its record into two
  // lines when read back.
  for (wchar_t c : text)
    if (c < 0x20) return true;
  return false;
}

// The saved path a line's text holds: "path" with doubled inner quotes, or a
// plain path without quotes and commas; blanks before either are skipped,
// and blanks after the closing quote too.
bool pathOfLine(const std::wstring& text, std::wstring& path) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  path.clear();
  if (i < text.size() && text[i] == L'"') {
    ++i;
    if (!readQuoted(text, i, path)) return false;  // the quote is never closed
    while (i < text.size() && isBlank(text[i])) ++i;
    if (i != text.size()) return false;  // something after the closing quote
  } else {
    // The rest of the line is taken as it stands, so blanks after a plain path stay part of it,
    // unlike those after a closing quote.
    path.assign(text, i, std::wstring::npos);
    // A plain line such as C:\a,b is refused, while the same path in quotes is accepted.
    if (path.find_first_of(L"\",") != std::wstring::npos) return false;
  }
  return !path.empty() && !holdsControlCharacters(path);
}

std::string readAll(HANDLE file) {
  std::string bytes;
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) raiseLast(57);
    // A successful read of 0 bytes marks the end of the file; a shorter chunk than asked for does
    // not.
    if (got == 0) return bytes;
    bytes.append(chunk, got);
  }
}

std::string readFile(const std::wstring& path) {
  // Sharing write access lets this open succeed while a SavedPathAppend still holds the file open
  // for writing.
  HANDLE file = CreateFileW(tk::ExactPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) raiseLast();
  try {
    std::string bytes = readAll(file);
    CloseHandle(file);
    return bytes;
  } catch (...) {
    CloseHandle(file);
    throw;
  }
}

void writeAll(HANDLE file, const std::string& bytes) {
  if (bytes.empty()) return;
  DWORD written = 0;
  if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) raiseLast(57);
  if (written != bytes.size()) tk::Raise(61);  // the volume took only part of it
}

// Writes the lines as a whole new file; false when any step failed.
bool writeLines(const std::wstring& path, const std::string& head, const std::vector<std::string>& lines) {
  tk::ResumeNext attempt;
  return attempt([&] {
    // CREATE_ALWAYS empties whatever an earlier deletion left in the file, so old content never
    // mixes with the new lines.
    HANDLE file = CreateFileW(tk::ExactPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) raiseLast();
    try {
      writeAll(file, head);
      int written = 0;
      for (const auto& line : lines) {
        writeAll(file, line);
        // Called after each line with the count so far, starting at 1. An exception from the hook
        // takes the same path as a failed write: the file is closed and the result is false.
        if (g_hook) g_hook(++written);
      }
      // The content is pushed to the disk before success is reported, because deleteSavedPath then
      // lets this file replace save.txt.
      if (!FlushFileBuffers(file)) raiseLast(57);
    } catch (...) {
      CloseHandle(file);
      throw;
    }
    // Stands outside the try block so that a failed close is not followed by a second close of the
    // same handle.
    if (!CloseHandle(file)) tk::Raise(57);
  });
}

}  // namespace

std::wstring savedPathsFile(const std::wstring& folder) { return folder + L"\\save.txt"; }
std::wstring scratchFile(const std::wstring& folder) { return folder + L"\\Temp.txt"; }

SavedPathsText parseSavedPaths(const std::string& bytes) {
  SavedPathsText text;
  // A file shorter than the mark simply compares unequal, so no size check is needed.
  if (bytes.compare(0, kMarkSize, kByteOrderMark) == 0) {
    text.utf8 = true;
    text.bodyStart = kMarkSize;
  }
  size_t pos = text.bodyStart;
  while (pos < bytes.size()) {
    SavedPathsText::Line line;
    line.begin = pos;
    size_t stop = bytes.find_first_of("\r\n", pos);
    size_t contentEnd = stop == std::string::npos ? bytes.size() : stop;
    if (stop == std::string::npos) {
      pos = bytes.size();
    } else {
      pos = stop + 1;
      // CR LF counts as one line end, and a lone CR or LF also ends a line. For "a\r\nb" the first
      // line spans bytes 0 to 3 and the second 3 to 4. Without this step the LF would become a
      // blank line of its own.
      if (bytes[stop] == '\r' && pos < bytes.size() && bytes[pos] == '\n') ++pos;
    }
    // The range includes the line end, while the decoded content stops before it. A deletion can
    // thus copy the line whole.
    line.end = pos;
    std::wstring content;
    if (!decodeExactly(bytes.substr(line.begin, contentEnd - line.begin), text.utf8, content)) {
      line.kind = SavedPathsText::Line::Kind::Unreadable;
    } else if (content.find_first_not_of(L" \t") == std::wstring::npos) {
      line.kind = SavedPathsText::Line::Kind::Blank;
    } else if (pathOfLine(content, line.path)) {
      line.kind = SavedPathsText::Line::Kind::Path;
    } else {
      line.kind = SavedPathsText::Line::Kind::Unreadable;
      // pathOfLine may have filled in part of a path before refusing the line.
      line.path.clear();
    }
    text.lines.push_back(std::move(line));
  }
  return text;
}

SavedPathAppend::SavedPathAppend(const std::wstring& folder, const std::wstring& path) {
  if (holdsControlCharacters(path)) tk::Raise(5, L"The path holds control characters, which no saved path can hold.");
  const std::wstring name = tk::ExactPath(savedPathsFile(folder));
  // Only reading is shared, so a second append to the same file fails to open until this object is
  // closed.
  file_ = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file_ == INVALID_HANDLE_VALUE) raiseLast();
  // With OPEN_ALWAYS a successful open still sets the last error to tell whether the file existed,
  // so it is read before any other call can change it.
  const bool made = GetLastError() != ERROR_ALREADY_EXISTS;
  LARGE_INTEGER oldSize{};
  try {
    if (!GetFileSizeEx(file_, &oldSize)) raiseLast();
    // What the file holds at its start and its end: the mark, and whether the
    // last line has its line end.
    std::string head(kMarkSize, '\0');
    DWORD got = 0;
    if (!ReadFile(file_, &head[0], kMarkSize, &got, nullptr)) raiseLast(57);
    head.resize(got);
    const bool utf8 = head == kByteOrderMark;
    const LONGLONG bodyStart = utf8 ? kMarkSize : 0;
    bool newLine = false;
    // A file that is empty or holds only the mark has no last line to finish, so the record starts
    // directly after it.
    if (oldSize.QuadPart > bodyStart) {
      LARGE_INTEGER last;
      last.QuadPart = oldSize.QuadPart - 1;
      char c = 0;
      if (!SetFilePointerEx(file_, last, nullptr, FILE_BEGIN) || !ReadFile(file_, &c, 1, &got, nullptr)) raiseLast(57);
      newLine = got == 1 && c != '\n' && c != '\r';
    }
    // If the file ends in "abc" without a line end, the record begins with CR LF; otherwise it
    // would run on from the last line.
    std::string record = newLine ? "\r\n" : "";
    try {
      // The record is encoded in full before anything is written, so a path the encoding cannot
      // hold leaves the existing content untouched.
      record += encode(writeRecord(path), utf8);
    } catch (const tk::Error& e) {
      if (e.number != 5) throw;
      tk::Raise(5, utf8 ? L"The path is no valid Unicode text."
                        : L"The path holds characters that the system's code page cannot store.");
    }
    if (!SetFilePointerEx(file_, oldSize, nullptr, FILE_BEGIN)) raiseLast();
    try {
      writeAll(file_, record);
      if (!FlushFileBuffers(file_)) raiseLast(57);
    } catch (...) {
      // Whatever part reached the file is taken back, so it is as it was.
      SetFilePointerEx(file_, oldSize, nullptr, FILE_BEGIN);
      // Cuts the file at the current position, which is why the pointer is first moved back to the
      // old size.
      SetEndOfFile(file_);
      FlushFileBuffers(file_);
      throw;
    }
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the handle must be
    // closed here. It is closed before the delete because the open did not share delete access.
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    if (made) DeleteFileW(name.c_str());  // there was none before
    throw;
  }
}

SavedPathAppend::~SavedPathAppend() { Close(); }

void SavedPathAppend::Close() {
  // Makes a repeated call harmless: appendSavedPath closes explicitly and the destructor then
  // calls this again.
  if (file_ == INVALID_HANDLE_VALUE) return;
  CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
}

void appendSavedPath(const std::wstring& folder, const std::wstring& path) {
  SavedPathAppend(folder, path).Close();
}

SavedPaths readSavedPaths(const std::wstring& folder) {
  SavedPaths result;
  const std::wstring path = savedPathsFile(folder);
  std::string bytes;
  try {
    bytes = readFile(path);
  } catch (const tk::Error& e) {
    // Only error 53 leads to Missing and to a new empty file. Any other failure gives Unreadable
    // with no records and leaves the disk alone.
    if (e.number != 53) {
      result.outcome = SavedPaths::Outcome::Unreadable;
      return result;
    }
    result.outcome = SavedPaths::Outcome::Missing;
    // OPEN_ALWAYS keeps the content of a file that someone else made since the failed read. If the
    // creation fails, the outcome is still Missing.
    HANDLE made = CreateFileW(tk::ExactPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made != INVALID_HANDLE_VALUE) CloseHandle(made);
    return result;
  }
  for (const auto& line : parseSavedPaths(bytes).lines) {
    if (line.kind == SavedPathsText::Line::Kind::Path) {
      result.records.push_back(line.path);
    } else if (line.kind == SavedPathsText::Line::Kind::Unreadable) {
      // Blank lines are neither returned nor counted here.
      ++result.unreadableLines;
    }
  }
  return result;
}

Deletion deleteSavedPath(const std::wstring& folder, const std::wstring& item) {
  Deletion d;
  const std::wstring temp = scratchFile(folder), save = savedPathsFile(folder);
  std::string bytes;
  bool read = true;
  try {
    bytes = readFile(save);
  } catch (const tk::Error&) {
    read = false;  // nothing matches; Temp.txt is still written, empty
  }
  const SavedPathsText text = parseSavedPaths(bytes);
  std::vector<std::string> remaining;
  for (const auto& line : text.lines) {
    if (line.kind == SavedPathsText::Line::Kind::Path) {
      // Every match is dropped, not just the first: with lines A, b and a, deleting "A" gives 2
      // matches and leaves b.
      if (sameIgnoringCase(line.path, item)) {
        ++d.matches;
        continue;
      }
      // Read from this file's encoding, so it goes back into it.
      remaining.push_back(encode(writeRecord(line.path), text.utf8));
    } else {
      // Blank and unreadable lines go back byte for byte with their own line ends.
      remaining.push_back(bytes.substr(line.begin, line.end - line.begin));
    }
  }
  const std::string head = bytes.substr(0, text.bodyStart);
  // Temp.txt is written even when nothing matched, but save.txt is replaced only after a match and
  // a complete write. A result with matches above 0 and rewritten false therefore means save.txt
  // still holds the item.
  if (!writeLines(temp, head, remaining) || d.matches == 0 || !read) return d;
  // Temp.txt holds the whole new content: it takes save.txt's place in one
  // step, and is then written again, as it stays beside save.txt.
  if (!MoveFileExW(tk::ExactPath(temp).c_str(), tk::ExactPath(save).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return d;
  d.rewritten = true;
  // The move took Temp.txt away, so it is made anew. Its result is ignored because save.txt
  // already has the new content.
  writeLines(temp, head, remaining);
  return d;
}

// The hook stays in force for later deletions until it is replaced; null turns it off. One
// successful deletion runs it over both writes of Temp.txt, with the count starting again at 1.
void setDeletionHookForTests(DeletionHook hook) { g_hook = hook; }

}  // namespace dorvane::textfiles
