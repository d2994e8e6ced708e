// Writer of new Jet 4 (Access 2000 to 2003) database files.
//
// A DatabaseWriter collects tables, their columns and rows, and catalog
// entries for linked tables; build() lays them out as a complete file: the
// masked header page, the global usage map, the catalog table MSysObjects with
// the other system tables Access creates, table definition pages, usage maps,
// data pages and long-value pages. The output depends only on what was added
// (the creation date is a setting, never the clock), so the same input gives
// the same bytes on every machine.
//
// Portable C++17; only writing the file asks the platform (writer.cpp). The
// format's offsets, flags, type codes and name folding come from
// file_format.h, which the reader uses too. The parts: writer_values.cpp,
// writer_rows.cpp, writer_pages.cpp and writer.cpp (see writer_parts.h).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "jet/file_format.h"

namespace jet::write {

// Anything the writer refuses: bad names, values that do not fit their
// column, a table too large for one definition page. The message names the
// table, column and row concerned.
class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Column types as the file stores them; the writer writes all but Numeric.
using ColumnType = jet::ColumnType;

struct Column {
  std::string name;        // UTF-8, 1 to 64 characters
  ColumnType type = ColumnType::Long;
  unsigned size = 0;       // Text: characters (1..255, 0 = 255); Binary: bytes (1..255, 0 = 255)
  bool auto_number = false;  // Long only: null values get the next number
};

// Currency as its stored integer: the amount times 10,000.
struct Currency {
  int64_t scaled = 0;
};

// A date and time as the file stores it: days since 1899-12-30, the fraction
// being the time of day.
struct DateTime {
  double days = 0;
  // From a calendar date and time (proleptic Gregorian, no time zone).
  static DateTime from_civil(int year, int month, int day, int hour = 0, int minute = 0,
                             int second = 0);
};

struct Null {};

using Bytes = std::vector<uint8_t>;

// One value of a row. Integers go to Byte, Integer, Long and Currency
// (as whole amounts) columns, doubles to Single, Double and Currency, text
// (UTF-8) to Text and Memo, bytes to Binary, Ole and Guid (16 bytes).
using Value = std::variant<Null, bool, int64_t, double, std::string, Bytes, Currency, DateTime>;

// Catalog flags of an object.
namespace flags {
constexpr uint32_t hidden = catalog_flag::hidden;
constexpr uint32_t system = catalog_flag::system;
constexpr uint32_t system_alt = catalog_flag::system_alt;
}  // namespace flags

class DatabaseWriter;

// A user table under construction; rows are kept until build().
class TableWriter {
 public:
  const std::string& name() const { return name_; }
  const std::vector<Column>& columns() const { return columns_; }
  size_t row_count() const { return rows_.size(); }
  const std::vector<std::vector<Value>>& rows() const { return rows_; }
  uint32_t catalog_flags() const { return catalog_flags_; }
  // The last auto-number given out, 0 before the first.
  uint32_t last_auto_number() const { return uint32_t(next_auto_ - 1); }

  // Adds one row, one value per column in column order. Checks every value
  // against its column at once, so a bad row is refused here and nothing of
  // it is kept.
  TableWriter& add_row(std::vector<Value> values);

 private:
  friend class DatabaseWriter;
  TableWriter(std::string name, std::vector<Column> columns, uint32_t catalog_flags);
  std::string name_;
  std::vector<Column> columns_;
  uint32_t catalog_flags_;
  std::vector<std::vector<Value>> rows_;
  int32_t next_auto_ = 1;
};

struct TableOptions {
  bool hidden = false;  // catalog flag 0x8: hidden in the database window
};

class DatabaseWriter {
 public:
  // created: the creation date written into the header and the catalog.
  explicit DatabaseWriter(DateTime created = DateTime::from_civil(2004, 3, 15, 9, 30, 0));
  ~DatabaseWriter();
  DatabaseWriter(const DatabaseWriter&) = delete;
  DatabaseWriter& operator=(const DatabaseWriter&) = delete;

  // Adds a user table. Names are unique without regard to case among all
  // objects; "MSys" names are reserved for the system tables.
  TableWriter& add_table(const std::string& name, std::vector<Column> columns,
                         TableOptions options = {});

  // A catalog entry for a table linked from another Jet file (type 6).
  void add_linked_table(const std::string& name, const std::string& database_path,
                        const std::string& foreign_name, TableOptions options = {});

  // A catalog entry for an ODBC-linked table (type 4).
  void add_odbc_table(const std::string& name, const std::string& connect,
                      const std::string& foreign_name, TableOptions options = {});

  // The whole file.
  Bytes build() const;

  // Writes the file: to a new temporary file beside path, then renamed over
  // it, so a failure never leaves a half-written database under the name.
  // Refuses a path that is a folder or anything but a regular file.
  void write_file(const std::string& path) const;

  // A linked table's catalog entry as kept until build().
  struct Linked {
    std::string name;
    int16_t type;
    std::string database, connect, foreign_name;
    uint32_t flags;
  };

 private:
  void check_new_name(const std::string& name) const;
  DateTime created_;
  std::vector<std::unique_ptr<TableWriter>> tables_;
  std::vector<Linked> linked_;
};

}  // namespace jet::write
