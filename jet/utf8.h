// The engine's one UTF-8 codec, shared by the reader and the writer, with
// the UTF-16 surrogate-pair rules that it and the data-access layer use.
// Decoding is lenient for the reader (each malformed sequence becomes
// U+FFFD) and strict for the writer, which must refuse what it cannot store
// as it was meant: malformed, overlong and surrogate sequences, and code
// points past U+10FFFF.
//
// Portable C++17, header only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace jet::utf16 {

// The code point at text[i], a surrogate pair read as one, with i moved past
// it; a lone surrogate comes back as it is, for the caller to judge.
inline uint32_t take(const std::u16string& text, size_t& i) {
  uint32_t c = text[i++];
  if (c >= 0xD800 && c < 0xDC00 && i < text.size() && text[i] >= 0xDC00 && text[i] < 0xE000)
    c = 0x10000 + ((c - 0xD800) << 10) + (text[i++] - 0xDC00);
  return c;
}

// Appends code point c (at most U+10FFFF): a surrogate pair above U+FFFF.
inline void append(std::u16string& out, uint32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out += char16_t(0xD800 + (c >> 10));
    out += char16_t(0xDC00 + (c & 0x3FF));
  } else {
    out += char16_t(c);
  }
}

}  // namespace jet::utf16

namespace jet::utf8 {

// Appends code point c as UTF-8; a lone surrogate becomes U+FFFD.
inline void append_code_point(std::string& out, uint32_t c) {
  if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
  if (c < 0x80) {
    out += char(c);
    return;
  }
  if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
  }
  out += char(0x80 | (c & 0x3F));
}

// Appends text as UTF-8, a lone surrogate as U+FFFD. Runs of ASCII go
// across in one step each, with each of their bytes shown to ascii(char) on
// the way (for a caller that looks for certain bytes in the same pass).
template <class Ascii>
inline void append(std::string& out, const std::u16string& text, Ascii&& ascii) {
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    size_t j = i;
    while (j < n && text[j] < 0x80) ++j;
    if (j > i) {
      const size_t at = out.size();
      out.resize(at + (j - i));
      char* p = &out[at];
      for (size_t k = i; k < j; ++k) {
        const char c = char(text[k]);
        ascii(c);
        *p++ = c;
      }
      i = j;
      if (i == n) break;
    }
    append_code_point(out, utf16::take(text, i));
  }
}

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
inline std::string encode(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  append(out, text, [](char) {});
  return out;
}

// UTF-8 to UTF-16 into out. Lenient: every malformed sequence is read as
// U+FFFD, and true is returned. Strict: false at the first sequence that is
// not well-formed UTF-8 (out then holds what came before it).
inline bool decode(const std::string& text, std::u16string& out, bool strict) {
  static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};  // by sequence length
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = uint8_t(text[i]);
    uint32_t c;
    size_t n;
    if (b < 0x80) { c = b; n = 1; }
    else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; n = 2; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; n = 3; }
    else if ((b & 0xF8) == 0xF0) { c = b & 0x07; n = 4; }
    else {
      if (strict) return false;
      out += u'\uFFFD';
      ++i;
      continue;
    }
    if (i + n > text.size()) {
      if (strict) return false;
      out += u'\uFFFD';
      break;
    }
    bool ok = true;
    for (size_t k = 1; k < n; ++k) {
      const uint8_t t = uint8_t(text[i + k]);
      if ((t & 0xC0) != 0x80) { ok = false; break; }
      c = (c << 6) | (t & 0x3F);
    }
    if (!ok) {
      if (strict) return false;
      out += u'\uFFFD';
      ++i;
      continue;
    }
    if (strict && (c < least[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) return false;
    i += n;
    utf16::append(out, c);
  }
  return true;
}

}  // namespace jet::utf8
