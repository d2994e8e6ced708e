// The database: the tables and the catalog laid out as a whole Jet 4 file
// (header, usage maps, table definitions, data and long-value pages), and
// the file written under its name. See writer.h for the interface.
#include "jet/writer_parts.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "jet/platform.h"

namespace jet::write {

using namespace parts;

namespace {

// The catalog flags a user's table or link gets from its options.
uint32_t catalog_flags(TableOptions options) { return options.hidden ? flags::hidden : 0u; }

}  // namespace

DatabaseWriter::DatabaseWriter(DateTime created) : created_(created) {}
DatabaseWriter::~DatabaseWriter() = default;

// All three add functions call this before they store anything, so a refused name leaves the
// writer as it was. Tables and links share one name space: a link cannot take the name of a table,
// or the reverse.
void DatabaseWriter::check_new_name(const std::string& name) const {
  std::u16string f = fold_name(checked_name(name, "object \"" + name + "\""));
  // The name is folded by now, so the one lower-case literal also stops MSYSfoo and msysFoo.
  if (f.size() >= 4 && f.compare(0, 4, u"msys") == 0)
    throw WriteError("object \"" + name + "\": names starting with MSys belong to the system tables");
  auto same = [&](const std::string& other) { return fold_name(to_utf16(other, other)) == f; };
  for (const auto& t : tables_)
    if (same(t->name())) throw WriteError("object \"" + name + "\": the name is taken");
  for (const auto& l : linked_)
    if (same(l.name)) throw WriteError("object \"" + name + "\": the name is taken");
}

TableWriter& DatabaseWriter::add_table(const std::string& name, std::vector<Column> columns,
                                       TableOptions options) {
  check_new_name(name);
  const std::string where = "table \"" + name + "\"";
  if (columns.empty()) throw WriteError(where + ": a table needs at least one column");
  if (columns.size() > 255) throw WriteError(where + ": more than 255 columns");
  std::vector<std::u16string> seen;
  int autos = 0;
  for (const auto& c : columns) {
    const std::string what = where + ", column \"" + c.name + "\"";
    std::u16string f = fold_name(checked_name(c.name, what));
    if (std::find(seen.begin(), seen.end(), f) != seen.end())
      throw WriteError(what + ": the name is taken");
    seen.push_back(f);
    const TypeFacts& facts = type_facts(c.type);
    if (facts.written == Written::Never && known_type(c.type))
      throw WriteError(what + ": " + facts.name + " columns are not written");
    if (facts.written != Written::Any) throw WriteError(what + ": unknown column type");
    if (facts.storage == Storage::Variable && c.size > 255) throw WriteError(what + ": size above 255");
    if (c.auto_number) {
      if (c.type != ColumnType::Long) throw WriteError(what + ": only Long columns auto-number");
      if (++autos > 1) throw WriteError(where + ": more than one auto-number column");
    }
  }
  tables_.emplace_back(new TableWriter(name, std::move(columns), catalog_flags(options)));
  return *tables_.back();
}

void DatabaseWriter::add_linked_table(const std::string& name, const std::string& database_path,
                                      const std::string& foreign_name, TableOptions options) {
  check_new_name(name);
  if (database_path.empty()) throw WriteError("linked table \"" + name + "\": no database path");
  // The results of this call and the next are dropped. They are made for the error they raise, so
  // that bad text is refused here, under the name of the link, and not later in build().
  checked_name(foreign_name, "linked table \"" + name + "\", foreign name");
  to_utf16(database_path, "linked table \"" + name + "\", database path");
  // The empty connect string becomes Null in the catalog (see text_or_null); for an ODBC table it
  // is the database path that is empty.
  linked_.push_back({name, int16_t(object_type::linked_table), database_path, "", foreign_name, catalog_flags(options)});
}

void DatabaseWriter::add_odbc_table(const std::string& name, const std::string& connect,
                                    const std::string& foreign_name, TableOptions options) {
  check_new_name(name);
  if (connect.empty()) throw WriteError("ODBC table \"" + name + "\": no connect string");
  to_utf16(connect, "ODBC table \"" + name + "\", connect string");
  // Unlike the foreign name of a Jet link, this one does not go through checked_name: it has only
  // to convert and, below, not be empty.
  to_utf16(foreign_name, "ODBC table \"" + name + "\", foreign name");
  if (foreign_name.empty()) throw WriteError("ODBC table \"" + name + "\": no foreign name");
  linked_.push_back({name, int16_t(object_type::odbc_linked_table), "", connect, foreign_name, catalog_flags(options)});
}

namespace {

// Catalog ids Access uses for the containers.
constexpr int32_t kIdRoot = 0x0F000000;
// The root has no catalog row of its own; its id appears only as the parent of the containers.
constexpr int32_t kIdTables = 0x0F000001;
constexpr int32_t kIdDatabases = 0x0F000002;
constexpr int32_t kIdRelationships = 0x0F000003;
constexpr int32_t kIdMSysDb = 0x10000000;
constexpr int16_t kTypeTable = object_type::local_table;
constexpr int16_t kTypeDatabase = object_type::database;
constexpr int16_t kTypeContainer = object_type::container;
constexpr int16_t kTypeDocument = object_type::document;

// One object of the catalog before it becomes a row of MSysObjects. catalog() fills it by
// position, so a change in the order of the fields must be made there too.
struct CatalogRow {
  int32_t id, parent;
  std::string name;
  int16_t type;
  uint32_t flags;
  // Picks which of two fixed Owner values catalog_rows() writes. It is true for the Tables,
  // Databases and Relationships containers and for the first four system tables.
  bool engine_owner;
  std::string database, connect, foreign_name;
};

// Keeps an absent path, connect string or foreign name as Null, not as an empty text.
Value text_or_null(const std::string& s) { return s.empty() ? Value{Null{}} : Value{s}; }

// The system tables with the columns Access gives them, MSysObjects first.
void system_tables(std::vector<TableLayout>& layouts) {
  auto sys_table = [&](const char* name, std::vector<ColumnLayout> cols) {
    TableLayout t;
    t.name = to_utf16(name, name);
    t.system = true;
    t.cols = std::move(cols);
    assign_offsets(t);
    layouts.push_back(std::move(t));
  };
  sys_table("MSysObjects", {sys_col("Id", code(ColumnType::Long), 4), sys_col("ParentId", code(ColumnType::Long), 4),
                            sys_col("Name", code(ColumnType::Text), 510), sys_col("Type", code(ColumnType::Integer), 2),
                            sys_col("DateCreate", code(ColumnType::DateTime), 8), sys_col("DateUpdate", code(ColumnType::DateTime), 8),
                            sys_col("Owner", code(ColumnType::Binary), 510, column_flag::sid), sys_col("Flags", code(ColumnType::Long), 4),
                            sys_col("Database", code(ColumnType::Memo), 0), sys_col("Connect", code(ColumnType::Memo), 0),
                            sys_col("ForeignName", code(ColumnType::Text), 510), sys_col("RmtInfoShort", code(ColumnType::Binary), 510),
                            sys_col("RmtInfoLong", code(ColumnType::Ole), 0), sys_col("Lv", code(ColumnType::Ole), 0),
                            sys_col("LvProp", code(ColumnType::Ole), 0), sys_col("LvModule", code(ColumnType::Ole), 0),
                            sys_col("LvExtra", code(ColumnType::Ole), 0)});
  sys_table("MSysACEs", {sys_col("ObjectId", code(ColumnType::Long), 4), sys_col("SID", code(ColumnType::Binary), 510, column_flag::sid),
                         sys_col("ACM", code(ColumnType::Long), 4), sys_col("FInheritable", code(ColumnType::Boolean), 1)});
  sys_table("MSysQueries", {sys_col("ObjectId", code(ColumnType::Long), 4), sys_col("Attribute", code(ColumnType::Byte), 1),
                            sys_col("Order", code(ColumnType::Binary), 510), sys_col("Name1", code(ColumnType::Text), 510),
                            sys_col("Name2", code(ColumnType::Text), 510), sys_col("Expression", code(ColumnType::Memo), 0),
                            sys_col("Flag", code(ColumnType::Integer), 2), sys_col("LvExtra", code(ColumnType::Long), 4)});
  sys_table("MSysRelationships",
            {sys_col("szRelationship", code(ColumnType::Text), 510), sys_col("grbit", code(ColumnType::Long), 4),
             sys_col("ccolumn", code(ColumnType::Long), 4), sys_col("icolumn", code(ColumnType::Long), 4),
             sys_col("szObject", code(ColumnType::Text), 510), sys_col("szColumn", code(ColumnType::Text), 510),
             sys_col("szReferencedObject", code(ColumnType::Text), 510), sys_col("szReferencedColumn", code(ColumnType::Text), 510)});
  {
    // Access's own store of forms and reports; a user-kind table that the
    // catalog marks as system.
    TableLayout t;
    t.name = u"MSysAccessObjects";
    ColumnLayout data = sys_col("Data", code(access_object_data), 3992);
    data.flags = column_flag::fixed | column_flag::updatable;
    ColumnLayout id = sys_col("ID", code(ColumnType::Long), 4);
    id.flags = column_flag::fixed | column_flag::updatable;
    t.cols = {data, id};
    assign_offsets(t);
    layouts.push_back(std::move(t));
  }
}

// User tables follow the system tables in the order given, so tables[k] is layouts[kSystemTables +
// k]; catalog() relies on this.
std::vector<TableLayout> table_layouts(const std::vector<const TableWriter*>& tables) {
  std::vector<TableLayout> layouts;
  system_tables(layouts);
  for (const TableWriter* user : tables) {
    TableLayout t;
    t.name = to_utf16(user->name(), user->name());
    for (const auto& c : user->columns()) t.cols.push_back(user_col(c));
    assign_offsets(t);
    // A pointer, not a copy: the TableWriter must outlive the layout and gain no rows meanwhile.
    t.rows = &user->rows();
    t.last_auto = user->last_auto_number();
    layouts.push_back(std::move(t));
  }
  return layouts;
}

// Must equal the number of layouts system_tables() adds, or user tables would be listed under the
// definition pages of others.
constexpr size_t kSystemTables = 5;  // before the user tables in the layouts

// The catalog: containers, system tables, user tables and linked objects.
std::vector<CatalogRow> catalog(const std::vector<TableLayout>& layouts,
                                const std::vector<const TableWriter*>& tables,
                                const std::vector<DatabaseWriter::Linked>& linked, uint32_t linked_base) {
  std::vector<CatalogRow> cat;
  cat.push_back({kIdTables, kIdRoot, "Tables", kTypeContainer, flags::system, true, "", "", ""});
  cat.push_back({kIdDatabases, kIdRoot, "Databases", kTypeContainer, flags::system, true, "", "", ""});
  cat.push_back({kIdRelationships, kIdRoot, "Relationships", kTypeContainer, flags::system, true, "", "", ""});
  cat.push_back({kIdMSysDb, kIdDatabases, "MSysDb", kTypeDatabase, flags::system, false, "", "", ""});
  // The id of a table is the number of its definition page, so tdef_page must be set before the
  // catalog is made. The fifth system table is added further down, with other flags and another
  // owner.
  for (size_t k = 0; k < 4; ++k)
    cat.push_back({int32_t(layouts[k].tdef_page), kIdTables,
                   to_utf8(layouts[k].name), kTypeTable,
                   flags::system, true, "", "", ""});
  const char* containers[] = {"DataAccessPages", "Forms", "Modules", "Reports", "Scripts", "SysRel"};
  // These ids count up from the lowest 32-bit value: the six containers take -2147483648 to
  // -2147483643, and the two documents the next two. Being negative, they cannot meet a page
  // number.
  int32_t cid = std::numeric_limits<int32_t>::min();
  for (const char* c : containers) cat.push_back({cid++, kIdRoot, c, kTypeContainer, 0, false, "", "", ""});
  cat.push_back({cid++, kIdDatabases, "SummaryInfo", kTypeDocument, 0, false, "", "", ""});
  cat.push_back({cid++, kIdDatabases, "UserDefined", kTypeDocument, 0, false, "", "", ""});
  cat.push_back({int32_t(layouts[4].tdef_page), kIdTables, "MSysAccessObjects", kTypeTable,
                 flags::system_alt, false, "", "", ""});
  for (size_t k = 0; k < tables.size(); ++k)
    cat.push_back({int32_t(layouts[kSystemTables + k].tdef_page), kIdTables, tables[k]->name(),
                   kTypeTable, tables[k]->catalog_flags(), false, "", "", ""});
  for (size_t k = 0; k < linked.size(); ++k) {
    const auto& l = linked[k];
    // With a base of 40, the first two links get ids 40 and 41, just past pages 0 to 39.
    cat.push_back({int32_t(linked_base + k), kIdTables, l.name, l.type, l.flags, false,
                   l.database, l.connect, l.foreign_name});
  }
  return cat;
}

// The catalog as rows of MSysObjects.
std::vector<std::vector<Value>> catalog_rows(const std::vector<CatalogRow>& cat, DateTime created) {
  std::vector<std::vector<Value>> rows;
  const Value when = created;
  for (const auto& r : cat) {
    Value id = int64_t(r.id), parent = int64_t(r.parent), type = int64_t(r.type);
    // The column is a signed Long, so flags with the top bit set must turn negative: 0x80000000
    // goes in as -2147483648, where 2147483648 would be out of range.
    Value fl = int64_t(int32_t(r.flags));
    Value owner = r.engine_owner ? Bytes{0xAA, 0x3D} : Bytes{0xAB, 0x3F};
    rows.push_back({id, parent, r.name, type, when, when, owner, fl, text_or_null(r.database),
                    text_or_null(r.connect), text_or_null(r.foreign_name), Null{}, Null{},
                    Null{}, Null{}, Null{}, Null{}});
  }
  return rows;
}

// The pages that hold the usage map rows: two per table and two per
// long-value column, in that order.
struct MapRows {
  std::vector<uint32_t> pages;
  // Each row costs its own bytes plus a two-byte entry in the page's row table. Row numbers are
  // cut to uint8_t in place_map_rows(), so this must not exceed 256.
  size_t per_page = (kPage - kDataHeader) / (kMapRowSize + 2);
};

// Only the places of the map rows are settled here. What they contain is known once the rows are
// on pages, and usage_maps() supplies it then.
MapRows place_map_rows(std::vector<TableLayout>& layouts, PageSet& pages) {
  MapRows m;
  size_t count = 0;
  for (auto& t : layouts) {
    // This count must match the calls of pointer() below, or they would run past the pages
    // allocated.
    count += 2;
    for (auto& c : t.cols) count += c.long_value ? 2 : 0;
  }
  // Rounds up: with 50 rows to a page, 120 rows give n = 0, 50 and 100, so three pages.
  for (size_t n = 0; n < count; n += m.per_page) m.pages.push_back(pages.allocate());
  size_t next = 0;
  auto pointer = [&]() {
    // With 50 rows to a page, row 120 is row 20 of the third page. render() cuts the maps into
    // pages by the same rule.
    uint32_t p = row_pointer::make(m.pages[next / m.per_page], uint8_t(next % m.per_page));
    ++next;
    return p;
  };
  for (auto& t : layouts) {
    t.used_map = pointer();
    t.free_map = pointer();
    for (auto& c : t.cols)
      if (c.long_value) {
        // The map of used pages comes before that of free ones, as usage_maps() writes them.
        uint32_t u = pointer();
        t.lv_maps.push_back({u, pointer()});
      }
  }
  return m;
}

// Long values and rows of one table, on pages of their own.
void place_rows(TableLayout& t, PageSet& pages) {
  // One set of pages for each long-value column, parallel to lv_maps, which place_map_rows() must
  // have filled already. encode_row() is handed these sets along with the store.
  t.lv_pages.assign(t.lv_maps.size(), {});
  LongValueStore store(pages);
  std::vector<Bytes> encoded;
  for (size_t r = 0; r < t.rows->size(); ++r) {
    try {
      // All rows are encoded before the first data page is opened, so a value that is refused
      // stops the table before any of its data pages exist.
      encoded.push_back(encode_row(t, (*t.rows)[r], store, t.lv_pages, r));
    } catch (const WriteError& e) {
      throw WriteError("table \"" + to_utf8(t.name) + "\": " + e.what());
    }
  }
  // An index, not a reference, since new_slotted() adds to the container it points into. Starting
  // at -1 makes the first row open a page, so no table shares a data page with another.
  long current = -1;
  for (auto& row : encoded) {
    // Only the newest page is tried, so rows stay in the order they were added and room left on
    // earlier pages is not filled.
    if (current < 0 || !pages.slotted()[size_t(current)].fits(row.size())) {
      pages.new_slotted(false, t.tdef_page);
      current = long(pages.slotted().size() - 1);
      t.data_pages.push_back(pages.slotted().back().number);
    }
    pages.slotted()[size_t(current)].add(std::move(row));
  }
}

// Has to run after the rows of every table are placed, when the space left is final. It goes
// through data pages alone, so long-value pages with room are not listed.
void free_pages(std::vector<TableLayout>& layouts, PageSet& pages) {
  for (auto& t : layouts)
    for (uint32_t p : t.data_pages)
      for (auto& s : pages.slotted())
        if (s.number == p && s.free_space() > 0) t.free_pages.push_back(p);
}

// The usage map rows in the order place_map_rows gave them out; maps too
// wide for their row take pages of their own.
std::vector<Bytes> usage_maps(const std::vector<TableLayout>& layouts, PageSet& pages,
                              std::vector<MapPage>& wide_maps) {
  std::vector<Bytes> maps;
  for (auto& t : layouts) {
    std::string name = to_utf8(t.name);
    maps.push_back(usage_map(t.data_pages, "table \"" + name + "\"", &pages, &wide_maps));
    maps.push_back(usage_map(t.free_pages, "table \"" + name + "\"", &pages, &wide_maps));
    for (size_t lv = 0; lv < t.lv_maps.size(); ++lv) {
      std::vector<uint32_t> lv_pages;
      // A table without rows skips place_rows(), so it has lv_maps but no lv_pages; its columns
      // then get an empty map.
      if (lv < t.lv_pages.size()) lv_pages.assign(t.lv_pages[lv].begin(), t.lv_pages[lv].end());
      maps.push_back(usage_map(lv_pages, "long values of table \"" + name + "\"", &pages, &wide_maps));
      // The map of free long-value pages is written empty. An empty list needs no wide map, hence
      // the null pointers.
      maps.push_back(usage_map({}, name, nullptr, nullptr));
    }
  }
  return maps;
}

// The global usage map on page 1: one bit per page from page 0; set bits
// are pages free for use, which are those past the end of the file.
void global_map(uint32_t total, uint8_t* page) {
  SlottedPage global;
  global.owner = 1;
  Bytes free_map(kMapRowSize, 0);
  // In a file of 40 pages, bits 0 to 39 stay clear and the first one set is bit 0 of the sixth
  // bitmap byte. Once total reaches kMapBits, none is set.
  for (uint32_t bit = total; bit < kMapBits; ++bit)
    free_map[usage_map::inline_bitmap + bit / 8] |= uint8_t(1u << (bit % 8));
  global.add(free_map);
  global.add(Bytes(kMapRowSize, 0));
  global.render(page);
}

// Each page is written at its number times kPage into a zeroed buffer. The buffer is sized from
// the page count at the start, so every page must have been allocated before this is called.
Bytes render(DateTime created, std::vector<TableLayout>& layouts, PageSet& pages, const MapRows& map_rows,
             const std::vector<Bytes>& maps, const std::vector<MapPage>& wide_maps) {
  const uint32_t total = pages.page_count();
  Bytes file(size_t(total) * kPage, 0);
  Bytes head = header_page(created.days);
  std::memcpy(&file[0], head.data(), kPage);
  global_map(total, &file[kPage]);
  for (size_t i = 0; i < map_rows.pages.size(); ++i) {
    SlottedPage mp;
    mp.owner = 0;
    // The last map page may be only partly filled, hence the bound by maps.size().
    for (size_t r = i * map_rows.per_page; r < std::min(maps.size(), (i + 1) * map_rows.per_page); ++r)
      mp.add(maps[r]);
    mp.render(&file[size_t(map_rows.pages[i]) * kPage]);
  }
  for (auto& t : layouts) {
    // Made this late because the definition needs what the earlier steps put into the layout, such
    // as the map pointers.
    Bytes def = table_definition(t);
    std::memcpy(&file[size_t(t.tdef_page) * kPage], def.data(), kPage);
  }
  for (auto& s : pages.slotted()) s.render(&file[size_t(s.number) * kPage]);
  for (const auto& mp : wide_maps) render_map_page(mp, &file[size_t(mp.number) * kPage]);
  return file;
}

// Lays out the whole file. Ids of linked objects start at linked_base;
// the caller passes the page count so that they collide with no page.
Bytes lay_out(DateTime created, const std::vector<const TableWriter*>& tables,
              const std::vector<DatabaseWriter::Linked>& linked, uint32_t linked_base, uint32_t* pages_out) {
  std::vector<TableLayout> layouts = table_layouts(tables);
  PageSet pages;
  pages.allocate();  // 0: header
  pages.allocate();  // 1: global usage map
  // These pages come before the catalog because its rows carry their numbers as ids.
  for (auto& t : layouts) t.tdef_page = pages.allocate();  // MSysObjects' is catalog_page
  const std::vector<std::vector<Value>> cat_rows = catalog_rows(catalog(layouts, tables, linked, linked_base), created);
  // The layout borrows cat_rows, which must therefore live until the rows are placed and rendered.
  layouts[0].rows = &cat_rows;
  const MapRows map_rows = place_map_rows(layouts, pages);
  for (auto& t : layouts)
    if (t.rows && !t.rows->empty()) place_rows(t, pages);
  free_pages(layouts, pages);
  std::vector<MapPage> wide_maps;
  const std::vector<Bytes> maps = usage_maps(layouts, pages, wide_maps);
  // Read only after usage_maps(), which may have allocated pages for wide maps.
  if (pages_out) *pages_out = pages.page_count();
  return render(created, layouts, pages, map_rows, maps, wide_maps);
}

}  // namespace

Bytes DatabaseWriter::build() const {
  std::vector<const TableWriter*> tables;
  for (const auto& t : tables_) tables.push_back(t.get());
  // First pass to learn the page count; linked objects then take the ids
  // after the last page, and the second pass gives the same layout.
  uint32_t pages = 0;
  lay_out(created_, tables, linked_, 0x7FFF0000u, &pages);
  return lay_out(created_, tables, linked_, pages, nullptr);
}

namespace {

// What stands at path now: nothing, a regular file, or something else.
enum class Target { None, File, Folder, Other };

#ifdef _WIN32
std::wstring wide_path(const std::string& utf8) {
  // Asks for the length only. The flag makes malformed UTF-8 fail with 0 where it would otherwise
  // be replaced; an empty name gives 0 as well, which is why the next line tests for it.
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
  if (n <= 0 && !utf8.empty()) throw WriteError("the file name is not valid UTF-8: " + utf8);
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), w.data(), n);
  return w;
}

// Opening with no access rights asks for attributes alone, which can work on a file that could not
// be read. Without FILE_FLAG_BACKUP_SEMANTICS a folder could not be opened at all.
Target target_of(const std::wstring& path) {
  // The name itself, not where a link leads; devices answer as such.
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND) return Target::None;
    // The open failed for another reason, such as denied access, but the attributes may still show
    // a folder. The error code was saved first, since this call can overwrite it.
    const DWORD a = GetFileAttributesW(path.c_str());
    // A missing parent folder counts as nothing there; creating the temporary file then fails and
    // reports the cause.
    if (a == INVALID_FILE_ATTRIBUTES) return e == ERROR_PATH_NOT_FOUND ? Target::None : Target::Other;
    return (a & FILE_ATTRIBUTE_DIRECTORY) ? Target::Folder : Target::Other;
  }
  Target t = Target::Other;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info)) {
    // The folder test comes first, so a link to a folder counts as a folder, while a link to a
    // file stays Other. write_file() refuses both.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) t = Target::Folder;
    else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) t = Target::File;
  }
  CloseHandle(h);
  return t;
}
#else
Target target_of(const std::string& path) {
  struct stat st;
  // lstat describes a symbolic link itself, so even a dangling one is refused as Other. So is a
  // path that cannot be examined, for example for want of permission.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Target::None : Target::Other;
  if (S_ISREG(st.st_mode)) return Target::File;
  return S_ISDIR(st.st_mode) ? Target::Folder : Target::Other;
}
#endif

}  // namespace

void DatabaseWriter::write_file(const std::string& path) const {
  // Built before the disk is touched, so an error in the layout leaves no file behind.
  Bytes bytes = build();
#ifdef _WIN32
  const std::wstring target = wide_path(path);
#else
  const std::string& target = path;
#endif
  // Only a new name or a regular file is replaced: never a folder, a
  // device, a pipe or a link.
  switch (target_of(target)) {
    case Target::None: case Target::File: break;
    case Target::Folder: throw WriteError(path + " is a folder, not a database file");
    case Target::Other: throw WriteError(path + " is not a regular file");
  }
  // The temporary file beside it is new: a file of that name that was
  // already there is left alone and the next name is tried.
  std::string temp;
  int fd = -1;
  for (int n = 0; fd < 0 && n < 100; ++n) {
    // For a.mdb the names tried are a.mdb.part, then a.mdb.part1 up to a.mdb.part99. Being in the
    // same folder keeps the final rename within one volume.
    temp = path + ".part" + (n ? std::to_string(n) : std::string());
#ifdef _WIN32
    // _O_EXCL makes the call fail if the name exists, and _O_BINARY keeps newline bytes from being
    // translated.
    fd = _wopen(wide_path(temp).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
    // Only a taken name is worth another try. Any other error ends the loop with errno intact for
    // the message below.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw WriteError("cannot create " + temp + ": " + std::strerror(errno));
#ifdef _WIN32
  FILE* f = _fdopen(fd, "wb");
#else
  FILE* f = ::fdopen(fd, "wb");
#endif
  // The descriptor passes to the stream only on success; here it must still be closed by hand, and
  // before the file is deleted.
  if (!f) {
#ifdef _WIN32
    _close(fd);
    _wunlink(wide_path(temp).c_str());
#else
    ::close(fd);
    ::unlink(temp.c_str());
#endif
    throw WriteError("cannot write " + temp);
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that it runs even after a short write. It flushes the last buffered
  // bytes, so a full disk may show only here.
  ok = (std::fclose(f) == 0) && ok;
#ifdef _WIN32
  const std::wstring wtemp = wide_path(temp);
  if (!ok) {
    _wunlink(wtemp.c_str());
    throw WriteError("cannot write " + temp);
  }
  // The stream is closed by now, as the move requires. The write-through flag holds the call back
  // until the move has reached the disk.
  if (!MoveFileExW(wtemp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    _wunlink(wtemp.c_str());
    throw WriteError("cannot write " + path);
  }
#else
  if (!ok) {
    ::unlink(temp.c_str());
    throw WriteError("cannot write " + temp);
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    // Saved because unlink may change errno before the message is made.
    const int e = errno;
    ::unlink(temp.c_str());
    throw WriteError("cannot write " + path + ": " + std::strerror(e));
  }
#endif
}

}  // namespace jet::write
