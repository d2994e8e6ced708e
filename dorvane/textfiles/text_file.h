// Dorvane's own text files (the first-use record and the saved paths): text in
// the system's ANSI code page, written Print-style or as Write-style records
// and read back as Input-style items.
//
// - Print: the text unchanged, then CR LF.
// - Write: the item in double quotes, then CR LF. A double quote inside the
//   item is doubled, so that every text reads back whole; an item without one
//   is written exactly as before.
// - Input: items end at a comma or a line end (CR LF, CR or LF); leading blanks
//   are skipped; a quoted item runs to its closing quote (commas and line ends
//   inside are kept, a doubled quote reads as one) and whatever follows it up
//   to the next comma or line end is dropped.
//
// Failures are raised as automation::RunTimeError (the toolkit's tk::Error)
// with the file numbers: 53 file not found, 76 path not found, 70 permission
// denied, 75 path/file access error, 61 disk full, 57 device I/O error, 62
// input past end of file, and 5 for a text that the ANSI code page cannot hold
// (it would come back as different text).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace dorvane::textfiles {

// The text as the system's ANSI code page writes it; error 5 when a character
// has no place in it.
std::string toAnsi(const std::wstring& text);
std::wstring fromAnsi(const std::string& bytes);

std::wstring printLine(const std::wstring& text);     // text + CR LF
std::wstring writeRecord(const std::wstring& item);   // "item" + CR LF

inline bool isBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The inside of a Write-style quoted item: from text[i], just past its
// opening quote, up to the closing quote, a doubled quote read as one; i ends
// past the closing quote. False when the quote is never closed (i at the end,
// item holding the rest of the text).
bool readQuoted(const std::wstring& text, size_t& i, std::wstring& item);

// Reads Input-style items one at a time from a text.
class InputReader {
 public:
  explicit InputReader(std::wstring content) : text_(std::move(content)) {}
  bool Eof() const { return pos_ >= text_.size(); }
  std::wstring Next();  // error 62 at the end

 private:
  void SkipDelimiter();
  std::wstring text_;
  size_t pos_ = 0;
};
// Every item of a text, in order.
std::vector<std::wstring> inputItems(const std::wstring& content);

// One open text file. Input reads the whole file at open; Output creates it
// or makes it empty; Append creates it when missing and writes at its end.
// Every Print and Write goes to the file at once. Closed by Close() or at the
// end of its scope.
class TextFile {
 public:
  enum class Mode { Input, Output, Append };
  TextFile(const std::wstring& path, Mode mode);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  void Print(const std::wstring& text);
  void Write(const std::wstring& item);
  bool Eof() const;
  std::wstring Input();
  // Closes the file, raising a failure to bring it to the disk.
  void Close();

 private:
  void Put(const std::wstring& text);
  HANDLE file_ = INVALID_HANDLE_VALUE;
  Mode mode_;
  InputReader reader_{std::wstring()};
};

}  // namespace dorvane::textfiles
