// Paths handed to the platform exactly: the \\?\ form where the platform's
// parsing would change a name, and for the calls that parse even that form,
// the short name in that form, or nothing.
#include "toolkit/exact_path.h"

#include <windows.h>

#include <cwctype>
#include <vector>

namespace tk {
namespace {

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// A last name the platform takes for a device: CON, PRN, AUX, NUL, COM1-9 and
// LPT1-9, in any letter case, with any extension and blanks before it.
bool namesDevice(const std::wstring& name) {
  std::wstring base = name.substr(0, name.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (wchar_t& c : base) c = static_cast<wchar_t>(towupper(c));
  if (base == L"CON" || base == L"PRN" || base == L"AUX" || base == L"NUL" || base == L"CONIN$" ||
      base == L"CONOUT$")
    return true;
  return base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0) &&
         base[3] >= L'1' && base[3] <= L'9';
}

struct Parsed {
  bool changes = false;  // the platform's parsing would reach another name
  bool device = false;   // ... a device, for the last name
  std::wstring exact;    // the \\?\ form, when it changes
};

Parsed parse(const std::wstring& text) {
  Parsed p;
  std::wstring root;
  size_t at = 0;
  if (text.size() >= 3 && iswalpha(text[0]) && text[1] == L':' && isSeparator(text[2])) {
    root = L"\\\\?\\" + text.substr(0, 2) + L"\\";
    at = 3;
  } else if (text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1])) {
    // \\?\ and \\.\ are taken as they stand already.
    if (text.size() >= 3 && (text[2] == L'?' || text[2] == L'.') && (text.size() == 3 || isSeparator(text[3])))
      return p;
    std::wstring server, share;
    at = 2;
    while (at < text.size() && !isSeparator(text[at])) server += text[at++];
    while (at < text.size() && isSeparator(text[at])) ++at;
    while (at < text.size() && !isSeparator(text[at])) share += text[at++];
    if (server.empty() || share.empty()) return p;
    root = L"\\\\?\\UNC\\" + server + L"\\" + share + L"\\";
  } else {
    return p;  // relative, drive-relative or no path at all: as it stands
  }
  // The names after the root, with "." and ".." resolved and empty names
  // (doubled separators) dropped, as the platform does.
  std::vector<std::wstring> names;
  std::wstring name;
  for (size_t i = at; i <= text.size(); ++i) {
    if (i < text.size() && !isSeparator(text[i])) {
      name += text[i];
      continue;
    }
    const bool proper = !name.empty() && name != L"." && name != L"..";
    if (name == L"..") {
      if (!names.empty()) names.pop_back();
    } else if (proper) {
      names.push_back(name);
      if (name.back() == L'.' || name.back() == L' ') p.changes = true;
      if (i == text.size() && namesDevice(name)) p.changes = p.device = true;
    }
    name.clear();
  }
  if (!p.changes) return p;
  p.exact = root;
  for (size_t i = 0; i < names.size(); ++i) p.exact += (i ? L"\\" : L"") + names[i];
  if (!text.empty() && isSeparator(text.back()) && !names.empty()) p.exact += L"\\";
  return p;
}

// Volume and file index of what a name opens; false when it opens nothing or
// no file of a volume.
bool identity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const bool ok = GetFileInformationByHandle(h, &info) != FALSE;
  CloseHandle(h);
  return ok;
}

bool sameFile(const std::wstring& a, const std::wstring& b) {
  BY_HANDLE_FILE_INFORMATION x = {}, y = {};
  return identity(a, x) && identity(b, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
         x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

// The short name of a \\?\ form, in that form.
std::wstring shortName(const std::wstring& exact) {
  std::vector<wchar_t> buffer(exact.size() + 16);
  for (int tries = 0; tries < 2; ++tries) {
    const DWORD n = GetShortPathNameW(exact.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(n + 1);
  }
  return {};
}

// A \\?\ form back in the plain form.
std::wstring plainForm(const std::wstring& exact) {
  if (exact.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + exact.substr(8);
  if (exact.compare(0, 4, L"\\\\?\\") == 0) return exact.substr(4);
  return exact;
}

}  // namespace

std::wstring ExactPath(const std::wstring& text) {
  Parsed p = parse(text);
  return p.changes ? p.exact : text;
}

std::wstring ExactPlainPath(const std::wstring& text) {
  // A text in the \\?\ form already is weighed by the name the platform
  // would make of it when it parses it after all.
  const std::wstring plain = plainForm(text);
  Parsed p = parse(plain);
  if (!p.changes) return text;
  if (plain != text) p.exact = text;
  // A device is never opened by way of a test: some wait for a line.
  if (!p.device && sameFile(plain, p.exact)) return text;
  // The short name still goes in the \\?\ form: given plainly, the platform
  // turns it back into the long name when it starts a program, and then drops
  // the long name's trailing dots and blanks after all.
  const std::wstring alias = shortName(p.exact);
  if (!alias.empty() && !parse(plainForm(alias)).changes && sameFile(alias, p.exact)) return alias;
  if (!p.device && GetFileAttributesW(plain.c_str()) == INVALID_FILE_ATTRIBUTES) return p.exact;
  return {};
}

}  // namespace tk
