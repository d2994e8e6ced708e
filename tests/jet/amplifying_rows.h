// Databases whose rows would multiply what a reader gives, made from files
// our writer builds (Jet 4, 4096-byte pages) with bytes patched as a damaged
// or hostile file holds them:
// - many moved rows whose pointers all lead to one row (each pointer row takes
//   6 bytes of its page, the row it reaches up to a page);
// - a row whose text columns all read one variable-length slot;
// - a row whose variable-length slots are out of order, so that two present
//   values overlap;
// - the same damage in the catalog, where the table list reads it.
// Read naively, the first two give their row's values once for every pointer
// and every column.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "jet/jet.h"
#include "jet/writer.h"

namespace amplifying {

constexpr size_t kPage = 4096;
constexpr size_t kRowCount = 0x0C, kRowTable = 0x0E;  // a Jet 4 data page's row count and row table
constexpr uint16_t kDeleted = 0x8000, kMoved = 0x4000, kOffsetMask = 0x1FFF;

inline uint16_t get16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b.at(at) | b.at(at + 1) << 8); }
inline uint32_t get32(const std::vector<uint8_t>& b, size_t at) { return get16(b, at) | uint32_t(get16(b, at + 2)) << 16; }
inline void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b.at(at) = uint8_t(v);
  b.at(at + 1) = uint8_t(v >> 8);
}

// The definition page of a table, as the catalog names it.
inline uint32_t definition_page(const std::vector<uint8_t>& file, const std::u16string& table) {
  return jet::Database::from_bytes(file).table(table).def().definition_page;
}

// The data pages a table owns, in file order.
inline std::vector<size_t> data_pages(const std::vector<uint8_t>& file, uint32_t owner) {
  std::vector<size_t> pages;
  for (size_t p = 3; (p + 1) * kPage <= file.size(); ++p)
    if (file[p * kPage] == 0x01 && get32(file, p * kPage + 4) == owner) pages.push_back(p);
  return pages;
}

// Where row `row` of a page lies: [start, end) from the page's start.
inline size_t row_start(const std::vector<uint8_t>& file, size_t page, unsigned row) {
  return get16(file, page * kPage + kRowTable + 2 * row) & kOffsetMask;
}
inline size_t row_end(const std::vector<uint8_t>& file, size_t page, unsigned row) {
  return row == 0 ? kPage : row_start(file, page, row - 1);
}

// Fills the page's room below `floor` (and above its row table, from row
// `first` on) with moved rows of four bytes each, all pointing at row
// `to_row` of page `to_page`. Returns how many it wrote.
inline unsigned fill_with_pointers(std::vector<uint8_t>& file, size_t page, unsigned first, size_t floor,
                                   uint32_t to_page, uint8_t to_row, unsigned most) {
  unsigned n = 0;
  const size_t base = page * kPage;
  while (n < most) {
    const unsigned row = first + n;
    const size_t at = floor - 4 * (n + 1);
    if (at < kRowTable + 2 * (row + 1) + 4) break;
    file[base + at] = to_row;
    file[base + at + 1] = uint8_t(to_page);
    file[base + at + 2] = uint8_t(to_page >> 8);
    file[base + at + 3] = uint8_t(to_page >> 16);
    put16(file, base + kRowTable + 2 * row, uint16_t(at | kMoved));
    ++n;
  }
  put16(file, base + kRowCount, uint16_t(first + n));
  put16(file, base + 2, 0);  // no free space left
  return n;
}

// Every text column of the table whose definition is page `owner` made to
// read the first variable-length slot. Column entries follow the
// real-index entries; a column's slot is a 16-bit field of its entry.
inline void text_columns_read_one_slot(std::vector<uint8_t>& f, uint32_t owner) {
  const auto& l = jet::jet4_layout;
  const size_t tdef = size_t(owner) * kPage;
  const size_t count = get16(f, tdef + l.tdef_col_count);
  const size_t entries = tdef + l.tdef_first_index + get32(f, tdef + l.tdef_real_index_count) * l.real_index_entry;
  for (size_t i = 0; i < count; ++i) {
    const size_t e = entries + i * l.column_entry;
    if (f[e + l.col_type] == uint8_t(jet::ColumnType::Text)) put16(f, e + l.col_var_index, 0);
  }
}

// Table "Moved": an auto-number "Id" and `text_columns` text columns T000...
// Its first row (Id 1, T000 holding `text` characters, every other text
// column empty but present) is marked as a moved row's new place, and
// `pointers` moved rows on the table's pages lead to it (as many as there
// is room for when `pointers` is 0; pages past the last pointer are left
// without rows). With `one_slot`, every text column reads T000's slot.
// Filler rows make the table at least `pages` data pages long before they
// are overwritten with pointers.
struct Moved {
  std::vector<uint8_t> file;
  unsigned pointers = 0;  // moved rows written
  size_t target_page = 0;
};
inline Moved many_pointers_to_one_row(unsigned pointers, unsigned text_columns, bool one_slot, unsigned pages = 1,
                                      unsigned text = 255) {
  namespace wr = jet::write;
  std::vector<wr::Column> columns = {{"Id", wr::ColumnType::Long, 0, true}};
  for (unsigned i = 0; i < text_columns; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "T%03u", i);
    columns.push_back({name, wr::ColumnType::Text, 255});
  }
  wr::DatabaseWriter db;
  wr::TableWriter& t = db.add_table("Moved", columns);
  auto row_of = [&](const std::string& first) {
    std::vector<wr::Value> v = {wr::Null{}};
    for (unsigned i = 0; i < text_columns; ++i) v.push_back(i == 0 ? wr::Value(first) : wr::Value(std::string()));
    return v;
  };
  std::string big;
  for (unsigned i = 0; i < text; ++i) big += char('A' + i % 26);
  t.add_row(row_of(big));
  for (unsigned i = 1; i < pages * 16; ++i) t.add_row(row_of(big));
  Moved out{db.build(), 0, 0};
  std::vector<uint8_t>& f = out.file;
  const uint32_t owner = definition_page(f, u"Moved");
  const std::vector<size_t> own = data_pages(f, owner);
  if (own.size() < pages) throw std::logic_error("the table has fewer data pages than asked for");
  out.target_page = own[0];
  // the first row stays where it is, marked as the new place of a moved row
  const size_t tp = own[0];
  put16(f, tp * kPage + kRowTable, uint16_t(row_start(f, tp, 0) | kDeleted));
  unsigned left = pointers == 0 ? ~0u : pointers;
  for (size_t p : own) {
    const bool first = p == tp;
    const unsigned n = fill_with_pointers(f, p, first ? 1 : 0, first ? row_start(f, tp, 0) : kPage, uint32_t(tp), 0,
                                          left);
    out.pointers += n;
    left -= n;
  }
  if (one_slot) text_columns_read_one_slot(f, owner);
  return out;
}

// Table "Wide": an auto-number "Id" and `text_columns` text columns, `rows`
// rows each holding `text` characters in its first text column and an empty
// but present value in the others, every text column reading the first
// column's slot.
inline std::vector<uint8_t> rows_reading_one_slot(unsigned rows, unsigned text_columns = 110, unsigned text = 255) {
  namespace wr = jet::write;
  std::vector<wr::Column> columns = {{"Id", wr::ColumnType::Long, 0, true}};
  for (unsigned i = 0; i < text_columns; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "T%03u", i);
    columns.push_back({name, wr::ColumnType::Text, 255});
  }
  wr::DatabaseWriter db;
  wr::TableWriter& t = db.add_table("Wide", columns);
  std::string big;
  for (unsigned i = 0; i < text; ++i) big += char('A' + i % 26);
  for (unsigned r = 0; r < rows; ++r) {
    std::vector<wr::Value> v = {wr::Null{}};
    for (unsigned i = 0; i < text_columns; ++i) v.push_back(i == 0 ? big : std::string());
    t.add_row(std::move(v));
  }
  std::vector<uint8_t> f = db.build();
  text_columns_read_one_slot(f, definition_page(f, u"Wide"));
  return f;
}

// The slot table of a Jet 4 row, read and written by slot index: entry i is
// where slot i starts, entry count where the last ends.
struct RowSlots {
  std::vector<uint8_t>& file;
  size_t row_at;  // in the file
  size_t row_size;
  size_t mask_size;
  size_t count_at() const { return row_at + row_size - mask_size - 2; }
  size_t count() const { return get16(file, count_at()); }
  size_t entry_at(size_t i) const { return count_at() - 2 * (i + 1); }
  uint16_t get(size_t i) const { return get16(file, entry_at(i)); }
  void set(size_t i, uint16_t v) { put16(file, entry_at(i), v); }
};
inline RowSlots slots_of(std::vector<uint8_t>& file, size_t page, unsigned row) {
  const size_t start = row_start(file, page, row), end = row_end(file, page, row);
  const size_t at = page * kPage + start;
  const size_t cols = get16(file, at);
  return RowSlots{file, at, end - start, (cols + 7) / 8};
}

// Table "Overlap" with text columns A, B and C and one row ("first", Null,
// "third"): its slot table is patched so that C starts where A starts. B,
// being null, is never read; A and C overlap.
inline std::vector<uint8_t> overlapping_slots() {
  namespace wr = jet::write;
  wr::DatabaseWriter db;
  db.add_table("Overlap", {{"A", wr::ColumnType::Text, 50}, {"B", wr::ColumnType::Text, 50}, {"C", wr::ColumnType::Text, 50}})
      .add_row({std::string("first value"), wr::Null{}, std::string("third value")});
  std::vector<uint8_t> f = db.build();
  const std::vector<size_t> pages = data_pages(f, definition_page(f, u"Overlap"));
  RowSlots s = slots_of(f, pages.at(0), 0);
  if (s.count() != 3) throw std::logic_error("the row has " + std::to_string(s.count()) + " slots, not 3");
  s.set(2, s.get(0));
  return f;
}

// The catalog's rows on its first data page: which hold a user table's name.
// Every user table's row after the first becomes a moved row leading to
// the first one's row (marked as a moved row's new place): read naively,
// the table list names that table once for each.
inline bool catalog_pointers_to_one_row(std::vector<uint8_t>& file, const std::string& first_table) {
  const std::vector<size_t> pages = data_pages(file, 2);
  if (pages.empty()) return false;
  const size_t p = pages[0];
  const unsigned count = get16(file, p * kPage + kRowCount);
  // the target: the row holding the table's name (stored as UTF-16 or compressed)
  int target = -1;
  std::string wide;
  for (char c : first_table) wide += std::string{c, '\0'};
  for (unsigned r = 0; r < count && target < 0; ++r) {
    const std::string bytes(file.begin() + long(p * kPage + row_start(file, p, r)),
                            file.begin() + long(p * kPage + row_end(file, p, r)));
    if (bytes.find(first_table) != std::string::npos || bytes.find(wide) != std::string::npos) target = int(r);
  }
  if (target < 0 || unsigned(target) + 1 >= count) return false;
  put16(file, p * kPage + kRowTable + 2 * target, uint16_t(row_start(file, p, unsigned(target)) | kDeleted));
  for (unsigned r = unsigned(target) + 1; r < count; ++r) {
    const size_t at = p * kPage + row_start(file, p, r);
    file[at] = uint8_t(target);
    file[at + 1] = uint8_t(p);
    file[at + 2] = uint8_t(p >> 8);
    file[at + 3] = uint8_t(p >> 16);
    put16(file, p * kPage + kRowTable + 2 * r, uint16_t(row_start(file, p, r) | kMoved));
  }
  return true;
}

// The catalog's column Owner made to read the slot of its column Name, so
// that the two present values of every catalog row overlap.
inline bool catalog_owner_reads_name(std::vector<uint8_t>& file) {
  const size_t tdef = 2 * kPage;
  const auto& l = jet::jet4_layout;
  const size_t columns = get16(file, tdef + l.tdef_col_count);
  const size_t entries = tdef + l.tdef_first_index + get32(file, tdef + l.tdef_real_index_count) * l.real_index_entry;
  size_t at = entries + columns * l.column_entry;
  size_t name_entry = 0, owner_entry = 0;
  for (size_t i = 0; i < columns && at + 2 <= tdef + kPage; ++i) {
    const size_t length = get16(file, at);
    std::u16string name;
    for (size_t k = 0; k + 1 < length; k += 2) name += char16_t(get16(file, at + 2 + k));
    if (name == u"Name") name_entry = entries + i * l.column_entry;
    if (name == u"Owner") owner_entry = entries + i * l.column_entry;
    at += 2 + length;
  }
  if (!name_entry || !owner_entry) return false;
  put16(file, owner_entry + l.col_var_index, get16(file, name_entry + l.col_var_index));
  return true;
}

}  // namespace amplifying
