// Long values (memo, OLE): their data in the row, in one row elsewhere or
// in a chain of rows, read with the rows of one pass counted.
#include <algorithm>
#include <unordered_set>

#include "jet/core.h"

namespace jet::detail {

// A long value's header says where its data lies (long_value in
// file_format.h): in the row, in one row elsewhere, or in a chain of rows.
bool long_value_in_row(const Pager& pager, Bytes field, Bytes& data) {
  data = Bytes();
  if (field.empty()) return true;
  const uint32_t head = field.u32(0, "a long value's header");
  const uint32_t length = head & long_value::length_mask;
  const uint64_t file_bytes = uint64_t(pager.page_count()) * pager.info().page_size;
  if (length > file_bytes) damaged("a long value is longer than the file");
  if (!(head & long_value::inline_data)) return false;
  data = field.sub(long_value::header_size, length, "a long value in its row");
  return true;
}

std::vector<uint8_t> read_long_value(const Pager& pager, Bytes field, LongValueRows* seen) {
  std::vector<uint8_t> out;
  Bytes in_row;
  if (long_value_in_row(pager, field, in_row)) {
    out.assign(in_row.data(), in_row.data() + in_row.size());
    return out;
  }
  const uint32_t head = field.u32(0, "a long value's header");
  const uint32_t length = head & long_value::length_mask;
  // A chain that comes back on itself loops; a row that an earlier value of
  // this pass read is shared with another row.
  std::unordered_set<uint32_t> own;
  auto claim = [&](uint32_t pointer) {
    if (!own.insert(pointer).second) damaged("a long value's chain loops");
    if (seen && !seen->insert(pointer).second) {
      damaged("row " + std::to_string(row_pointer::row(pointer)) + " of page " +
              std::to_string(row_pointer::page(pointer)) +
              " is part of two long values (a long value belongs to one row, so a pass over a table "
              "reads each long-value row once)");
    }
  };
  uint32_t pointer = field.u32(long_value::pointer, "a long value's pointer");
  if (head & long_value::single_page) {
    claim(pointer);
    RawRow row = read_row_any(pager, row_pointer::page(pointer), row_pointer::row(pointer));
    Bytes data = row.bytes.sub(0, length, "a long value's page");
    out.assign(data.data(), data.data() + data.size());
    return out;
  }
  out.reserve(length);
  while (out.size() < length) {
    if (pointer == 0) damaged("a long value's chain ends early");
    claim(pointer);
    RawRow row = read_row_any(pager, row_pointer::page(pointer), row_pointer::row(pointer));
    pointer = row.bytes.u32(0, "a long value's chain pointer");
    Bytes data = row.bytes.from(long_value::chain_pointer_size);
    const size_t take = std::min<size_t>(data.size(), length - out.size());
    out.insert(out.end(), data.data(), data.data() + take);
  }
  return out;
}

}  // namespace jet::detail
