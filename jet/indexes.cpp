// Index definitions of a table, read from its definition: after the column
// entries and names come the physical ("real") index entries, each with up
// to ten column slots, then the logical index entries, which name the real
// index they use and their kind (primary key, foreign key or plain), then
// the logical indexes' names. jetdump reads them for its DDL.
#include <unordered_set>

#include "jet/core.h"

namespace jet {

namespace {

using detail::Bytes;
using detail::damaged;

constexpr size_t max_definition_pages = 256;
constexpr size_t index_column_slots = 10;
constexpr uint16_t unused_slot = 0xFFFF;
constexpr uint8_t primary_key_kind = 1;

// Sizes and offsets of the index entries in each format.
struct IndexLayout {
  size_t real_entry;       // one physical index entry
  size_t real_columns;     // its first column slot: column number (16 bits), order (8)
  size_t logical_entry;    // one logical index entry
  size_t logical_real;     // the physical index it uses (32 bits)
  size_t logical_kind;     // 1 primary key, 2 foreign key
};
constexpr IndexLayout jet3_index = {39, 0, 20, 4, 19};
constexpr IndexLayout jet4_index = {52, 4, 28, 8, 23};

// The definition's bytes over all its pages.
std::vector<uint8_t> definition(const detail::Pager& pager, uint32_t first) {
  const Layout& l = detail::layout_of(pager.info().format);
  std::vector<uint8_t> out;
  std::unordered_set<uint32_t> seen;
  for (uint32_t page = first; page != 0;) {
    if (!seen.insert(page).second || seen.size() > max_definition_pages) {
      damaged("the definition pages of a table form a loop");
    }
    detail::PagePtr p = pager.page(page);
    Bytes v = p->view();
    if (v.u8(0) != detail::page_table_def) {
      damaged("page " + std::to_string(page) + " should hold a table definition");
    }
    if (out.empty()) out.assign(v.data(), v.data() + v.size());
    else out.insert(out.end(), v.data() + l.tdef_continued, v.data() + v.size());
    page = v.u32(l.tdef_next_page);
  }
  return out;
}

}  // namespace

std::vector<IndexDef> table_indexes(const Database& db, const TableDef& def) {
  if (def.linked()) return {};
  const detail::Pager& pager = *db.core_->pager;
  const Format format = pager.info().format;
  const Layout& l = detail::layout_of(format);
  const IndexLayout& il = format == Format::Jet4 ? jet4_index : jet3_index;
  const Table table = db.table(def);
  const std::vector<Column>& columns = table.columns();

  const std::vector<uint8_t> buffer = definition(pager, def.definition_page);
  Bytes t(buffer.data(), buffer.size());
  const size_t column_count = t.u16(l.tdef_col_count, "a table's column count");
  const size_t logical_count = t.u32(l.tdef_index_count, "a table's index count");
  const size_t real_count = t.u32(l.tdef_real_index_count, "a table's index count");
  if (logical_count > 4096 || real_count > 4096) damaged("a table definition declares too many indexes");

  // past the column entries and the column names
  size_t at = l.tdef_first_index + real_count * l.real_index_entry + column_count * l.column_entry;
  for (size_t i = 0; i < column_count; ++i) {
    const size_t n = l.name_length_size == 2 ? t.u16(at, "a column name") : t.u8(at, "a column name");
    at += l.name_length_size + n;
  }

  // physical indexes: their columns as positions in `columns`
  std::vector<std::vector<size_t>> real(real_count);
  for (size_t r = 0; r < real_count; ++r) {
    Bytes e = t.sub(at + r * il.real_entry, il.real_entry, "an index entry");
    for (size_t k = 0; k < index_column_slots; ++k) {
      const uint16_t number = e.u16(il.real_columns + 3 * k);
      if (number == unused_slot) continue;
      size_t pos = 0;
      while (pos < columns.size() && columns[pos].number != number) ++pos;
      if (pos == columns.size()) damaged("an index names a column the table does not have");
      real[r].push_back(pos);
    }
  }
  at += real_count * il.real_entry;

  std::vector<IndexDef> out(logical_count);
  for (size_t i = 0; i < logical_count; ++i) {
    Bytes e = t.sub(at + i * il.logical_entry, il.logical_entry, "an index entry");
    const uint32_t uses = e.u32(il.logical_real);
    if (uses >= real_count) damaged("an index names a physical index the table does not have");
    out[i].primary_key = e.u8(il.logical_kind) == primary_key_kind;
    out[i].columns = real[uses];
  }
  at += logical_count * il.logical_entry;

  for (size_t i = 0; i < logical_count; ++i) {
    const size_t n = l.name_length_size == 2 ? t.u16(at, "an index name") : t.u8(at, "an index name");
    Bytes name = t.sub(at + l.name_length_size, n, "an index name");
    if (l.jet4) {
      if (n % 2) damaged("an index name has an odd length");
      std::u16string s(n / 2, u'\0');
      for (size_t k = 0; k < n / 2; ++k) s[k] = char16_t(name.u16(2 * k));
      out[i].name = std::move(s);
    } else {
      out[i].name = detail::decode_code_page(pager.info().code_page, name);
    }
    at += l.name_length_size + n;
  }
  return out;
}

}  // namespace jet
