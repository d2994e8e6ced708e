// Read-only access to Access databases in the Jet 3 (Access 97) and Jet 4
// (Access 2000 to 2003) formats.
//
// Text representation: every name and text value is a std::u16string holding
// UTF-16 code units, exactly what a BSTR or a wide Windows API call takes, so
// the DAO and ADO layers pass them on without conversion. jet::to_utf8 turns
// one into UTF-8 for output on other systems.
//
// Errors are thrown as jet::Error; its kind() says what went wrong and
// what() holds a one-line English description. Nothing in this library
// writes to the file it reads: the file is opened for reading only.
//
// Layers, each checking its own bounds: bytes (bytes.h) -> pages (Pager) ->
// table definitions -> rows -> values. A damaged offset is reported by the
// layer that sees it, so layers above never read outside what they were given.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "jet/file_format.h"

namespace jet {

class Error : public std::runtime_error {
 public:
  enum class Kind {
    NotFound,     // the file does not exist or cannot be opened
    NotDatabase,  // the file is not an Access database
    Damaged,      // the file is truncated or its structures are inconsistent
    Protected,    // the database has a password or is encrypted
    Unsupported,  // a format this reader does not handle (such as Access 2007)
    NoSuchTable,  // no table of that name
    Io,           // reading failed
  };
  Error(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

enum class Format { Jet3, Jet4 };

struct DatabaseInfo {
  Format format = Format::Jet4;
  uint32_t page_size = 4096;
  uint32_t page_count = 0;
  uint16_t code_page = 1252;   // the code page of Jet 3 text
  uint16_t sort_order = 1033;  // the collating order's locale id
};

// DAO's table-definition attribute bits.
namespace attributes {
constexpr uint32_t system_object = 0x80000002u;
constexpr uint32_t hidden_object = 0x00000001u;
constexpr uint32_t attached_table = 0x40000000u;
constexpr uint32_t attached_odbc = 0x20000000u;
}  // namespace attributes

// Object types of the catalog (MSysObjects.Type): object_type in
// file_format.h.

// One row of the catalog.
struct CatalogEntry {
  int32_t id = 0;
  int32_t parent_id = 0;
  std::u16string name;
  int32_t type = 0;
  uint32_t flags = 0;
};

// The DAO-style Attributes of a table definition, from its catalog entry.
uint32_t table_attributes(const CatalogEntry& entry);

// A table definition as DAO presents it.
struct TableDef {
  std::u16string name;
  uint32_t attributes = 0;
  int32_t type = 0;          // object_type::...
  uint32_t definition_page = 0;  // 0 for linked tables, which have none here
  bool linked() const { return type != object_type::local_table; }
};

struct Column {
  std::u16string name;
  ColumnType type = ColumnType::Text;
  uint16_t number = 0;        // position in the row's null mask
  uint16_t var_index = 0;     // index among variable-length columns
  uint16_t fixed_offset = 0;  // offset in the fixed-length area
  uint16_t size = 0;          // in bytes (text: two per character in Jet 4)
  uint8_t precision = 0;      // numeric only
  uint8_t scale = 0;          // numeric only
  uint8_t flags = 0;          // raw flag bits from the definition

  bool fixed() const { return (flags & column_flag::fixed) != 0; }
  // Booleans live in the null mask and are never null. For other columns
  // this is the definition's flag; Access's "Required" setting is a table
  // property kept elsewhere and is not read here.
  bool nullable() const {
    return type_facts(type).storage != Storage::InMask && (flags & column_flag::updatable) != 0;
  }
  bool autonumber() const { return (flags & column_flag::auto_number) != 0; }
  // Length in characters for text columns, as Access shows it.
  uint16_t text_length(Format format) const {
    return format == Format::Jet4 ? uint16_t(size / 2) : size;
  }
};

// A 128-bit unsigned magnitude with sign and scale: value = -1^negative *
// magnitude / 10^scale.
struct Decimal {
  bool negative = false;
  uint8_t precision = 0;
  uint8_t scale = 0;
  uint32_t magnitude[4] = {0, 0, 0, 0};  // least significant word first
};

struct Value {
  enum class Kind { Null, Boolean, Integer, Currency, Single, Double, DateTime, Text, Binary, Guid, Decimal };
  Kind kind = Kind::Null;
  int64_t integer = 0;  // Boolean (0/1), Byte, Integer, Long; Currency scaled by 10,000
  double real = 0;      // Single, Double, DateTime
  std::u16string text;  // Text, Memo
  std::vector<uint8_t> bytes;  // Binary, OLE; Guid (16 bytes as stored)
  Decimal decimal;

  bool is_null() const { return kind == Kind::Null; }
};

// Plain invariant text forms, used by jetdump and by the tests.
std::string to_utf8(const std::u16string& text);
std::u16string from_utf8(const std::string& text);
std::string format_value(const Value& value);  // "" for null
std::string format_datetime(double days);      // YYYY-MM-DD HH:MM:SS
std::string format_decimal(const Decimal& d);
std::string format_currency(int64_t scaled);
std::string format_guid(const std::vector<uint8_t>& bytes);  // {XXXXXXXX-...}

// A name as one piece of a line of text: control characters (C0 and DEL,
// which a damaged catalog can hold and which would break the line or its
// fields) become \xHH with two upper-case hex digits, and a backslash is
// doubled, so the text reads back as exactly one name. jetdump writes names
// so, and the database panel lists them so.
std::u16string escaped_name(const std::u16string& name);

// Case-insensitive comparison as the table-definition list orders names.
bool name_less(const std::u16string& a, const std::u16string& b);
bool name_equal(const std::u16string& a, const std::u16string& b);

// --- jetdump's output forms and index definitions (format.cpp, indexes.cpp) ---
// format_value's text appended to out; the same text, without a string per value.
void append_value(std::string& out, const Value& value);
void append_utf8(std::string& out, const std::u16string& text);  // to_utf8, appended
void append_hex(std::string& out, const std::vector<uint8_t>& bytes);  // upper-case hex
// A date and time as its parts, as format_datetime writes them; false when the
// value lies outside the dates it writes (it writes the number instead).
struct DateParts {
  int64_t year = 0;
  unsigned month = 0, day = 0, hour = 0, minute = 0, second = 0;
  unsigned weekday = 0;  // days since Sunday
};
bool date_parts(double days, DateParts& out);
void append_year(std::string& out, int64_t year);  // four digits, or "-" and three
class Database;
// An index of a table as its definition records it: its name, whether it is
// the primary key, and its columns as positions in Table::columns().
struct IndexDef {
  std::u16string name;
  bool primary_key = false;
  std::vector<size_t> columns;
};
// The indexes of a local table, from its definition. Throws jet::Error
// (Damaged) for a definition whose index entries do not fit in it.
std::vector<IndexDef> table_indexes(const Database& db, const TableDef& def);
// --- end of jetdump's block ---

namespace detail {
struct DatabaseCore;
struct TableCore;
}  // namespace detail

// A forward cursor over a table's rows; restart() goes back to the first row.
// Rows are read page by page as the cursor moves; deleted rows are skipped
// and rows moved to another page are followed.
class RowCursor {
 public:
  explicit RowCursor(std::shared_ptr<const detail::TableCore> table);
  ~RowCursor();
  RowCursor(RowCursor&&) noexcept;
  RowCursor& operator=(RowCursor&&) noexcept;

  bool next();  // moves to the next row; false at the end
  void restart();
  // Reads only the columns marked true; the others read as null. All
  // columns are read until this is called.
  void select(std::vector<bool> wanted);
  // The current row's values, one per column in column order.
  const std::vector<Value>& values() const { return values_; }
  const Value& value(size_t column) const { return values_.at(column); }

 private:
  struct State;
  std::shared_ptr<const detail::TableCore> table_;
  std::unique_ptr<State> state_;
  std::vector<Value> values_;
  std::vector<bool> wanted_;
};

class Table {
 public:
  explicit Table(std::shared_ptr<const detail::TableCore> core) : core_(std::move(core)) {}
  const TableDef& def() const;
  const std::u16string& name() const { return def().name; }
  // Columns in the order DAO shows them (by column number).
  const std::vector<Column>& columns() const;
  // The row count the definition records; the cursor gives the true rows.
  uint32_t recorded_row_count() const;
  RowCursor rows() const { return RowCursor(core_); }

 private:
  std::shared_ptr<const detail::TableCore> core_;
};

class Database {
 public:
  // Opens a file read-only; the path is UTF-8. Throws jet::Error.
  static Database open(const std::string& path);
  // Reads a database from memory (tests and fuzzing).
  static Database from_bytes(std::vector<uint8_t> bytes);
#ifdef _WIN32
  // Reads the database of an open file (a Windows HANDLE with read access),
  // through a duplicate of the handle: the file read is the one the caller
  // opened and checked, whatever its name comes to name meanwhile.
  static Database open_handle(void* file);
#endif

  const DatabaseInfo& info() const;
  const std::vector<CatalogEntry>& catalog() const;
  // Table definitions (local, linked and ODBC-linked), system tables included,
  // ordered by name without regard to case.
  const std::vector<TableDef>& table_defs() const;
  // Throws Error::Kind::NoSuchTable for an unknown name (compared without
  // regard to case) and Unsupported for a linked table.
  Table table(const std::u16string& name) const;
  Table table(const TableDef& def) const;

  // Internal: index definitions read the definition's pages (indexes.cpp).
  friend std::vector<IndexDef> table_indexes(const Database& db, const TableDef& def);
  // Internal: wraps an opened database.
  static Database from_core(std::shared_ptr<detail::DatabaseCore> core) { return Database(std::move(core)); }

 private:
  explicit Database(std::shared_ptr<detail::DatabaseCore> core) : core_(std::move(core)) {}
  std::shared_ptr<detail::DatabaseCore> core_;
};

}  // namespace jet
