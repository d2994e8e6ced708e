// Text for tests: UTF-8 from and to the wide strings of the platform (UTF-16
// on Windows, UTF-32 elsewhere), for failure messages and for comparing with
// narrow literals; a text's last line, and lines joined for a message.
#pragma once
#ifdef _WIN32
#include <windows.h>
#endif

#include <string>
#include <vector>

namespace testsupport {

// The UTF-8 form of a wide text; a lone surrogate becomes U+FFFD.
inline std::string Narrow(const std::wstring& w) {
  std::string out;
  for (size_t i = 0; i < w.size(); ++i) {
    char32_t c = static_cast<char32_t>(w[i]);
    if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDFFF) {
      const char32_t next = i + 1 < w.size() ? static_cast<char32_t>(w[i + 1]) : 0;
      if (c < 0xDC00 && next >= 0xDC00 && next <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
        ++i;
      } else {
        c = 0xFFFD;
      }
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The wide form of a UTF-8 text; a byte that starts no valid sequence becomes
// U+FFFD, so plain ASCII and every well-formed text come through unchanged.
inline std::wstring Widen(const std::string& s) {
  std::wstring out;
  auto put = [&out](char32_t c) {
    if (sizeof(wchar_t) == 2 && c >= 0x10000) {
      out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
  };
  for (size_t i = 0; i < s.size();) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    const size_t length =
        lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool ok = length != 0 && i + length <= s.size();
    for (size_t k = 1; ok && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(s[i + k]);
      ok = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    static const char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && c >= kLeast[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
    put(ok ? c : 0xFFFD);
    i += ok ? length : 1;
  }
  return out;
}

// The text after its last CR LF; the whole text when it has none.
inline std::wstring LastLine(const std::wstring& text) {
  const size_t at = text.rfind(L"\r\n");
  return at == std::wstring::npos ? text : text.substr(at + 2);
}

#ifdef _WIN32
// The text in small letters, as the platform lowers them.
inline std::wstring Lower(std::wstring s) {
  if (!s.empty()) CharLowerW(&s[0]);
  return s;
}
#endif

// Each line as "\n    [line]", for a failure message that lists them.
inline std::string Joined(const std::vector<std::wstring>& lines) {
  std::string out;
  for (const auto& l : lines) out += "\n    [" + Narrow(l) + "]";
  return out;
}

}  // namespace testsupport
