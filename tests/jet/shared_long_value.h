// A database whose rows all point at one long value: table "Shared" with an
// OLE column "Blob". The first row holds a value of `big` bytes stored on
// long-value pages; every later row's value header is made to point at that
// same value, as a damaged (or hostile) file can. Read naively, each row
// reads the whole value again.
#pragma once

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "jet/writer.h"

// `big` is best an odd number whose bytes are unlikely elsewhere in the file.
inline std::vector<uint8_t> shared_long_value_file(int rows, uint32_t big) {
  namespace wr = jet::write;
  constexpr uint32_t small = 301;  // out of the row, on a long-value page of its own
  wr::DatabaseWriter db;
  wr::TableWriter& t = db.add_table("Shared", {{"Id", wr::ColumnType::Long}, {"Blob", wr::ColumnType::Ole}});
  t.add_row({int64_t(1), wr::Bytes(big, 0x55)});
  for (int i = 1; i < rows; ++i) t.add_row({int64_t(i + 1), wr::Bytes(small, 0xAA)});
  std::vector<uint8_t> file = db.build();
  // A value header: length with flags in the top bits, then where it lies.
  auto length_at = [&](size_t i) {
    uint32_t v;
    std::memcpy(&v, file.data() + i, 4);
    return v & 0x3FFFFFFFu;
  };
  auto flags_at = [&](size_t i) { return file[i + 3] & 0xC0; };
  size_t first = 0;
  std::vector<size_t> others;
  for (size_t i = 0; i + 12 <= file.size(); ++i) {
    if (flags_at(i) == 0x80) continue;
    const bool header_tail = (file[i + 8] | file[i + 9] | file[i + 10] | file[i + 11]) == 0;
    if (length_at(i) == big && header_tail && first == 0) first = i;
    else if (length_at(i) == small && flags_at(i) == 0x40 && header_tail)
      others.push_back(i);
  }
  if (first == 0 || others.size() != size_t(rows - 1)) throw std::logic_error("value headers not found: first at " + std::to_string(first) + ", " + std::to_string(others.size()) + " others");
  for (size_t at : others) std::memcpy(file.data() + at, file.data() + first, 12);
  return file;
}
