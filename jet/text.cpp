// Text: UTF-8 conversion, Jet 4's compressed Unicode, Jet 3 code pages, and
// the case-insensitive name order.
#include <algorithm>

#include "jet/core.h"
#include "jet/utf8.h"

namespace jet {

std::string to_utf8(const std::u16string& text) { return utf8::encode(text); }

std::u16string escaped_name(const std::u16string& name) {
  static const char16_t hex[] = u"0123456789ABCDEF";
  std::u16string out;
  out.reserve(name.size());
  for (char16_t c : name) {
    if (c == u'\\') {
      out += u"\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      out += u"\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::u16string from_utf8(const std::string& text) {
  std::u16string out;
  utf8::decode(text, out, false);
  return out;
}

bool name_less(const std::u16string& a, const std::u16string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = fold_name_char(a[i]), y = fold_name_char(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;  // names that differ only in case: a fixed order
}

bool name_equal(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (fold_name_char(a[i]) != fold_name_char(b[i])) return false;
  return true;
}

namespace detail {

namespace {

// Windows-1252 0x80..0x9F; the rest of the code page is ISO 8859-1.
const char16_t cp1252_high[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

}  // namespace

std::u16string decode_code_page(uint16_t code_page, Bytes bytes) {
  std::u16string out;
  decode_code_page(code_page, bytes, out);
  return out;
}

void decode_code_page(uint16_t code_page, Bytes bytes, std::u16string& out) {
  out.resize(bytes.size());
  const uint8_t* p = bytes.data();
  // Code pages other than 1252 keep their ASCII half; other bytes show as
  // the replacement character rather than as a wrong letter.
  const bool western = code_page == 1252 || code_page == 0 || code_page == 28591;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t b = p[i];
    if (b < 0x80) out[i] = b;
    else if (!western) out[i] = 0xFFFD;
    else if (b < 0xA0 && code_page != 28591) out[i] = cp1252_high[b - 0x80];
    else out[i] = b;
  }
}

std::u16string decode_text(const Pager& pager, Bytes bytes) {
  std::u16string out;
  decode_text(pager, bytes, out);
  return out;
}

// Jet 4 text is UTF-16LE; a value that starts FF FE is compressed: one byte
// per character (high byte zero), where a zero byte switches between that
// and two bytes per character.
void decode_text(const Pager& pager, Bytes bytes, std::u16string& out) {
  if (pager.info().format == Format::Jet3) return decode_code_page(pager.info().code_page, bytes, out);
  const uint8_t* p = bytes.data();
  const size_t n = bytes.size();
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    // At most one character for each byte after the marker.
    out.resize(n - 2);
    size_t k = 0;
    bool compressed = true;
    for (size_t i = 2; i < n;) {
      if (p[i] == 0) {
        compressed = !compressed;
        ++i;
      } else if (compressed) {
        out[k++] = char16_t(p[i]);
        ++i;
      } else {
        if (i + 1 >= n) {
          out.clear();
          damaged("a compressed text ends within a character");
        }
        out[k++] = char16_t(p[i] | (p[i + 1] << 8));
        i += 2;
      }
    }
    out.resize(k);
    return;
  }
  if (n % 2 != 0) damaged("a text value has an odd number of bytes");
  out.resize(n / 2);
  for (size_t i = 0; i < n / 2; ++i) out[i] = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
}

}  // namespace detail
}  // namespace jet
