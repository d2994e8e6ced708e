// The writer's rows: table layouts with their columns numbered, rows
// encoded, and long values placed on their own pages.
#include <algorithm>
#include <cstring>

#include "jet/writer_parts.h"

namespace jet::write::parts {

namespace {

// Booleans count as fixed too: their definition says so, though their value
// lies in the null mask.
bool stored_fixed(const TypeFacts& facts) {
  return facts.storage == Storage::InMask || facts.storage == Storage::Fixed;
}

}  // namespace

// Numbers the columns: fixed ones get offsets in the fixed area (booleans
// live in the null mask and take none), variable ones consecutive slots.
void assign_offsets(TableLayout& t) {
  uint16_t fixed = 0, var = 0;
  for (auto& c : t.cols) {
    if (c.fixed) {
      c.fixed_offset = fixed;
      fixed = uint16_t(fixed + fixed_row_size(ColumnType(c.type), c.length));
    } else {
      c.var_index = var++;
    }
  }
  t.fixed_size = fixed;
  t.var_count = var;
}

ColumnLayout sys_col(const char* name, uint8_t type, uint16_t length, uint8_t extra) {
  ColumnLayout c;
  c.name = to_utf16(name, name);
  c.type = type;
  const TypeFacts& facts = type_facts(ColumnType(type));
  c.fixed = stored_fixed(facts);
  c.length = facts.declared_size ? facts.declared_size : length;
  c.long_value = facts.storage == Storage::Long;
  c.flags = uint8_t(column_flag::updatable | column_flag::engine | (c.fixed ? column_flag::fixed : 0) | extra);
  return c;
}

ColumnLayout user_col(const Column& col) {
  ColumnLayout c;
  c.name = to_utf16(col.name, col.name);
  c.type = uint8_t(col.type);
  const TypeFacts& facts = type_facts(col.type);
  c.fixed = stored_fixed(facts);
  c.long_value = facts.storage == Storage::Long;
  if (c.fixed) {
    c.length = facts.declared_size;
  } else if (col.type == ColumnType::Text) {
    c.length = uint16_t((col.size ? col.size : 255) * 2);
    c.compress = true;
    c.ext_flags = column_flag::compressed;
  } else if (col.type == ColumnType::Binary) {
    c.length = uint16_t(col.size ? col.size : 255);
  }
  c.flags = uint8_t(column_flag::updatable | (c.fixed ? column_flag::fixed : 0) |
                    (col.auto_number ? column_flag::auto_number : 0));
  return c;
}

uint32_t LongValueStore::put_single(const Bytes& data, std::set<uint32_t>& pages) {
  return place(Bytes(data), pages);
}

uint32_t LongValueStore::put_chained(const Bytes& data, std::set<uint32_t>& pages) {
  uint32_t first = 0;
  SlottedPage* prev_page = nullptr;
  size_t prev_row = 0;
  for (size_t at = 0; at < data.size(); at += kLongValueChunk) {
    size_t n = std::min(kLongValueChunk, data.size() - at);
    Bytes piece(long_value::chain_pointer_size, 0);
    piece.insert(piece.end(), data.begin() + long(at), data.begin() + long(at + n));
    uint32_t ptr = place(std::move(piece), pages);
    if (prev_page)
      set32(prev_page->rows[prev_row], 0, ptr);
    else
      first = ptr;
    prev_page = page_of(ptr);
    prev_row = row_pointer::row(ptr);
  }
  return first;
}

SlottedPage* LongValueStore::page_of(uint32_t ptr) {
  for (auto& p : layout_.slotted())
    if (p.number == row_pointer::page(ptr)) return &p;
  return nullptr;
}

uint32_t LongValueStore::place(Bytes row, std::set<uint32_t>& pages) {
  if (current_ < 0 || !layout_.slotted()[size_t(current_)].fits(row.size())) {
    layout_.new_slotted(true, 0);
    current_ = long(layout_.slotted().size() - 1);
  }
  SlottedPage& p = layout_.slotted()[size_t(current_)];
  uint8_t r = p.add(std::move(row));
  pages.insert(p.number);
  return row_pointer::make(p.number, r);
}

namespace {

// The long values of a row, and which of them stay in it.
struct LongValues {
  std::vector<Bytes> data;
  std::vector<bool> in_row;
};

// Bytes of the variable-length values; long values are read into `lv`, and
// those small enough are marked to stay in the row.
size_t variable_size(const TableLayout& t, const std::vector<Value>& values, LongValues& lv) {
  size_t total = 0;
  for (size_t i = 0; i < t.cols.size(); ++i) {
    const auto& c = t.cols[i];
    if (std::holds_alternative<Null>(values[i]) || c.fixed) continue;
    if (c.long_value) {
      lv.data[i] = long_value_data(c, values[i]);
      lv.in_row[i] = lv.data[i].size() <= kInlineLongValue;
      total += long_value::header_size + (lv.in_row[i] ? lv.data[i].size() : 0);
    } else if (c.type == code(ColumnType::Text)) {
      total += text_bytes(to_utf16(std::get<std::string>(values[i]), "text"), c.compress).size();
    } else {
      total += std::get<Bytes>(values[i]).size();
    }
  }
  return total;
}

// Moves the largest long values out of the row until it fits on a page.
void fit_row(size_t size, LongValues& lv, size_t row_index) {
  const size_t ncols = lv.data.size();
  while (size > kMaxRow) {
    size_t best = ncols;
    for (size_t i = 0; i < ncols; ++i)
      if (lv.in_row[i] && (best == ncols || lv.data[i].size() > lv.data[best].size())) best = i;
    if (best == ncols)
      throw WriteError("row " + std::to_string(row_index + 1) + " is larger than a page holds");
    lv.in_row[best] = false;
    size -= lv.data[best].size();
  }
}

struct RowBuilder {
  Bytes row;
  Bytes mask;
  void present(size_t i) { mask[i / 8] |= uint8_t(1u << (i % 8)); }
};

// Fixed columns in the fixed area; booleans in the null mask.
void fixed_columns(const TableLayout& t, const std::vector<Value>& values, RowBuilder& r) {
  for (size_t i = 0; i < t.cols.size(); ++i) {
    const auto& c = t.cols[i];
    if (!c.fixed) continue;
    if (type_facts(ColumnType(c.type)).storage == Storage::InMask) {
      if (std::get<bool>(values[i])) r.present(i);
      continue;
    }
    if (std::holds_alternative<Null>(values[i])) continue;
    Bytes b = fixed_value(c, values[i]);
    std::memcpy(&r.row[2 + c.fixed_offset], b.data(), b.size());
    r.present(i);
  }
}

// A long value's header, with its data when it stays in the row, else with
// the pointer to where the store put it.
void long_value_field(const Bytes& data, bool in_row, LongValueStore& store, std::set<uint32_t>& pages,
                      Bytes& row) {
  Bytes head(long_value::header_size, 0);
  uint32_t len = uint32_t(data.size());
  if (in_row) {
    set32(head, 0, len | long_value::inline_data);
    row.insert(row.end(), head.begin(), head.end());
    row.insert(row.end(), data.begin(), data.end());
    return;
  }
  bool single = data.size() <= kMaxRow;
  uint32_t ptr = single ? store.put_single(data, pages) : store.put_chained(data, pages);
  set32(head, 0, len | (single ? long_value::single_page : 0u));
  set32(head, long_value::pointer, ptr);
  row.insert(row.end(), head.begin(), head.end());
}

// Variable columns in slot order; returns where each starts.
std::vector<uint16_t> variable_columns(const TableLayout& t, const std::vector<Value>& values,
                                       const LongValues& lv, LongValueStore& store,
                                       std::vector<std::set<uint32_t>>& lv_pages, RowBuilder& r) {
  const size_t ncols = t.cols.size();
  std::vector<uint16_t> offsets(t.var_count, 0);
  std::vector<size_t> by_slot(t.var_count);
  for (size_t i = 0; i < ncols; ++i)
    if (!t.cols[i].fixed) by_slot[t.cols[i].var_index] = i;
  size_t lv_index_of = 0;
  std::vector<size_t> lv_number(ncols, 0);
  for (size_t i = 0; i < ncols; ++i)
    if (t.cols[i].long_value) lv_number[i] = lv_index_of++;
  for (uint16_t s = 0; s < t.var_count; ++s) {
    size_t i = by_slot[s];
    const auto& c = t.cols[i];
    offsets[s] = uint16_t(r.row.size());
    if (std::holds_alternative<Null>(values[i])) continue;
    r.present(i);
    if (c.long_value) {
      long_value_field(lv.data[i], lv.in_row[i], store, lv_pages[lv_number[i]], r.row);
    } else if (c.type == code(ColumnType::Text)) {
      Bytes b = text_bytes(to_utf16(std::get<std::string>(values[i]), "text"), c.compress);
      r.row.insert(r.row.end(), b.begin(), b.end());
    } else {
      const Bytes& b = std::get<Bytes>(values[i]);
      r.row.insert(r.row.end(), b.begin(), b.end());
    }
  }
  return offsets;
}

}  // namespace

// Row layout: column count, fixed area, variable data, then the variable
// offsets from the last down with the end of the data first, their count,
// and the null mask.
Bytes encode_row(const TableLayout& t, const std::vector<Value>& values, LongValueStore& store,
                 std::vector<std::set<uint32_t>>& lv_pages, size_t row_index) {
  const size_t ncols = t.cols.size();
  // Long values first: decide which stay inline so that the row fits.
  LongValues lv{std::vector<Bytes>(ncols), std::vector<bool>(ncols, false)};
  const size_t var_total = variable_size(t, values, lv);
  const size_t tail = (t.var_count ? 2 + 2 * size_t(t.var_count) + 2 : 0) + (ncols + 7) / 8;
  fit_row(2 + t.fixed_size + var_total + tail, lv, row_index);

  RowBuilder r{Bytes(2 + t.fixed_size, 0), Bytes((ncols + 7) / 8, 0)};
  set16(r.row, 0, uint16_t(ncols));
  fixed_columns(t, values, r);
  const std::vector<uint16_t> var_offsets = variable_columns(t, values, lv, store, lv_pages, r);
  if (t.var_count) {
    add16(r.row, uint16_t(r.row.size()));  // end of the variable data
    for (int s = int(t.var_count) - 1; s >= 0; --s) add16(r.row, var_offsets[size_t(s)]);
    add16(r.row, t.var_count);
  }
  r.row.insert(r.row.end(), r.mask.begin(), r.mask.end());
  return std::move(r.row);
}

}  // namespace jet::write::parts
