// jetdump's output forms. Each row is formatted straight into the output's
// text; a field is scanned once, through a table of the bytes that need
// quoting or escaping, and rewritten only when it holds one.
#include "jet/dump_formats.h"

#include "jet/utf8.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace jet::dump {

namespace {

const char hex_digits[] = "0123456789ABCDEF";

[[noreturn]] void unwritable(const std::string& what) { throw Error(Error::Kind::Unsupported, what); }

// A name as one piece of a line (escaped_name), in UTF-8: the header of CSV
// and TSV and the comments of SQL.
std::string name_text(const std::u16string& name) { return to_utf8(escaped_name(name)); }

// ---- dates through --date-format ----

const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

bool leap_year(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned day_of_year(const DateParts& d) {
  static const unsigned before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  return before[d.month - 1] + d.day + (d.month > 2 && leap_year(d.year) ? 1 : 0);
}

void two(std::string& out, unsigned v, char pad = '0') {
  out += v >= 10 ? char('0' + v / 10 % 10) : pad;
  out += char('0' + v % 10);
}

void number(std::string& out, int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Writes one field (the letter after %); false for a letter we do not know.
bool date_field(std::string& out, char f, const DateParts& d) {
  switch (f) {
    case 'Y': append_year(out, d.year); return true;
    case 'y': two(out, unsigned(((d.year % 100) + 100) % 100)); return true;
    case 'C': number(out, d.year >= 0 ? d.year / 100 : -((-d.year + 99) / 100)); return true;
    case 'm': two(out, d.month); return true;
    case 'd': two(out, d.day); return true;
    case 'e': two(out, d.day, ' '); return true;
    case 'H': two(out, d.hour); return true;
    case 'I': two(out, d.hour % 12 == 0 ? 12 : d.hour % 12); return true;
    case 'M': two(out, d.minute); return true;
    case 'S': two(out, d.second); return true;
    case 'p': out += d.hour < 12 ? "AM" : "PM"; return true;
    case 'j': {
      const unsigned j = day_of_year(d);
      out += char('0' + j / 100);
      two(out, j % 100);
      return true;
    }
    case 'a': out.append(kWeekdays[d.weekday], 3); return true;
    case 'A': out += kWeekdays[d.weekday]; return true;
    case 'b':
    case 'h': out.append(kMonths[d.month - 1], 3); return true;
    case 'B': out += kMonths[d.month - 1]; return true;
    case 'u': out += char('0' + (d.weekday == 0 ? 7 : d.weekday)); return true;
    case 'w': out += char('0' + d.weekday); return true;
    case 'F':
      append_year(out, d.year);
      out += '-';
      two(out, d.month);
      out += '-';
      two(out, d.day);
      return true;
    case 'D':
      two(out, d.month);
      out += '/';
      two(out, d.day);
      out += '/';
      two(out, unsigned(((d.year % 100) + 100) % 100));
      return true;
    case 'T':
      two(out, d.hour);
      out += ':';
      two(out, d.minute);
      out += ':';
      two(out, d.second);
      return true;
    case 'R':
      two(out, d.hour);
      out += ':';
      two(out, d.minute);
      return true;
    case 'n': out += '\n'; return true;
    case 't': out += '\t'; return true;
    case '%': out += '%'; return true;
  }
  return false;
}

void append_date(std::string& out, double days, const DateFormat& format) {
  DateParts d;
  if (format.pattern.empty() || !date_parts(days, d)) {
    Value v;
    v.kind = Value::Kind::DateTime;
    v.real = days;
    append_value(out, v);
    return;
  }
  const std::string& p = format.pattern;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '%' || i + 1 == p.size()) {
      out += p[i];
    } else {
      date_field(out, p[++i], d);  // checked when the command line was read
    }
  }
}

// ---- CSV and TSV ----

// The bytes that make a field quoted: the delimiter's first byte, the quote,
// CR and LF.
struct FieldScan {
  std::array<bool, 256> special{};
  std::string delimiter;
  bool multi_byte = false;
  explicit FieldScan(const std::string& d) : delimiter(d), multi_byte(d.size() > 1) {
    special[uint8_t('"')] = special[uint8_t('\r')] = special[uint8_t('\n')] = true;
    if (!d.empty()) special[uint8_t(d[0])] = true;
  }
  // Whether text[from..] must be quoted.
  bool needs_quotes(const std::string& text, size_t from) const {
    const char* p = text.data() + from;
    const char* end = text.data() + text.size();
    for (; p < end; ++p) {
      if (!special[uint8_t(*p)]) continue;
      if (!multi_byte || *p == '"' || *p == '\r' || *p == '\n') return true;
      if (size_t(end - p) >= delimiter.size() && std::memcmp(p, delimiter.data(), delimiter.size()) == 0)
        return true;
    }
    return false;
  }
};

// Quotes text[from..] in place: in double quotes, each quote doubled.
void quote_from(std::string& text, size_t from) {
  std::string field = text.substr(from);
  text.resize(from);
  text += '"';
  for (char c : field) {
    if (c == '"') text += '"';
    text += c;
  }
  text += '"';
}

void csv_finish_field(std::string& text, size_t from, const FieldScan& scan, bool quote_all) {
  if (quote_all || scan.needs_quotes(text, from)) quote_from(text, from);
}

// Appends a text value as UTF-8 (as append_utf8 does), noting on the way
// whether an ASCII unit is one of the special bytes: one pass over the text
// instead of a conversion and a scan. With a delimiter outside ASCII the
// caller scans the result instead.
bool append_text_noting(std::string& out, const std::u16string& text, const std::array<bool, 256>& special) {
  bool found = false;
  utf8::append(out, text, [&](char c) { found |= special[uint8_t(c)]; });
  return found;
}

// Whether values of this kind can never hold a special byte, so that their
// text needs no scan: numbers, dates in the default form, yes/no, ids and
// hex hold only digits, letters, and "-+.: {}", none of them a delimiter the
// command line can give here but those.
bool plain_kind(Value::Kind kind, const FieldScan& scan, const ExportOptions& o) {
  if (scan.multi_byte) return false;
  const char d = scan.delimiter[0];
  const bool letter_or_digit = (d >= '0' && d <= '9') || (d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z');
  if (letter_or_digit || std::strchr("-+.: {}", d) != nullptr) return false;
  switch (kind) {
    case Value::Kind::Boolean:
    case Value::Kind::Integer:
    case Value::Kind::Currency:
    case Value::Kind::Single:
    case Value::Kind::Double:
    case Value::Kind::Guid:
    case Value::Kind::Decimal:
    case Value::Kind::Binary: return true;
    case Value::Kind::DateTime: return o.date_format.pattern.empty();
    default: return false;
  }
}

void export_delimited(const Table& table, const ExportOptions& o, Output& out) {
  const FieldScan scan(o.delimiter);
  const auto& columns = table.columns();
  std::string& text = out.text();
  if (o.header) {
    for (size_t i = 0; i < columns.size(); ++i) {
      if (i) text += o.delimiter;
      const size_t from = text.size();
      text += name_text(columns[i].name);
      csv_finish_field(text, from, scan, o.quote_all);
    }
    out.end_line();
  }
  RowCursor rows = table.rows();
  // by kind, whether a value's text needs no scan
  std::array<bool, size_t(Value::Kind::Decimal) + 1> plain{};
  for (size_t k = 0; k < plain.size(); ++k) plain[k] = plain_kind(Value::Kind(k), scan, o);
  while (rows.next()) {
    const auto& values = rows.values();
    for (size_t i = 0; i < values.size(); ++i) {
      if (i) {
        if (scan.multi_byte) text += o.delimiter;
        else text += o.delimiter[0];
      }
      const size_t from = text.size();
      const Value& v = values[i];
      if (v.is_null()) {
        // the null text is quoted only where it must be, so that with
        // --quote=all it stands apart from a text of the same letters
        text += o.null_text;
        csv_finish_field(text, from, scan, false);
        continue;
      }
      if (v.kind == Value::Kind::Text) {
        const bool special = append_text_noting(text, v.text, scan.special);
        if (o.quote_all || special || (scan.multi_byte && scan.needs_quotes(text, from))) quote_from(text, from);
        continue;
      }
      if (v.kind == Value::Kind::DateTime) append_date(text, v.real, o.date_format);
      else append_value(text, v);
      if (o.quote_all) quote_from(text, from);
      else if (!plain[size_t(v.kind)] && scan.needs_quotes(text, from)) quote_from(text, from);
    }
    out.end_line();
  }
}

// ---- JSON ----

// Escapes text[from..] in place as the inside of a JSON string: quote and
// backslash escaped, control characters as \u00XX. The text is UTF-8 as
// append_utf8 writes it (never a lone surrogate).
void json_escape_from(std::string& text, size_t from) {
  size_t i = from;
  const size_t n = text.size();
  while (i < n) {
    const uint8_t c = uint8_t(text[i]);
    if (c < 0x20 || c == '"' || c == '\\') break;
    ++i;
  }
  if (i == n) return;
  std::string rest = text.substr(i);
  text.resize(i);
  for (char ch : rest) {
    const uint8_t c = uint8_t(ch);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += ch;
    } else if (c < 0x20) {
      text += "\\u00";
      text += hex_digits[c >> 4];
      text += hex_digits[c & 15];
    } else {
      text += ch;
    }
  }
}

void json_string(std::string& text, const std::u16string& s) {
  text += '"';
  const size_t from = text.size();
  append_utf8(text, s);
  json_escape_from(text, from);
  text += '"';
}

void json_value(std::string& text, const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null: text += "null"; return;
    case Value::Kind::Boolean: text += v.integer ? "true" : "false"; return;
    case Value::Kind::Integer:
    case Value::Kind::Currency:
    case Value::Kind::Decimal: append_value(text, v); return;
    case Value::Kind::Single:
    case Value::Kind::Double:
      if (std::isfinite(v.real)) {
        append_value(text, v);
      } else {  // JSON has no number for these: their text, as a string
        text += '"';
        append_value(text, v);
        text += '"';
      }
      return;
    case Value::Kind::Text: json_string(text, v.text); return;
    case Value::Kind::DateTime:
    case Value::Kind::Guid:
    case Value::Kind::Binary: {
      text += '"';
      const size_t from = text.size();
      append_value(text, v);
      json_escape_from(text, from);
      text += '"';
      return;
    }
  }
}

void export_json(const Table& table, Output& out) {
  const auto& columns = table.columns();
  std::vector<std::string> keys;
  for (const Column& c : columns) {
    std::string k;
    json_string(k, c.name);
    k += ':';
    keys.push_back(std::move(k));
  }
  std::string& text = out.text();
  text += '[';
  bool first = true;
  RowCursor rows = table.rows();
  while (rows.next()) {
    if (!first) text += ',';
    first = false;
    out.end_line();
    text += '{';
    const auto& values = rows.values();
    for (size_t i = 0; i < values.size(); ++i) {
      if (i) text += ',';
      text += keys[i];
      json_value(text, values[i]);
    }
    text += '}';
  }
  if (!first) out.end_line();
  text += ']';
  out.end_line();
}

// ---- SQL ----

const char* dialect_name(Dialect d) {
  switch (d) {
    case Dialect::Sqlite: return "SQLite";
    case Dialect::Postgres: return "PostgreSQL";
    case Dialect::Mysql: return "MySQL";
    case Dialect::Access: return "Access";
  }
  return "SQL";
}

// A text value as a string literal of the dialect.
void sql_string(std::string& text, const std::string& s, Dialect d) {
  text += '\'';
  for (char ch : s) {
    if (ch == '\'') {
      text += "''";
    } else if (ch == '\0') {
      switch (d) {
        case Dialect::Sqlite: text += "'||char(0)||'"; break;
        case Dialect::Access: text += "'&Chr(0)&'"; break;
        case Dialect::Mysql: text += "\\0"; break;
        case Dialect::Postgres: unwritable("a text value holds a NUL character, which PostgreSQL text cannot hold");
      }
    } else if (ch == '\r' && d == Dialect::Sqlite) {
      text += "'||char(13)||'";  // the sqlite3 program drops a CR before a line end
    } else if (ch == '\\' && d == Dialect::Mysql) {
      text += "\\\\";  // MySQL reads a backslash in a string as an escape
    } else {
      text += ch;
    }
  }
  text += '\'';
}

void sql_value(std::string& text, const Value& v, Dialect d) {
  switch (v.kind) {
    case Value::Kind::Null: text += "NULL"; return;
    case Value::Kind::Boolean:
      if (d == Dialect::Postgres) text += v.integer ? "TRUE" : "FALSE";
      else if (d == Dialect::Access) text += v.integer ? "True" : "False";
      else text += v.integer ? '1' : '0';
      return;
    case Value::Kind::Integer:
    case Value::Kind::Currency:
    case Value::Kind::Decimal: append_value(text, v); return;
    case Value::Kind::Single:
    case Value::Kind::Double: {
      const double r = v.kind == Value::Kind::Single ? double(float(v.real)) : v.real;
      if (std::isfinite(r)) {
        append_value(text, v);
      } else if (d == Dialect::Postgres) {
        text += std::isnan(r) ? "'NaN'" : r > 0 ? "'Infinity'" : "'-Infinity'";
      } else if (d == Dialect::Sqlite && !std::isnan(r)) {
        text += r > 0 ? "9e999" : "-9e999";
      } else {
        text += "NULL";  // the dialect has no value for it
      }
      return;
    }
    case Value::Kind::DateTime: {
      DateParts parts;
      std::string s;
      append_value(s, v);
      if (!date_parts(v.real, parts)) text += s;  // outside the dates: the number of days
      else if (d == Dialect::Access) text += "#" + s + "#";
      else sql_string(text, s, d);
      return;
    }
    case Value::Kind::Text: {
      std::string s;
      append_utf8(s, v.text);
      sql_string(text, s, d);
      return;
    }
    case Value::Kind::Guid: {
      std::string s;
      append_value(s, v);
      sql_string(text, s, d);
      return;
    }
    case Value::Kind::Binary:
      switch (d) {
        case Dialect::Sqlite:
        case Dialect::Mysql:
          text += "X'";
          append_hex(text, v.bytes);
          text += '\'';
          return;
        case Dialect::Postgres:
          text += "'\\x";
          append_hex(text, v.bytes);
          text += '\'';
          return;
        case Dialect::Access:
          // Access SQL has no literal for an empty binary value
          if (v.bytes.empty()) {
            text += "NULL";
          } else {
            text += "0x";
            append_hex(text, v.bytes);
          }
          return;
      }
  }
}

void export_sql(const Table& table, Dialect d, Output& out) {
  const auto& columns = table.columns();
  std::string prefix = "INSERT INTO " + quoted_identifier(table.name(), d) + " (";
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) prefix += ", ";
    prefix += quoted_identifier(columns[i].name, d);
  }
  prefix += ") VALUES (";
  std::string& text = out.text();
  const char* begin = d == Dialect::Mysql ? "START TRANSACTION;" : d == Dialect::Access ? nullptr : "BEGIN;";
  if (begin) {
    text += begin;
    out.end_line();
  }
  RowCursor rows = table.rows();
  while (rows.next()) {
    text += prefix;
    const auto& values = rows.values();
    for (size_t i = 0; i < values.size(); ++i) {
      if (i) text += ", ";
      sql_value(text, values[i], d);
    }
    text += ");";
    out.end_line();
  }
  if (begin) {
    text += "COMMIT;";
    out.end_line();
  }
}

// ---- DDL ----

std::string sql_type(const Column& c, Format format, Dialect d) {
  const std::string length = std::to_string(c.text_length(format));
  const std::string bytes = std::to_string(c.size);
  const std::string numeric = "(" + std::to_string(c.precision) + "," + std::to_string(c.scale) + ")";
  const bool sized = c.size > 0;
  switch (d) {
    case Dialect::Sqlite:
      switch (c.type) {
        case ColumnType::Boolean:
        case ColumnType::Byte:
        case ColumnType::Integer:
        case ColumnType::Long: return "INTEGER";
        case ColumnType::Currency: return "NUMERIC(19,4)";
        case ColumnType::Single:
        case ColumnType::Double: return "REAL";
        case ColumnType::DateTime: return "DATETIME";
        case ColumnType::Text: return sized ? "VARCHAR(" + length + ")" : "VARCHAR";
        case ColumnType::Memo: return "TEXT";
        case ColumnType::Guid: return "VARCHAR(38)";
        case ColumnType::Numeric: return "NUMERIC" + numeric;
        default: return "BLOB";
      }
    case Dialect::Postgres:
      switch (c.type) {
        case ColumnType::Boolean: return "BOOLEAN";
        case ColumnType::Byte:
        case ColumnType::Integer: return "SMALLINT";
        case ColumnType::Long: return "INTEGER";
        case ColumnType::Currency: return "NUMERIC(19,4)";
        case ColumnType::Single: return "REAL";
        case ColumnType::Double: return "DOUBLE PRECISION";
        case ColumnType::DateTime: return "TIMESTAMP";
        case ColumnType::Text: return sized ? "VARCHAR(" + length + ")" : "VARCHAR";
        case ColumnType::Memo: return "TEXT";
        case ColumnType::Guid: return "UUID";
        case ColumnType::Numeric: return "NUMERIC" + numeric;
        default: return "BYTEA";
      }
    case Dialect::Mysql:
      switch (c.type) {
        case ColumnType::Boolean: return "BOOLEAN";
        case ColumnType::Byte: return "TINYINT UNSIGNED";
        case ColumnType::Integer: return "SMALLINT";
        case ColumnType::Long: return "INT";
        case ColumnType::Currency: return "DECIMAL(19,4)";
        case ColumnType::Single: return "FLOAT";
        case ColumnType::Double: return "DOUBLE";
        case ColumnType::DateTime: return "DATETIME";
        case ColumnType::Text: return "VARCHAR(" + (sized ? length : std::string("255")) + ")";
        case ColumnType::Memo: return "LONGTEXT";
        case ColumnType::Guid: return "CHAR(38)";
        case ColumnType::Numeric: return "DECIMAL" + numeric;
        case ColumnType::Binary: return "VARBINARY(" + (sized ? bytes : std::string("255")) + ")";
        default: return "LONGBLOB";
      }
    case Dialect::Access:
      switch (c.type) {
        case ColumnType::Boolean: return "BIT";
        case ColumnType::Byte: return "BYTE";
        case ColumnType::Integer: return "SHORT";
        case ColumnType::Long: return c.autonumber() ? "COUNTER" : "LONG";
        case ColumnType::Currency: return "CURRENCY";
        case ColumnType::Single: return "SINGLE";
        case ColumnType::Double: return "DOUBLE";
        case ColumnType::DateTime: return "DATETIME";
        case ColumnType::Text: return "TEXT(" + (sized ? length : std::string("255")) + ")";
        case ColumnType::Memo: return "MEMO";
        case ColumnType::Guid: return "GUID";
        case ColumnType::Numeric: return "DECIMAL" + numeric;
        case ColumnType::Binary: return "BINARY(" + (sized ? bytes : std::string("255")) + ")";
        default: return "LONGBINARY";
      }
  }
  return "BLOB";
}

}  // namespace

bool parse_dialect(const std::string& name, Dialect& out) {
  if (name == "sqlite") out = Dialect::Sqlite;
  else if (name == "postgres") out = Dialect::Postgres;
  else if (name == "mysql") out = Dialect::Mysql;
  else if (name == "access") out = Dialect::Access;
  else return false;
  return true;
}

bool parse_format(const std::string& name, ExportFormat& out) {
  if (name == "csv") out = ExportFormat::Csv;
  else if (name == "tsv") out = ExportFormat::Tsv;
  else if (name == "json") out = ExportFormat::Json;
  else if (name == "sql") out = ExportFormat::Sql;
  else return false;
  return true;
}

const char* format_extension(ExportFormat format) {
  switch (format) {
    case ExportFormat::Csv: return ".csv";
    case ExportFormat::Tsv: return ".tsv";
    case ExportFormat::Json: return ".json";
    case ExportFormat::Sql: return ".sql";
  }
  return ".txt";
}

const char* const date_format_fields = "%Y %y %C %m %d %e %H %I %M %S %p %j %a %A %b %h %B %u %w %F %D %T %R %n %t %%";

bool check_date_format(const std::string& pattern, std::string& bad) {
  DateParts d;
  d.year = 2000;
  d.month = d.day = 1;
  std::string sink;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    if (i + 1 == pattern.size()) {
      bad = "%";
      return false;
    }
    if (!date_field(sink, pattern[++i], d)) {
      bad = pattern.substr(i - 1, 2);
      return false;
    }
  }
  return true;
}

std::string quoted_identifier(const std::u16string& name, Dialect d) {
  const std::string s = to_utf8(name);
  if (s.find('\0') != std::string::npos) {
    unwritable(std::string("the name \"") + name_text(name) + "\" holds a NUL character, which a " +
               dialect_name(d) + " name cannot hold");
  }
  if (d == Dialect::Access) {
    // Access quotes names in brackets and has no way to write one inside
    // them; the characters it refuses in names are refused here too.
    for (char c : s) {
      if (uint8_t(c) < 0x20 || c == '[' || c == ']' || c == '!' || c == '.' || c == '`') {
        unwritable("the name \"" + name_text(name) + "\" cannot be written as an Access name");
      }
    }
    return "[" + s + "]";
  }
  const char q = d == Dialect::Mysql ? '`' : '"';
  std::string out(1, q);
  for (char c : s) {
    if (c == q) out += q;
    out += c;
  }
  out += q;
  return out;
}

void export_table(const Table& table, const ExportOptions& options, Output& out) {
  switch (options.format) {
    case ExportFormat::Csv:
    case ExportFormat::Tsv: export_delimited(table, options, out); return;
    case ExportFormat::Json: export_json(table, out); return;
    case ExportFormat::Sql: export_sql(table, options.dialect, out); return;
  }
}

void write_ddl(const Database& db, const Table& table, Dialect d, Output& out) {
  const Format format = db.info().format;
  const auto& columns = table.columns();
  std::string& text = out.text();
  text += "CREATE TABLE " + quoted_identifier(table.name(), d) + " (";
  out.end_line();
  std::vector<std::string> lines;
  for (const Column& c : columns) {
    std::string line = "  " + quoted_identifier(c.name, d) + " " + sql_type(c, format, d);
    if (!c.nullable()) line += " NOT NULL";
    lines.push_back(std::move(line));
  }
  for (const IndexDef& index : table_indexes(db, table.def())) {
    if (!index.primary_key || index.columns.empty()) continue;
    std::string line = "  ";
    if (d == Dialect::Access) line += "CONSTRAINT " + quoted_identifier(index.name, d) + " ";
    line += "PRIMARY KEY (";
    for (size_t i = 0; i < index.columns.size(); ++i) {
      if (i) line += ", ";
      line += quoted_identifier(columns[index.columns[i]].name, d);
    }
    line += ")";
    lines.push_back(std::move(line));
    break;  // a table has one primary key
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    text += lines[i];
    if (i + 1 < lines.size()) text += ',';
    out.end_line();
  }
  text += ");";
  out.end_line();
}

}  // namespace jet::dump
