// Index definitions of a table, read from its definition: after the column
// entries and names come the physical ("real") index entries, each with up
// to ten column slots, then the logical index entries, which name the real
// index they use and their kind (primary key, foreign key or plain), then
// the logical indexes' names. jetdump reads them for its DDL.

#include "jet/core.h"

namespace jet {

namespace {

using detail::Bytes;
using detail::damaged;

}  // namespace

std::vector<IndexDef> table_indexes(const Database& db, const TableDef& def) {
  if (def.linked()) return {};
  const detail::Pager& pager = *db.core_->pager;
  const Layout& l = detail::layout_of(pager.info().format);
  const Table table = db.table(def);
  const std::vector<Column>& columns = table.columns();

  const std::vector<uint8_t> buffer = detail::definition_bytes(pager, def.definition_page);
  Bytes t(buffer.data(), buffer.size());
  const size_t column_count = t.u16(l.tdef_col_count, "a table's column count");
  const size_t logical_count = t.u32(l.tdef_index_count, "a table's index count");
  const size_t real_count = t.u32(l.tdef_real_index_count, "a table's index count");
  if (logical_count > detail::max_indexes || real_count > detail::max_indexes)
    damaged("a table definition declares too many indexes");

  // past the column entries and the column names
  size_t at = l.tdef_first_index + real_count * l.real_index_entry + column_count * l.column_entry;
  for (size_t i = 0; i < column_count; ++i) {
    const size_t n = l.name_length_size == 2 ? t.u16(at, "a column name") : t.u8(at, "a column name");
    at += l.name_length_size + n;
  }

  // physical indexes: their columns as positions in `columns`
  std::vector<std::vector<size_t>> real(real_count);
  for (size_t r = 0; r < real_count; ++r) {
    Bytes e = t.sub(at + r * l.index_entry, l.index_entry, "an index entry");
    for (size_t k = 0; k < index_column_slots; ++k) {
      const uint16_t number = e.u16(l.index_entry_columns + index_column_slot * k);
      if (number == index_slot_unused) continue;
      size_t pos = 0;
      while (pos < columns.size() && columns[pos].number != number) ++pos;
      if (pos == columns.size()) damaged("an index names a column the table does not have");
      real[r].push_back(pos);
    }
  }
  at += real_count * l.index_entry;

  std::vector<IndexDef> out(logical_count);
  for (size_t i = 0; i < logical_count; ++i) {
    Bytes e = t.sub(at + i * l.logical_index_entry, l.logical_index_entry, "an index entry");
    const uint32_t uses = e.u32(l.logical_index_real);
    if (uses >= real_count) damaged("an index names a physical index the table does not have");
    out[i].primary_key = e.u8(l.logical_index_kind) == index_kind::primary_key;
    out[i].columns = real[uses];
  }
  at += logical_count * l.logical_index_entry;

  for (size_t i = 0; i < logical_count; ++i) {
    out[i].name = detail::definition_name(t, at, l, pager.info().code_page, "an index name");
  }
  return out;
}

}  // namespace jet
