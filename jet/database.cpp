// Table definitions and the catalog: the layer above rows.
#include <algorithm>
#include <unordered_set>

#include "jet/core.h"

namespace jet {

// Opens a database and decodes table definitions. Opening puts a Pager over the source, loads the
// catalog table's own definition, reads its rows into entries and derives from them the list of
// tables sorted by name. A table asked for later goes through the same load_table, which joins its
// definition pages and decodes the columns. Each TableCore holds a shared pointer to the
// DatabaseCore, so the pager and catalog live as long as a loaded table needs them.
uint32_t table_attributes(const CatalogEntry& e) {
  uint32_t a = 0;
  if (e.flags & (catalog_flag::system | catalog_flag::system_alt)) a |= attributes::system_object;
  if (e.flags & catalog_flag::hidden) a |= attributes::hidden_object;
  const int32_t type = e.type;
  if (type == object_type::linked_table) a |= attributes::attached_table;
  if (type == object_type::odbc_linked_table) a |= attributes::attached_odbc;
  return a;
}

namespace detail {

namespace {
constexpr size_t max_definition_pages = 256;
constexpr size_t max_columns = 4096;
}  // namespace

// A table definition may continue on further pages; each continuation
// brings its bytes after a short page header.
std::vector<uint8_t> definition_bytes(const Pager& pager, uint32_t first) {
  const Layout& l = layout_of(pager.info().format);
  std::vector<uint8_t> out;
  std::unordered_set<uint32_t> seen;
  for (uint32_t page = first; page != 0;) {
    // insert fails for a page met before, so a chain 5, 9, 5 stops at its third step. A 257th
    // distinct page is refused with the same message.
    if (!seen.insert(page).second || seen.size() > max_definition_pages) {
      damaged("the definition pages of a table form a loop");
    }
    PagePtr p = pager.page(page);
    Bytes v = p->view();
    if (v.u8(0) != page_table_def) {
      damaged("page " + std::to_string(page) + " should hold a table definition");
    }
    // The first page is kept whole, header included, so offsets counted from the start of that
    // page also hold in the joined buffer. Later pages lose their first tdef_continued bytes,
    // which makes the definition run on without a gap.
    if (out.empty()) out.assign(v.data(), v.data() + v.size());
    else out.insert(out.end(), v.data() + l.tdef_continued, v.data() + v.size());
    page = v.u32(l.tdef_next_page);
  }
  return out;
}

std::u16string definition_name(Bytes t, size_t& at, const Layout& l, uint16_t code_page, const char* what) {
  const size_t n = l.name_length_size == 2 ? t.u16(at, what) : t.u8(at, what);
  Bytes name = t.sub(at + l.name_length_size, n, what);
  at += l.name_length_size + n;
  if (!l.jet4) return decode_code_page(code_page, name);
  if (n % 2) damaged(std::string(what) + " has an odd length");
  std::u16string s(n / 2, u'\0');
  for (size_t k = 0; k < n / 2; ++k) s[k] = char16_t(name.u16(2 * k));
  return s;
}

std::shared_ptr<TableCore> load_table(std::shared_ptr<const DatabaseCore> db, const TableDef& def) {
  const Pager& pager = *db->pager;
  const Layout& l = layout_of(pager.info().format);
  auto core = std::make_shared<TableCore>();
  core->db = db;
  core->def = def;
  const std::vector<uint8_t> buffer = definition_bytes(pager, def.definition_page);
  Bytes t(buffer.data(), buffer.size());
  core->recorded_rows = t.u32(l.tdef_row_count, "a table's row count");
  const size_t column_count = t.u16(l.tdef_col_count, "a table's column count");
  core->var_columns = t.u16(l.tdef_var_cols, "a table's column count");
  const size_t real_indexes = t.u32(l.tdef_real_index_count, "a table's index count");
  if (column_count > max_columns || real_indexes > max_indexes) {
    damaged("a table definition declares too many columns or indexes");
  }
  core->usage_map_pointer = t.u32(l.tdef_usage_map, "a table's usage map");
  const size_t columns_at = l.tdef_first_index + real_indexes * l.real_index_entry;
  t.need(columns_at, column_count * l.column_entry, "a table's column list");
  core->columns.resize(column_count);
  for (size_t i = 0; i < column_count; ++i) {
    Bytes e = t.sub(columns_at + i * l.column_entry, l.column_entry);
    Column& c = core->columns[i];
    c.type = ColumnType(e.u8(l.col_type));
    c.number = e.u16(l.col_number);
    c.var_index = e.u16(l.col_var_index);
    c.flags = e.u8(l.col_flags);
    c.fixed_offset = e.u16(l.col_fixed_offset);
    c.size = e.u16(l.col_size);
    if (c.type == ColumnType::Numeric) {
      c.precision = e.u8(l.col_precision);
      c.scale = e.u8(l.col_scale);
    }
  }
  size_t at = columns_at + column_count * l.column_entry;
  for (size_t i = 0; i < column_count; ++i) {
    core->columns[i].name = definition_name(t, at, l, pager.info().code_page, "a column name");
  }
  std::stable_sort(core->columns.begin(), core->columns.end(),
                   [](const Column& a, const Column& b) { return a.number < b.number; });
  core->plan_columns();
  return core;
}

namespace {

// The pointer leads into t.columns, so it holds only while that vector is unchanged; nullptr means
// no such column.
const Column* find_column(const TableCore& t, const char16_t* name) {
  for (const Column& c : t.columns)
    if (name_equal(c.name, name)) return &c;
  return nullptr;
}

// Reads MSysObjects, whose definition is always on page 2.
void read_catalog(const std::shared_ptr<DatabaseCore>& db) {
  TableDef def;
  def.name = u"MSysObjects";
  def.type = object_type::local_table;
  def.definition_page = catalog_page;
  // load_table needs only the pager from db, so it works here while the catalog and table lists
  // are still empty.
  auto table = load_table(db, def);
  const Column* cols[5] = {find_column(*table, u"Id"), find_column(*table, u"ParentId"),
                           find_column(*table, u"Name"), find_column(*table, u"Type"),
                           find_column(*table, u"Flags")};
  size_t index[5];
  for (int i = 0; i < 5; ++i) {
    if (!cols[i]) damaged("the catalog lacks one of its columns");
    // The distance from the start of the sorted columns is the column's index, which also picks
    // its value out of a row below.
    index[i] = size_t(cols[i] - table->columns.data());
  }
  RowCursor rows(table);
  // One entry per column of the table; those left false are not decoded.
  std::vector<bool> wanted(table->columns.size(), false);
  for (size_t i : index) wanted[i] = true;
  rows.select(std::move(wanted));
  while (rows.next()) {
    const auto& v = rows.values();
    CatalogEntry e;
    e.id = int32_t(v[index[0]].integer);
    e.parent_id = int32_t(v[index[1]].integer);
    e.name = v[index[2]].text;
    e.type = int32_t(v[index[3]].integer);
    e.flags = uint32_t(v[index[4]].integer);
    db->catalog.push_back(std::move(e));
  }
  for (const CatalogEntry& e : db->catalog) {
    const int32_t type = e.type;
    if (type != object_type::local_table && type != object_type::linked_table &&
        type != object_type::odbc_linked_table) {
      continue;
    }
    TableDef t;
    t.name = e.name;
    t.type = type;
    t.attributes = table_attributes(e);
    // The mask keeps the low 24 bits of the Id, so 0x01000005 gives page 5. Linked tables get 0,
    // which definition_bytes takes as the end of a chain, not as a page.
    t.definition_page = type == object_type::local_table ? uint32_t(e.id) & 0x00FFFFFF : 0;
    db->tables.push_back(std::move(t));
  }
  // Tables whose names compare equal stay in catalog order, and the lookup by name takes the first
  // match.
  std::stable_sort(db->tables.begin(), db->tables.end(),
                   [](const TableDef& a, const TableDef& b) { return name_less(a.name, b.name); });
}

}  // namespace
}  // namespace detail

namespace {

// The pager must be in place before read_catalog runs. An exception from either step leaves no
// half-filled Database behind.
Database open_source(std::unique_ptr<detail::Source> source) {
  auto core = std::make_shared<detail::DatabaseCore>();
  core->pager = std::make_unique<detail::Pager>(std::move(source));
  detail::read_catalog(core);
  return Database::from_core(core);
}

}  // namespace

Database Database::open(const std::string& path) { return open_source(detail::open_file_source(path)); }

Database Database::from_bytes(std::vector<uint8_t> bytes) {
  return open_source(detail::memory_source(std::move(bytes)));
}

#ifdef _WIN32
Database Database::open_handle(void* file) { return open_source(detail::handle_source(file)); }
#endif

// The references returned here and below point into the shared core and must not be used after its
// last holder is gone.
const DatabaseInfo& Database::info() const { return core_->pager->info(); }
const std::vector<CatalogEntry>& Database::catalog() const { return core_->catalog; }
const std::vector<TableDef>& Database::table_defs() const { return core_->tables; }

Table Database::table(const std::u16string& name) const {
  for (const TableDef& t : core_->tables)
    if (name_equal(t.name, name)) return table(t);
  throw Error(Error::Kind::NoSuchTable, "no table named \"" + to_utf8(name) + "\"");
}

Table Database::table(const TableDef& def) const {
  if (def.linked()) {
    throw Error(Error::Kind::Unsupported,
                "table \"" + to_utf8(def.name) + "\" is linked from another database");
  }
  // Nothing is kept between calls: each one decodes the definition anew into a TableCore of its
  // own.
  return Table(detail::load_table(core_, def));
}

const TableDef& Table::def() const { return core_->def; }
const std::vector<Column>& Table::columns() const { return core_->columns; }
uint32_t Table::recorded_row_count() const { return core_->recorded_rows; }

}  // namespace jet
