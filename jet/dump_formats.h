// jetdump's output forms: a table's rows as CSV, TSV, JSON or SQL INSERT
// statements, and its definition as CREATE TABLE for one SQL dialect.
#pragma once

#include <string>
#include <vector>

#include "jet/dump_output.h"
#include "jet/jet.h"

namespace jet::dump {

enum class Dialect { Sqlite, Postgres, Mysql, Access };
enum class ExportFormat { Csv, Tsv, Json, Sql };

// Reads a dialect's or a format's name; false for an unknown one.
bool parse_dialect(const std::string& name, Dialect& out);
bool parse_format(const std::string& name, ExportFormat& out);
// The file-name extension of a format: ".csv", ".tsv", ".json", ".sql".
const char* format_extension(ExportFormat format);

// A --date-format: literal text and strftime fields (see date_format_fields).
struct DateFormat {
  std::string pattern;  // empty: the default, YYYY-MM-DD HH:MM:SS
};
// Checks a pattern; false and the offending field in `bad` for one we do not write.
bool check_date_format(const std::string& pattern, std::string& bad);
// The fields --date-format knows, for the help.
extern const char* const date_format_fields;

struct ExportOptions {
  ExportFormat format = ExportFormat::Csv;
  // csv and tsv
  bool header = true;
  std::string delimiter = ",";  // one character, in UTF-8
  bool quote_all = false;
  DateFormat date_format;
  std::string null_text;
  // sql
  Dialect dialect = Dialect::Sqlite;
};

// Writes the rows of `table` (header first where the format has one).
// Throws jet::Error for damage, and for a value or a name the chosen SQL
// dialect cannot hold (a NUL character in PostgreSQL text, a name Access
// cannot quote).
void export_table(const Table& table, const ExportOptions& options, Output& out);

// CREATE TABLE for `table` in `dialect`, with the primary key its indexes hold.
void write_ddl(const Database& db, const Table& table, Dialect dialect, Output& out);

// A name quoted as an identifier of `dialect` (its quote character doubled);
// throws jet::Error for a name the dialect cannot quote.
std::string quoted_identifier(const std::u16string& name, Dialect dialect);

}  // namespace jet::dump
