// Databases whose rows would multiply what a reader gives, made from files
// our writer builds (Jet 4, 4096-byte pages) with bytes patched as a damaged
// or hostile file holds them:
// - many moved rows whose pointers all lead to one row (each pointer row takes
//   6 bytes of its page, the row it reaches up to a page);
// - a row whose text columns all read one variable-length slot;
// - a row whose variable-length slots are out of order, so that two present
//   values overlap;
// - ADODEMO.MDB's table Authors with its rows leading to one long row;
// - the same damage in the catalog, where the table list reads it, and
//   Access's own moved catalog rows made to lead to one row.
// Read naively, the first two give their row's values once for every pointer
// and every column.
#pragma once

#include <algorithm>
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

// The rows of `table` made into moved rows that all lead to its first row:
// that row stays where it is, marked as a moved row's new place, and the
// first `pages` data pages of the table are filled with `pointers` moved
// rows of four bytes each (as many as there is room for when `pointers` is
// 0; pages past the last pointer are left without rows).
struct Moved {
  std::vector<uint8_t> file;
  unsigned pointers = 0;  // moved rows written
  size_t target_page = 0;
};
inline Moved lead_rows_to_first(std::vector<uint8_t> file, const std::u16string& table, unsigned pointers,
                                unsigned pages = 1) {
  Moved out{std::move(file), 0, 0};
  std::vector<uint8_t>& f = out.file;
  const std::vector<size_t> own = data_pages(f, definition_page(f, table));
  if (own.size() < pages) throw std::logic_error("the table has fewer data pages than asked for");
  const size_t tp = own[0];
  out.target_page = tp;
  put16(f, tp * kPage + kRowTable, uint16_t(row_start(f, tp, 0) | kDeleted));
  unsigned left = pointers == 0 ? ~0u : pointers;
  for (size_t p : own) {
    const bool first = p == tp;
    const unsigned n =
        fill_with_pointers(f, p, first ? 1 : 0, first ? row_start(f, tp, 0) : kPage, uint32_t(tp), 0, left);
    out.pointers += n;
    left -= n;
  }
  return out;
}

// The first row of `table`'s first data page written anew at the page's
// end, its fixed-length values kept and its one variable-length column, a
// text, holding `units` UTF-16 code units ("0123456789" over and over), as
// long as a row on a page of its own can be: read once for each pointer
// that leads to it, such a row gives a page of text each time.
inline void widen_first_row(std::vector<uint8_t>& f, const std::u16string& table, size_t units) {
  const jet::Table t = jet::Database::from_bytes(f).table(table);
  size_t fixed_end = 0, variable = 0;
  for (const jet::Column& c : t.columns()) {
    if (c.fixed()) {
      const size_t n = c.type == jet::ColumnType::Boolean ? 0 : c.type == jet::ColumnType::Long ? 4 :
                       c.type == jet::ColumnType::Integer ? 2 : c.type == jet::ColumnType::Byte ? 1 : 8;
      fixed_end = std::max(fixed_end, c.fixed_offset + n);
    } else {
      ++variable;
    }
  }
  if (variable != 1) throw std::logic_error("the table has not one variable-length column");
  const size_t columns = t.columns().size();
  const size_t p = data_pages(f, t.def().definition_page).at(0);
  const size_t old_at = p * kPage + row_start(f, p, 0);
  std::vector<uint8_t> row(f.begin() + long(old_at), f.begin() + long(old_at + 2 + fixed_end));
  put16(row, 0, uint16_t(columns));
  const size_t text_at = row.size();
  for (size_t i = 0; i < units; ++i) {
    row.push_back(uint8_t('0' + i % 10));
    row.push_back(0);
  }
  const size_t text_end = row.size();
  row.resize(row.size() + 4);
  put16(row, text_end, uint16_t(text_end));    // where the variable-length data ends
  put16(row, text_end + 2, uint16_t(text_at));  // where the text starts
  row.push_back(1);                            // one variable-length column
  row.push_back(0);
  row.resize(row.size() + (columns + 7) / 8, 0xFF);  // every value present
  const size_t at = kPage - row.size();
  std::copy(row.begin(), row.end(), f.begin() + long(p * kPage + at));
  put16(f, p * kPage + kRowTable, uint16_t(at));
}

// Table "Moved": an auto-number "Id" and `text_columns` text columns T000...
// Its first row (Id 1, T000 holding `text` characters, every other text
// column empty but present) is marked as a moved row's new place, and
// `pointers` moved rows on the table's pages lead to it (as many as there
// is room for when `pointers` is 0; pages past the last pointer are left
// without rows). With `one_slot`, every text column reads T000's slot.
// Filler rows make the table at least `pages` data pages long before they
// are overwritten with pointers.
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
  std::vector<uint8_t> f = db.build();
  if (one_slot) text_columns_read_one_slot(f, definition_page(f, u"Moved"));
  return lead_rows_to_first(std::move(f), u"Moved", pointers, pages);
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

// The catalog's rows on its first data page, from the one holding
// `first_table`'s name on, made into moved rows that all lead to that row
// (marked as a moved row's new place): read naively, the table list names
// that table once for each. Gives the row's page and number; false when the
// name is not found.
inline bool catalog_pointers_to_one_row(std::vector<uint8_t>& file, const std::string& first_table, size_t& page,
                                        unsigned& target) {
  const std::vector<size_t> pages = data_pages(file, 2);
  if (pages.empty()) return false;
  const size_t p = pages[0];
  const unsigned count = get16(file, p * kPage + kRowCount);
  // the row holding the table's name (as UTF-16, or compressed)
  std::string wide;
  for (char c : first_table) wide += std::string{c, '\0'};
  int found = -1;
  for (unsigned r = 0; r < count && found < 0; ++r) {
    const std::string bytes(file.begin() + long(p * kPage + row_start(file, p, r)),
                            file.begin() + long(p * kPage + row_end(file, p, r)));
    if (bytes.find(first_table) != std::string::npos || bytes.find(wide) != std::string::npos) found = int(r);
  }
  if (found < 0 || unsigned(found) + 2 >= count) return false;
  page = p;
  target = unsigned(found);
  put16(file, p * kPage + kRowTable + 2 * target, uint16_t(row_start(file, p, target) | kDeleted));
  for (unsigned r = target + 1; r < count; ++r) {
    const size_t at = p * kPage + row_start(file, p, r);
    file[at] = uint8_t(target);
    file[at + 1] = uint8_t(p);
    file[at + 2] = uint8_t(p >> 8);
    file[at + 3] = uint8_t(p >> 16);
    put16(file, p * kPage + kRowTable + 2 * r, uint16_t(row_start(file, p, r) | kMoved));
  }
  return true;
}

// Every moved row of a file's catalog (Jet 3 or Jet 4, as Access wrote it)
// made to lead where the first one leads. Gives that row's page and number;
// false when the catalog has fewer than two moved rows.
inline bool catalog_moved_rows_lead_to_one(std::vector<uint8_t>& file, size_t& to_page, unsigned& to_row) {
  const bool jet4 = file.at(0x14) != 0;
  const jet::Layout& l = jet4 ? jet::jet4_layout : jet::jet3_layout;
  const size_t ps = l.page_size;
  int moved = 0;
  uint8_t pointer[4] = {0, 0, 0, 0};
  for (size_t p = 3; (p + 1) * ps <= file.size(); ++p) {
    const size_t base = p * ps;
    if (file[base] != 0x01 || get32(file, base + l.page_owner) != 2) continue;
    const unsigned count = get16(file, base + l.data_row_count);
    for (unsigned r = 0; r < count; ++r) {
      const uint16_t raw = get16(file, base + l.data_row_offsets + 2 * r);
      if ((raw & (kMoved | kDeleted)) != kMoved) continue;
      const size_t at = base + (raw & kOffsetMask);
      if (moved++ == 0) {
        std::copy(file.begin() + long(at), file.begin() + long(at + 4), pointer);
        to_row = pointer[0];
        to_page = pointer[1] | size_t(pointer[2]) << 8 | size_t(pointer[3]) << 16;
      } else {
        std::copy(pointer, pointer + 4, file.begin() + long(at));
      }
    }
  }
  return moved >= 2;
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

// Table "Authors" as the ADO reports read it (Au_ID, Author, Year Born),
// its first row (Au_ID 1) holding an author's name of `units` characters,
// and the table's first `pages` data pages filled with moved rows leading
// to that row: read naively, Database Information lists the row once for
// each.
inline Moved authors_leading_to_one_row(unsigned pages, size_t units = 1900) {
  namespace wr = jet::write;
  wr::DatabaseWriter db;
  wr::TableWriter& t = db.add_table("Authors", {{"Au_ID", wr::ColumnType::Long},
                                                {"Author", wr::ColumnType::Text, 50},
                                                {"Year Born", wr::ColumnType::Integer}});
  for (unsigned i = 0; i < pages * 150; ++i)
    t.add_row({int64_t(i + 1), "Author number " + std::to_string(i + 1), int64_t(1900 + i % 100)});
  std::vector<uint8_t> f = db.build();
  widen_first_row(f, u"Authors", units);
  return lead_rows_to_first(std::move(f), u"Authors", 0, pages);
}

}  // namespace amplifying
