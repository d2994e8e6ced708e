// save.txt: append, read, and delete with a rewrite that cannot lose records,
// also when save.txt is a link, read-only, in UTF-16 or written by another
// program at the same time.
#include "dorvane/textfiles/saved_paths_file.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "dorvane/textfiles/text_file.h"
#include "automation/automation.h"
#include "toolkit/exact_path.h"

namespace dorvane::textfiles {

namespace {

// The test's deletion hook, if one is in place.
void noteWritten(int recordsWritten) {
  static DeletionHook none;
  if (const DeletionHook& hook = automation::Replaceable<DeletionHook>::current(none)) hook(recordsWritten);
}

using Encoding = SavedPathsText::Encoding;

const char kUtf8Mark[] = "\xEF\xBB\xBF";
const char kUtf16Mark[] = "\xFF\xFE";  // UTF-16 little-endian
constexpr size_t kLongestMark = 3;

const wchar_t kReadOnly[] = L"The file is read-only.";
const wchar_t kHeldByAnother[] = L"Another program has it open.";

// The encoding a file's first bytes announce, and the length of the mark.
Encoding encodingOf(const std::string& head, size_t& markSize) {
  if (head.compare(0, 3, kUtf8Mark) == 0) {
    markSize = 3;
    return Encoding::Utf8;
  }
  if (head.compare(0, 2, kUtf16Mark) == 0) {
    markSize = 2;
    return Encoding::Utf16;
  }
  markSize = 0;
  return Encoding::Ansi;
}

size_t unitSize(Encoding e) { return e == Encoding::Utf16 ? 2 : 1; }

bool sameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  // Ordinal comparison does not depend on the user's locale, so the same two paths match or differ
  // on every system.
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

// Every surrogate in its pair.
bool validUtf16(const std::wstring& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// The text of a line's bytes, only when it gives back exactly those bytes.
bool decodeExactly(const std::string& bytes, Encoding encoding, std::wstring& text) {
  text.clear();
  if (bytes.empty()) return true;
  if (encoding == Encoding::Utf16) {
    if (bytes.size() % 2) return false;  // half a character
    text.resize(bytes.size() / 2);
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return validUtf16(text);
  }
  const bool utf8 = encoding == Encoding::Utf8;
  const UINT cp = utf8 ? CP_UTF8 : CP_ACP;
  const int length = static_cast<int>(bytes.size());
  int n = MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes.data(), length, nullptr, 0);
  if (n <= 0) return false;
  text.resize(static_cast<size_t>(n));
  MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, bytes.data(), length, &text[0], n);
  BOOL lossy = FALSE;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  int m = WideCharToMultiByte(cp, flags, text.data(), n, nullptr, 0, nullptr, utf8 ? nullptr : &lossy);
  if (m != length || lossy) return false;
  std::string back(static_cast<size_t>(m), '\0');
  WideCharToMultiByte(cp, flags, text.data(), n, &back[0], m, nullptr, nullptr);
  return back == bytes;
}

// A record's bytes in the file's encoding; error 5 for a text it cannot hold.
std::string encode(const std::wstring& text, Encoding encoding) {
  if (encoding == Encoding::Ansi) return toAnsi(text);
  if (text.empty()) return {};
  if (encoding == Encoding::Utf16) {
    if (!validUtf16(text)) automation::Raise(automation::kInvalidProcedureCall, L"The text is no valid Unicode text");
    std::string bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
      bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
      bytes[2 * i + 1] = static_cast<char>((text[i] >> 8) & 0xFF);
    }
    return bytes;
  }
  const int length = static_cast<int>(text.size());
  int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) automation::Raise(automation::kInvalidProcedureCall, L"The text is no valid Unicode text");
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

bool readOnly(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileInformationByHandle(file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
}

// Two handles on one file (or folder): the same volume and file index.
bool sameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION x, y;
  return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

// Opened only to be compared (no data access, every sharing mode).
HANDLE openToCompare(const std::wstring& path) {
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The name of the file a handle has open, in the \\?\ form: where a link
// leads, the link's target.
bool finalPath(HANDLE file, std::wstring& path) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetFinalPathNameByHandleW(file, &name[0], static_cast<DWORD>(name.size()), VOLUME_NAME_DOS);
    if (n == 0) return false;
    if (n < name.size()) {
      name.resize(n);
      path = name;
      return true;
    }
    name.resize(n + 1);
  }
}

// The file a path names now is the one the handle holds.
bool namesFile(const std::wstring& path, HANDLE file) {
  HANDLE other = openToCompare(path);
  if (other == INVALID_HANDLE_VALUE) return false;
  const bool same = sameFile(other, file);
  CloseHandle(other);
  return same;
}

std::string readAll(HANDLE file) {
  std::string bytes;
  char chunk[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) automation::RaiseLastTransferError();
    if (got == 0) return bytes;
    bytes.append(chunk, got);
  }
}

std::string readFile(const std::wstring& path) {
  HANDLE file = CreateFileW(tk::ExactPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) automation::RaiseLastError();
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
  if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
    automation::RaiseLastTransferError();
  if (written != bytes.size()) automation::Raise(automation::kDiskFull);  // the volume took only part of it
}

// Writes the lines as a whole new file; the reason when any step failed.
bool writeLines(const std::wstring& path, const std::string& head, const std::vector<std::string>& lines,
                std::wstring& failure) {
  automation::ResumeNext attempt;
  const bool done = attempt([&] {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) automation::RaiseLastError();
    try {
      writeAll(file, head);
      int written = 0;
      for (const auto& line : lines) {
        writeAll(file, line);
        noteWritten(++written);
      }
      if (!FlushFileBuffers(file)) automation::RaiseLastTransferError();
    } catch (...) {
      CloseHandle(file);
      throw;
    }
    if (!CloseHandle(file)) automation::Raise(automation::kDeviceIoError);
  });
  if (!done) failure = attempt.Err().description;
  return done;
}

// An open file, closed at the end of its scope.
struct Held {
  HANDLE h = INVALID_HANDLE_VALUE;
  ~Held() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

// Writes `content` over the held file, which holds `old`, in place: through
// the handle that keeps other writers out (a rename could take the file's
// place only once that handle is closed: an open file cannot be replaced),
// and so into the file a link names. What the file must grow by is added
// first, so that a full disk stops there and is undone by cutting the file
// back; then the old bytes are overwritten, into room the file already has.
// On a failure the old bytes go back where they were. The reason when it
// failed.
bool rewriteInPlace(HANDLE file, const std::string& old, const std::string& content, std::wstring& failure) {
  LARGE_INTEGER oldSize, newSize, zero{};
  oldSize.QuadPart = static_cast<LONGLONG>(old.size());
  newSize.QuadPart = static_cast<LONGLONG>(content.size());
  automation::ResumeNext attempt;
  auto cutTo = [&](LARGE_INTEGER size) {
    if (!SetFilePointerEx(file, size, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) automation::RaiseLastTransferError();
  };
  if (content.size() > old.size() && !attempt([&] {
        if (!SetFilePointerEx(file, oldSize, nullptr, FILE_BEGIN)) automation::RaiseLastTransferError();
        writeAll(file, content.substr(old.size()));
        if (!FlushFileBuffers(file)) automation::RaiseLastTransferError();
      })) {
    failure = attempt.Err().description;
    SetFilePointerEx(file, oldSize, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    FlushFileBuffers(file);
    return false;
  }
  if (attempt([&] {
        noteWritten(0);
        if (!SetFilePointerEx(file, zero, nullptr, FILE_BEGIN)) automation::RaiseLastTransferError();
        writeAll(file, content.substr(0, std::min(old.size(), content.size())));
        cutTo(newSize);
        if (!FlushFileBuffers(file)) automation::RaiseLastTransferError();
      }))
    return true;
  failure = attempt.Err().description;
  // The way back: the old bytes, at the length they had.
  automation::ResumeNext back;
  back([&] {
    if (!SetFilePointerEx(file, zero, nullptr, FILE_BEGIN)) automation::RaiseLastTransferError();
    writeAll(file, old);
    cutTo(oldSize);
    if (!FlushFileBuffers(file)) automation::RaiseLastTransferError();
  });
  return false;
}

}  // namespace

std::wstring savedPathsFile(const std::wstring& folder) { return folder + L"\\save.txt"; }
std::wstring scratchFile(const std::wstring& folder) { return folder + L"\\Temp.txt"; }

std::wstring savedPathsFileShown(const std::wstring& folder) {
  std::wstring shown = folder;
  while (!shown.empty() && (shown.back() == L'\\' || shown.back() == L'/')) shown.pop_back();
  return shown + L"\\save.txt";
}

SavedPathsText parseSavedPaths(const std::string& bytes) {
  SavedPathsText text;
  text.encoding = encodingOf(bytes, text.bodyStart);
  const size_t unit = unitSize(text.encoding);
  // The code unit at a place: a byte, or two bytes little-endian.
  auto at = [&](size_t i) -> unsigned {
    unsigned c = static_cast<unsigned char>(bytes[i]);
    return unit == 1 ? c : c | static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
  };
  auto lineEnd = [&](size_t i) { return at(i) == '\r' || at(i) == '\n'; };
  size_t pos = text.bodyStart;
  while (pos < bytes.size()) {
    SavedPathsText::Line line;
    line.begin = pos;
    size_t stop = pos;
    while (stop + unit <= bytes.size() && !lineEnd(stop)) stop += unit;
    size_t contentEnd;
    if (stop + unit > bytes.size()) {  // the last line, without a line end (half a character included)
      contentEnd = bytes.size();
      pos = bytes.size();
    } else {
      contentEnd = stop;
      pos = stop + unit;
      if (at(stop) == '\r' && pos + unit <= bytes.size() && at(pos) == '\n') pos += unit;
    }
    line.end = pos;
    std::wstring content;
    if (!decodeExactly(bytes.substr(line.begin, contentEnd - line.begin), text.encoding, content)) {
      line.kind = SavedPathsText::Line::Kind::Unreadable;
    } else if (content.find_first_not_of(L" \t") == std::wstring::npos) {
      line.kind = SavedPathsText::Line::Kind::Blank;
    } else if (pathOfLine(content, line.path)) {
      line.kind = SavedPathsText::Line::Kind::Path;
    } else {
      line.kind = SavedPathsText::Line::Kind::Unreadable;
      line.path.clear();
    }
    text.lines.push_back(std::move(line));
  }
  return text;
}

SavedPathAppend::SavedPathAppend(const std::wstring& folder, const std::wstring& path) {
  if (holdsControlCharacters(path)) automation::Raise(automation::kInvalidProcedureCall,
      L"The path holds control characters, which no saved path can hold.");
  const std::wstring name = tk::ExactPath(savedPathsFile(folder));
  // Shared for reading only, so that no other program writes while the record
  // goes in; a link is followed to the file it names.
  file_ = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file_ == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (e == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == FILE_ATTRIBUTE_READONLY)
      automation::Raise(automation::kPermissionDenied, kReadOnly);
    SetLastError(e);
    automation::RaiseLastError();
  }
  const bool made = GetLastError() != ERROR_ALREADY_EXISTS;
  // What this call made is removed by the name of the file itself, not of a
  // link that led to it.
  std::wstring madeName = name;
  if (made) {
    // Only a name that reaches this very file: Wine reports a folder whose
    // name ends in "." without it, which is its twin's name.
    std::wstring reached;
    if (finalPath(file_, reached) && namesFile(reached, file_)) madeName = reached;
  }
  LARGE_INTEGER oldSize{};
  try {
    // Wine opens a read-only file for writing, where Windows refuses it.
    if (!made && readOnly(file_)) automation::Raise(automation::kPermissionDenied, kReadOnly);
    if (!GetFileSizeEx(file_, &oldSize)) automation::RaiseLastError();
    // What the file holds at its start and its end: the mark, and whether the
    // last line has its line end.
    std::string head(kLongestMark, '\0');
    DWORD got = 0;
    if (!ReadFile(file_, &head[0], kLongestMark, &got, nullptr)) automation::RaiseLastTransferError();
    head.resize(got);
    size_t markSize = 0;
    const Encoding encoding = encodingOf(head, markSize);
    const LONGLONG bodyStart = static_cast<LONGLONG>(markSize), unit = static_cast<LONGLONG>(unitSize(encoding));
    if ((oldSize.QuadPart - bodyStart) % unit)
      automation::Raise(automation::kInvalidProcedureCall,
          L"The file ends in the middle of a character; no record can follow it.");
    bool newLine = false;
    if (oldSize.QuadPart > bodyStart) {
      LARGE_INTEGER last;
      last.QuadPart = oldSize.QuadPart - unit;
      char c[2] = {};
      if (!SetFilePointerEx(file_, last, nullptr, FILE_BEGIN) || !ReadFile(file_, c, static_cast<DWORD>(unit), &got, nullptr))
        automation::RaiseLastTransferError();
      const bool highZero = unit == 1 || c[1] == 0;
      newLine = got == unit && !(highZero && (c[0] == '\n' || c[0] == '\r'));
    }
    std::string record = newLine ? encode(L"\r\n", encoding) : "";
    try {
      record += encode(writeRecord(path), encoding);
    } catch (const automation::RunTimeError& e) {
      if (e.number != automation::kInvalidProcedureCall) throw;
      automation::Raise(automation::kInvalidProcedureCall,
                        encoding != Encoding::Ansi
                            ? L"The path is no valid Unicode text."
                            : L"The path holds characters that the system's code page cannot store.");
    }
    if (!SetFilePointerEx(file_, oldSize, nullptr, FILE_BEGIN)) automation::RaiseLastError();
    try {
      writeAll(file_, record);
      if (!FlushFileBuffers(file_)) automation::RaiseLastTransferError();
    } catch (...) {
      // Whatever part reached the file is taken back, so it is as it was.
      SetFilePointerEx(file_, oldSize, nullptr, FILE_BEGIN);
      SetEndOfFile(file_);
      FlushFileBuffers(file_);
      throw;
    }
  } catch (...) {
    CloseHandle(file_);
    file_ = INVALID_HANDLE_VALUE;
    if (made) DeleteFileW(madeName.c_str());  // there was none before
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
  } catch (const automation::RunTimeError& e) {
    if (e.number != automation::kFileNotFound) {
      result.outcome = SavedPaths::Outcome::Unreadable;
      return result;
    }
    result.outcome = SavedPaths::Outcome::Missing;
    HANDLE made = CreateFileW(tk::ExactPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (made != INVALID_HANDLE_VALUE) CloseHandle(made);
    return result;
  }
  for (const auto& line : parseSavedPaths(bytes).lines) {
    if (line.kind == SavedPathsText::Line::Kind::Path) {
      result.records.push_back(line.path);
    } else if (line.kind == SavedPathsText::Line::Kind::Unreadable) {
      ++result.unreadableLines;
    }
  }
  return result;
}

Deletion deleteSavedPath(const std::wstring& folder, const std::wstring& item) {
  Deletion d;
  const std::wstring temp = tk::ExactPath(scratchFile(folder)), save = tk::ExactPath(savedPathsFile(folder));
  // Held from the read until the new content is in place: others may read it,
  // none may write it (a record appended meanwhile would be lost). A link is
  // followed: the handle is the file it names.
  Held held;
  held.h = CreateFileW(save.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  std::wstring cannotWrite;  // why it cannot be held for writing
  if (held.h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    const DWORD attributes = GetFileAttributesW(save.c_str());
    if (e == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == FILE_ATTRIBUTE_READONLY) {
      d.failure = kReadOnly;  // refused before anything is written
      return d;
    }
    if (e == ERROR_SHARING_VIOLATION) {
      d.failure = kHeldByAnother;  // another program writes it, or keeps others from writing
      return d;
    }
    cannotWrite = automation::StandardText(automation::NumberFromWin32(e));
  } else if (readOnly(held.h)) {
    // Wine opens a read-only file for writing, where Windows refuses it.
    d.failure = kReadOnly;
    return d;
  }
  std::string bytes;
  bool read = true;
  try {
    // One that can be read but not written is read for its matches.
    bytes = held.h != INVALID_HANDLE_VALUE ? readAll(held.h) : readFile(save);
  } catch (const automation::RunTimeError&) {
    read = false;  // nothing matches; Temp.txt is still written, empty
    bytes.clear();
  }
  const SavedPathsText text = parseSavedPaths(bytes);
  std::vector<std::string> remaining;
  for (const auto& line : text.lines) {
    if (line.kind == SavedPathsText::Line::Kind::Path) {
      if (sameIgnoringCase(line.path, item)) {
        ++d.matches;
        continue;
      }
      // Read from this file's encoding, so it goes back into it.
      remaining.push_back(encode(writeRecord(line.path), text.encoding));
    } else {
      remaining.push_back(bytes.substr(line.begin, line.end - line.begin));
    }
  }
  const std::string head = bytes.substr(0, text.bodyStart);
  // Temp.txt first: it holds the whole new content before save.txt is
  // touched, and stays in the folder.
  std::wstring failure;
  const bool scratchWritten = writeLines(temp, head, remaining, failure);
  if (d.matches == 0 || !read) return d;
  if (!cannotWrite.empty()) {
    d.failure = cannotWrite;
    return d;
  }
  if (!scratchWritten) {
    d.failure = failure;
    return d;
  }
  std::string content = head;
  for (const auto& line : remaining) content += line;
  d.rewritten = rewriteInPlace(held.h, bytes, content, d.failure);
  return d;
}

}  // namespace dorvane::textfiles
