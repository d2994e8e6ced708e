// Text files in the ANSI code page: Print, Write and Input.
#include "dorvane/textfiles/text_file.h"

#include "automation/automation.h"

namespace dorvane::textfiles {

namespace {
// Turns wide text into code-page bytes and back, formats and parses items, and ties both to a
// Win32 file handle. Output passes from Print or Write through Put, which converts and writes at
// once. For input the constructor reads and converts the whole file, and InputReader then walks
// that text by position. Once Close has given up the handle, Put and Input raise 54.
bool isLineEnd(wchar_t c) { return c == L'\r' || c == L'\n'; }
}  // namespace

std::string toAnsi(const std::wstring& text) {
  if (text.empty()) return {};
  int length = static_cast<int>(text.size());
  BOOL lossy = FALSE;
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) automation::Raise(automation::kInvalidProcedureCall,
      L"The text holds characters the system's code page cannot store");
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, &bytes[0], n, nullptr, nullptr);
  return bytes;
}

std::wstring fromAnsi(const std::string& bytes) {
  if (bytes.empty()) return {};
  int length = static_cast<int>(bytes.size());
  int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, nullptr, 0);
  std::wstring text(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), length, &text[0], n);
  return text;
}

std::wstring printLine(const std::wstring& text) { return text + L"\r\n"; }

std::wstring writeRecord(const std::wstring& item) {
  std::wstring out = L"\"";
  for (wchar_t c : item) {
    // The item a"b is written as "a""b", which readQuoted turns back into a"b.
    if (c == L'"') out += L'"';
    out += c;
  }
  return out + L"\"\r\n";
}

bool readQuoted(const std::wstring& text, size_t& i, std::wstring& item) {
  while (i < text.size()) {
    // i is already past c, so text[i] below is the character after a quote. In a""b", the first
    // two quotes give one, and the last, followed by a comma, ends the item with i on that comma.
    const wchar_t c = text[i++];
    if (c != L'"') {
      item += c;
    } else if (i < text.size() && text[i] == L'"') {
      item += L'"';
      ++i;
    } else {
      return true;
    }
  }
  return false;
}

// Past the comma or line end that ends an item (CR LF counts as one).
void InputReader::SkipDelimiter() {
  if (Eof()) return;
  wchar_t c = text_[pos_++];
  // Left in place, the LF would come back from the next call as an empty item.
  if (c == L'\r' && pos_ < text_.size() && text_[pos_] == L'\n') ++pos_;
}

std::wstring InputReader::Next() {
  if (Eof()) automation::Raise(automation::kInputPastEndOfFile);
  while (pos_ < text_.size() && isBlank(text_[pos_])) ++pos_;
  std::wstring item;
  if (pos_ < text_.size() && text_[pos_] == L'"') {
    ++pos_;
    readQuoted(text_, pos_, item);  // an unclosed quote runs to the end
    // Anything between the closing quote and the delimiter is dropped.
    while (pos_ < text_.size() && text_[pos_] != L',' && !isLineEnd(text_[pos_])) ++pos_;
  } else {
    size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != L',' && !isLineEnd(text_[pos_])) ++pos_;
    item.assign(text_, start, pos_ - start);
  }
  SkipDelimiter();
  return item;
}

std::vector<std::wstring> inputItems(const std::wstring& content) {
  InputReader reader(content);
  std::vector<std::wstring> items;
  while (!reader.Eof()) items.push_back(reader.Next());
  return items;
}

TextFile::TextFile(const std::wstring& path, Mode mode) : mode_(mode) {
  DWORD access = mode == Mode::Input ? GENERIC_READ : GENERIC_WRITE;
  DWORD disposition = mode == Mode::Input ? OPEN_EXISTING : mode == Mode::Output ? CREATE_ALWAYS : OPEN_ALWAYS;
  file_ = CreateFileW(path.c_str(), access, FILE_SHARE_READ | (mode == Mode::Input ? FILE_SHARE_WRITE : 0),
                      nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file_ == INVALID_HANDLE_VALUE) automation::RaiseLastError();
  if (mode == Mode::Append) {
    if (SetFilePointer(file_, 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) {
      DWORD e = GetLastError();
      CloseHandle(file_);
      file_ = INVALID_HANDLE_VALUE;
      automation::Raise(automation::NumberFromWin32(e));
    }
  } else if (mode == Mode::Input) {
    std::string bytes;
    char chunk[16384];
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(file_, chunk, sizeof chunk, &got, nullptr)) {
        DWORD e = GetLastError();
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
        automation::Raise(automation::TransferNumberFromWin32(e));
      }
      if (got == 0) break;
      bytes.append(chunk, got);
    }
    reader_ = InputReader(fromAnsi(bytes));
  }
}

TextFile::~TextFile() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

void TextFile::Put(const std::wstring& text) {
  if (file_ == INVALID_HANDLE_VALUE || mode_ == Mode::Input) automation::Raise(automation::kBadFileMode);
  std::string bytes = toAnsi(text);
  DWORD written = 0;
  if (!WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
    automation::RaiseLastTransferError();
  if (written != bytes.size()) automation::Raise(automation::kDiskFull);
}

void TextFile::Print(const std::wstring& text) { Put(printLine(text)); }
void TextFile::Write(const std::wstring& item) { Put(writeRecord(item)); }

bool TextFile::Eof() const {
  if (mode_ != Mode::Input) automation::Raise(automation::kBadFileMode);
  return reader_.Eof();
}

std::wstring TextFile::Input() {
  if (file_ == INVALID_HANDLE_VALUE || mode_ != Mode::Input) automation::Raise(automation::kBadFileMode);
  return reader_.Next();
}

void TextFile::Close() {
  if (file_ == INVALID_HANDLE_VALUE) return;
  HANDLE f = file_;
  file_ = INVALID_HANDLE_VALUE;
  bool flushed = mode_ == Mode::Input || FlushFileBuffers(f);
  DWORD e = flushed ? NO_ERROR : GetLastError();
  bool closed = CloseHandle(f);
  if (!flushed) automation::Raise(automation::TransferNumberFromWin32(e));
  if (!closed) automation::Raise(automation::kDeviceIoError);
}

}  // namespace dorvane::textfiles
