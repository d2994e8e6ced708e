// Variable-length offsets of Jet 3 rows, on rows laid out as Access lays
// them out: one jump byte per 256 bytes of the row's length past the first,
// each naming the first variable column at or past its boundary, or 0xFF
// where the variable data ends below it.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "jet/core.h"

namespace {

struct Layout {
  const char* what;
  size_t fixed;                 // bytes of the fixed-length area
  std::vector<size_t> lengths;  // variable-length values, in order
  size_t mask;                  // bytes of the null mask
  size_t expect_jumps;
};

struct Built {
  std::vector<uint8_t> bytes;
  std::vector<size_t> offsets;
  size_t jumps = 0;
};

Built build(const Layout& l) {
  Built b;
  size_t at = 1 + l.fixed;
  for (size_t n : l.lengths) {
    b.offsets.push_back(at);
    at += n;
  }
  b.offsets.push_back(at);  // where the data ends
  const size_t data_end = at;
  const size_t trailer = b.offsets.size() + 1 + l.mask;  // table, count, mask
  size_t jumps = 0;
  while ((data_end + trailer + jumps - 1) / 256 != jumps) ++jumps;
  b.jumps = jumps;
  const size_t size = data_end + trailer + jumps;
  b.bytes.assign(size, 0);
  for (size_t i = 0; i < data_end; ++i) b.bytes[i] = uint8_t(0x40 + i % 7);
  b.bytes[0] = uint8_t(l.lengths.size() + 3);
  const size_t count_at = size - l.mask - 1;
  b.bytes[count_at] = uint8_t(l.lengths.size());
  for (size_t k = 1; k <= jumps; ++k) {
    uint8_t jump = 0xFF;
    for (size_t i = 0; i < b.offsets.size(); ++i)
      if (b.offsets[i] >= 256 * k) { jump = uint8_t(i); break; }
    b.bytes[count_at - k] = jump;
  }
  const size_t table_at = count_at - jumps - 1;
  for (size_t i = 0; i < b.offsets.size(); ++i) b.bytes[table_at - i] = uint8_t(b.offsets[i] & 0xFF);
  for (size_t i = 0; i < l.mask; ++i) b.bytes[size - 1 - i] = 0xFF;
  return b;
}

const Layout layouts[] = {
    {"a short row without jumps", 20, {5, 0, 30}, 1, 0},
    {"data passing 256", 40, {100, 120, 60}, 2, 1},
    {"data ending below 256, the trailer passing it", 200, {20, 25}, 10, 1},
    {"data ending exactly at 256", 0, {100, 155}, 1, 1},
    {"a value starting exactly at 256", 0, {255, 10}, 1, 1},
    {"two boundaries passed", 10, {200, 250, 240, 5}, 4, 2},
    {"the second boundary passed by the trailer only", 10, {250, 240}, 10, 2},
    {"one value across two boundaries", 5, {3, 600, 7}, 1, 2},
    {"no variable values, a long fixed area", 300, {}, 2, 1},
    {"many columns, the table itself crossing 256", 100, std::vector<size_t>(140, 1), 20, 1},
};

TEST(Jet3Rows, VariableOffsetsOfEveryLayout) {
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.what);
    Built b = build(l);
    ASSERT_EQ(b.jumps, l.expect_jumps);
    jet::detail::Bytes row(b.bytes.data(), b.bytes.size());
    EXPECT_EQ(jet::detail::jet3_var_offsets(row, l.mask), b.offsets);
  }
}

TEST(Jet3Rows, TablesLongerThanTheRowAreDamaged) {
  for (size_t count : {size_t(21), size_t(200), size_t(255)}) {
    std::vector<uint8_t> bytes(24, 0);
    bytes[24 - 2] = uint8_t(count);  // variable column count above a one-byte mask
    jet::detail::Bytes row(bytes.data(), bytes.size());
    EXPECT_THROW(jet::detail::jet3_var_offsets(row, 1), jet::Error) << count;
  }
  std::vector<uint8_t> tiny(2, 0);
  EXPECT_THROW(jet::detail::jet3_var_offsets(jet::detail::Bytes(tiny.data(), 2), 1), jet::Error);
}

}  // namespace
