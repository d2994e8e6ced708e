// Facts of the Access file format that the reader and the writer share: the
// header page's offsets and the key that masks it, page types, column type
// codes, and the case folding by which the engine compares names. Both sides
// take them from here, so a file the writer makes reads back as it meant.
//
// Portable C++17, header only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace jet {

// Column types as a table definition stores them.
enum class ColumnType : uint8_t {
  Boolean = 0x01,
  Byte = 0x02,
  Integer = 0x03,   // 16-bit signed
  Long = 0x04,      // 32-bit signed
  Currency = 0x05,  // 64-bit signed, scaled by 10,000
  Single = 0x06,
  Double = 0x07,
  DateTime = 0x08,  // days since 1899-12-30 as a double
  Binary = 0x09,    // up to 255 bytes
  Text = 0x0A,      // up to 255 characters
  Ole = 0x0B,       // long binary
  Memo = 0x0C,      // long text
  Guid = 0x0F,      // replication id, 16 bytes
  Numeric = 0x10,   // Jet 4 exact decimal
};

// Page types (the first byte of a page).
namespace page_type {
constexpr uint8_t data = 0x01;
constexpr uint8_t table_def = 0x02;
constexpr uint8_t usage_map = 0x05;
}  // namespace page_type

// The header page (page 0).
namespace header {
constexpr size_t magic = 0x04;  // 15 characters
constexpr size_t magic_length = 15;
constexpr char jet_magic[] = "Standard Jet DB";
constexpr char ace_magic[] = "Standard ACE DB";  // Access 2007 and later
constexpr size_t version = 0x14;
constexpr uint8_t version_jet3 = 0x00;
constexpr uint8_t version_jet4 = 0x01;
// From here on the page is masked with the key stream below.
constexpr size_t masked = 0x18;
constexpr size_t masked_length = 128;
constexpr size_t sort_order_jet3 = 0x3A;
constexpr size_t code_page = 0x3C;
constexpr size_t database_key = 0x3E;  // not 0: the pages are encrypted
constexpr size_t password = 0x42;
constexpr size_t password_length_jet3 = 20;
constexpr size_t password_length_jet4 = 40;  // also masked with the creation date's days
constexpr size_t sort_order_jet4 = 0x6E;
constexpr size_t created_jet4 = 0x72;  // creation date, a double
constexpr uint8_t mask_key[4] = {0xC7, 0xDA, 0x39, 0x6B};

// The RC4 key stream of mask_key, to be laid over the masked block with XOR.
inline std::array<uint8_t, masked_length> mask() {
  uint8_t s[256];
  for (int i = 0; i < 256; ++i) s[i] = uint8_t(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + mask_key[i % 4]) & 0xFF;
    const uint8_t t = s[i];
    s[i] = s[j];
    s[j] = t;
  }
  std::array<uint8_t, masked_length> out{};
  for (size_t n = 0, i = 0, j = 0; n < masked_length; ++n) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    const uint8_t t = s[i];
    s[i] = s[j];
    s[j] = t;
    out[n] = s[(s[i] + s[j]) & 0xFF];
  }
  return out;
}
}  // namespace header

// Simple case folding of one UTF-16 unit for comparing names: ASCII,
// Latin-1, the letter pairs of Latin Extended-A, Greek and Cyrillic.
constexpr char16_t fold_name_char(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
  if (c < 0x80) return c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
      c != 0x17F) {
    // pairs: even upper, odd lower in most of the block, shifted after 0x138
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
      return (c & 1) ? char16_t(c + 1) : c;
    return (c & 1) ? c : char16_t(c + 1);
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return char16_t(c + 32);
  if (c >= 0x410 && c <= 0x42F) return char16_t(c + 32);
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 80);
  return c;
}

// A name folded unit by unit: two names are the same name when their folded
// forms are equal.
inline std::u16string fold_name(std::u16string name) {
  for (char16_t& c : name) c = fold_name_char(c);
  return name;
}

}  // namespace jet
