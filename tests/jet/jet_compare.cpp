// jet_compare FILE: reads FILE with our reader and with mdbtools (mdb-tables,
// mdb-schema, mdb-export as an independent reader) and compares the user
// table names, the column names and types, the row counts and every value:
// text exactly, numbers as numbers, dates as dates. Prints one line per
// table and every difference; exit 0 when both agree, 1 when they differ,
// 77 when mdbtools is not installed.
//
// Known, explained differences are counted but not failed:
//  - dates mdbtools cannot show (outside its calendar range it prints a day
//    "00"); our value is checked to be a valid date instead;
//  - what mdbtools cannot show of a value: it converts text as UCS-2, so a
//    character outside the Basic Multilingual Plane comes out as "??"; it
//    ends a text at its first zero character and a Binary value at its
//    first zero byte; it gives a replication id as its "{...}" text, with
//    one hyphen fewer than the usual form, which its binary mode then
//    writes in hexadecimal. Our value must then match what mdbtools shows
//    of it;
//  - row order when rows were moved to other pages: mdbtools lists a moved
//    row where its data now lies, we list it in its original place, as Jet
//    does. Rows are then compared as sorted sets.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "jet/jet.h"
#include "tests/support/mdbtools.h"

namespace {

using Row = std::vector<std::string>;

// Runs a program without a shell (names come from the file being read) and
// returns its standard output; ok is false when it fails.
std::string run(const std::vector<std::string>& args, bool& ok) { return testsupport::RunProgram(args, ok); }

std::vector<Row> parse_csv(const std::string& s) { return testsupport::CsvTexts(testsupport::ParseCsv(s)); }

std::string upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool parse_number(const std::string& s, long double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtold(s.c_str(), &end);
  return end && *end == '\0';
}

// mdbtools' type name for one of our columns, as mdb-schema writes it.
std::string schema_type(const jet::Column& c, jet::Format f) {
  switch (c.type) {
    case jet::ColumnType::Text: return "Text (" + std::to_string(c.text_length(f)) + ")";
    case jet::ColumnType::Numeric:
      return "Numeric (" + std::to_string(c.precision) + ", " + std::to_string(c.scale) + ")";
    case jet::ColumnType::Binary: return "Binary";  // mdb-schema gives no size
    default: return jet::type_name(c.type);
  }
}

// Parses mdb-schema's CREATE TABLE blocks: table -> [(column, type)].
std::map<std::string, std::vector<std::pair<std::string, std::string>>> parse_schema(const std::string& s) {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> out;
  std::string table;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t eol = s.find('\n', pos);
    if (eol == std::string::npos) eol = s.size();
    std::string line = s.substr(pos, eol - pos);
    pos = eol + 1;
    if (line.rfind("CREATE TABLE [", 0) == 0) {
      table = line.substr(14, line.rfind(']') - 14);
      out[table];
    } else if (!table.empty() && line.size() > 2 && line[0] == '\t' && line[1] == '[') {
      const size_t close = line.find(']');
      std::string name = line.substr(2, close - 2);
      std::string type = line.substr(close + 1);
      type.erase(0, type.find_first_not_of('\t'));
      while (!type.empty() && (type.back() == ',' || type.back() == ' ')) type.pop_back();
      if (size_t at = type.find(" NOT NULL"); at != std::string::npos) type.erase(at);
      // mdb-schema gives long values a nominal size
      for (const char* t : {"Memo/Hyperlink (255)", "OLE (255)"})
        if (type == t) type.erase(type.size() - 6);
      out[table].push_back({name, type});
    } else if (line.rfind(");", 0) == 0) {
      table.clear();
    }
  }
  return out;
}

struct Counts {
  int differences = 0;
  int unshowable_dates = 0;
  int unshowable_values = 0;
};

std::string hex_of(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Our text as mdbtools shows it: ends at a zero character, and each
// character outside the Basic Multilingual Plane (four bytes in UTF-8)
// becomes "??".
std::string as_mdbtools_shows_text(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size() && utf8[i] != '\0'; ++i) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xF8) == 0xF0) {
      out += "??";
      i += 3;
    } else {
      out += utf8[i];
    }
  }
  return out;
}

// The hexadecimal digits of a replication id's text, from either form.
std::string guid_digits(const std::string& text) {
  std::string out;
  for (char c : text)
    if (std::isxdigit(static_cast<unsigned char>(c))) out += char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// mdbtools' "{...}" text of a replication id, in hexadecimal when so given.
std::string their_guid_text(const std::string& theirs) {
  if (theirs.size() % 2 != 0 || theirs.compare(0, 2, "7B") != 0) return theirs;
  std::string text;
  for (size_t i = 0; i + 1 < theirs.size(); i += 2) text += char(std::stoi(theirs.substr(i, 2), nullptr, 16));
  return text;
}

// What mdbtools shows of one of our values, when that is less than the value.
std::string as_mdbtools_shows(const jet::Column& c, const jet::Value& v) {
  switch (v.kind) {
    case jet::Value::Kind::Text: return as_mdbtools_shows_text(jet::format_value(v));
    case jet::Value::Kind::Binary:
      if (c.type == jet::ColumnType::Binary) {
        std::string b(v.bytes.begin(), v.bytes.end());
        return hex_of(b.substr(0, b.find('\0')));
      }
      return jet::format_value(v);
    default: return jet::format_value(v);
  }
}

bool valid_date(const std::string& s) {
  int y, mo, d, h, mi, se;
  return std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &se) == 6 && mo >= 1 &&
         mo <= 12 && d >= 1 && d <= 31 && h < 24 && mi < 60 && se < 60;
}

long long date_seconds(const std::string& s) {
  int y, mo, d, h, mi, se;
  std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &se);
  // days from civil, enough for comparing two dates
  y -= mo <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * unsigned(mo + (mo > 2 ? -3 : 9)) + 2) / 5 + unsigned(d) - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long long days = era * 146097 + doe;
  return days * 86400 + h * 3600 + mi * 60 + se;
}

// Compares one value; theirs is mdbtools' text, ours our value.
bool same_value(const jet::Column& c, const std::string& theirs, const jet::Value& v, Counts& counts) {
  const std::string ours = jet::format_value(v);
  if (v.is_null() || theirs.empty()) {
    if (v.is_null() == theirs.empty() || ours == theirs) return true;
    // a text or Binary value that starts with a zero shows as nothing
    if (!v.is_null() && as_mdbtools_shows(c, v) == theirs) {
      ++counts.unshowable_values;
      return true;
    }
    return false;
  }
  switch (v.kind) {
    case jet::Value::Kind::Guid: {
      if (upper(ours) == upper(theirs)) return true;
      const std::string text = their_guid_text(theirs);
      if (text.size() < 2 || text.front() != '{' || text.back() != '}') return false;
      if (guid_digits(text) != guid_digits(ours)) return false;
      ++counts.unshowable_values;
      return true;
    }
    case jet::Value::Kind::Text:
    case jet::Value::Kind::Binary:
      if (upper(ours) == upper(theirs)) return true;
      if (upper(as_mdbtools_shows(c, v)) == upper(theirs)) {
        ++counts.unshowable_values;
        return true;
      }
      return false;
    case jet::Value::Kind::DateTime:
      if (!valid_date(theirs)) {
        ++counts.unshowable_dates;
        return valid_date(ours);
      }
      return valid_date(ours) && std::llabs(date_seconds(ours) - date_seconds(theirs)) <= 1;
    default: {
      long double a, b;
      if (!parse_number(ours, a) || !parse_number(theirs, b)) return ours == theirs;
      if (a == b) return true;  // also equal infinities, whose difference is not a number
      const long double tol = c.type == jet::ColumnType::Single ? 1e-6L : 1e-12L;
      return std::fabs(a - b) <= tol * std::max<long double>(1, std::fabs(b));
    }
  }
}

int compare_main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: jet_compare FILE\n");
    return 2;
  }
  const std::string path = argv[1];
  bool ok;
  run({"mdb-tables", "--version"}, ok);
  if (!ok) {
    std::printf("SKIP: mdbtools (mdb-tables) is not installed\n");
    return 77;
  }
  jet::Database db = jet::Database::open(path);
  int failures = 0;

  // Table names: mdb-tables lists the user tables.
  std::set<std::string> theirs_tables, our_tables;
  {
    std::string out = run({"mdb-tables", "-1", path}, ok);
    for (const Row& r : parse_csv(out))
      if (!r.empty() && !r[0].empty()) theirs_tables.insert(r[0]);
    // mdb-tables lists the local tables that are not system objects,
    // hidden ones included.
    for (const jet::TableDef& t : db.table_defs())
      if (!t.linked() && (t.attributes & jet::attributes::system_object) == 0)
        our_tables.insert(jet::to_utf8(t.name));
  }
  if (theirs_tables != our_tables) {
    ++failures;
    std::printf("DIFF table names:");
    for (const auto& t : theirs_tables) std::printf(" mdbtools[%s]", t.c_str());
    for (const auto& t : our_tables) std::printf(" ours[%s]", t.c_str());
    std::printf("\n");
  }
  auto schema = parse_schema(run({"mdb-schema", path, "access"}, ok));

  for (const std::string& name : theirs_tables) {
    if (!our_tables.count(name)) continue;
    jet::Table table = db.table(jet::from_utf8(name));
    const auto& columns = table.columns();
    // Columns and types.
    const auto& their_cols = schema[name];
    if (their_cols.size() != columns.size()) {
      ++failures;
      std::printf("DIFF %s: %zu columns in mdb-schema, %zu ours\n", name.c_str(), their_cols.size(), columns.size());
    }
    for (size_t i = 0; i < std::min(their_cols.size(), columns.size()); ++i) {
      const std::string n = jet::to_utf8(columns[i].name), t = schema_type(columns[i], db.info().format);
      if (their_cols[i].first != n || their_cols[i].second != t) {
        ++failures;
        std::printf("DIFF %s column %zu: mdb-schema [%s] %s, ours [%s] %s\n", name.c_str(), i,
                    their_cols[i].first.c_str(), their_cols[i].second.c_str(), n.c_str(), t.c_str());
      }
    }
    // Rows.
    const char* date_format = "%Y-%m-%d %H:%M:%S";
    std::vector<Row> theirs = parse_csv(
        run({"mdb-export", "-b", "hex", "-D", date_format, "-T", date_format, path, name}, ok));
    if (!ok || theirs.empty()) {
      ++failures;
      std::printf("DIFF %s: mdb-export failed\n", name.c_str());
      continue;
    }
    Row header = theirs.front();
    theirs.erase(theirs.begin());
    std::vector<std::vector<jet::Value>> ours;
    jet::RowCursor rows = table.rows();
    while (rows.next()) ours.push_back(rows.values());

    Counts counts;
    auto compare_all = [&](bool report) {
      int diffs = 0;
      for (size_t r = 0; r < std::min(theirs.size(), ours.size()); ++r) {
        for (size_t c = 0; c < columns.size(); ++c) {
          const std::string t = c < theirs[r].size() ? theirs[r][c] : std::string();
          if (!same_value(columns[c], t, ours[r][c], counts)) {
            if (report && diffs < 10)
              std::printf("DIFF %s row %zu column %s: mdbtools [%s], ours [%s]\n", name.c_str(), r,
                          jet::to_utf8(columns[c].name).c_str(), t.substr(0, 60).c_str(),
                          jet::format_value(ours[r][c]).substr(0, 60).c_str());
            ++diffs;
          }
        }
      }
      return diffs;
    };
    bool header_ok = header.size() == columns.size();
    for (size_t c = 0; header_ok && c < columns.size(); ++c)
      header_ok = header[c] == jet::to_utf8(columns[c].name);
    if (!header_ok) {
      ++failures;
      std::printf("DIFF %s: header line differs\n", name.c_str());
    }
    if (theirs.size() != ours.size()) {
      ++failures;
      std::printf("DIFF %s: %zu rows from mdb-export, %zu ours\n", name.c_str(), theirs.size(), ours.size());
      continue;
    }
    const char* order = "same order";
    if (compare_all(false) != 0) {
      // Compare as sets: sort both by their text form.
      auto key_theirs = [&](const Row& r) {
        std::string k;
        for (const auto& f : r) k += f + '\x1f';
        return k;
      };
      std::vector<size_t> ti(theirs.size()), oi(ours.size());
      for (size_t i = 0; i < ti.size(); ++i) ti[i] = oi[i] = i;
      // Text forms as keys; fine for the tables whose order differs (moved rows).
      auto our_key = [&](size_t i) {
        std::string k;
        for (size_t c = 0; c < columns.size(); ++c) {
          std::string f = jet::format_value(ours[i][c]);
          if (columns[c].type == jet::ColumnType::Binary || columns[c].type == jet::ColumnType::Ole) f = upper(f);
          k += f + '\x1f';
        }
        return k;
      };
      std::sort(ti.begin(), ti.end(), [&](size_t a, size_t b) { return key_theirs(theirs[a]) < key_theirs(theirs[b]); });
      std::sort(oi.begin(), oi.end(), [&](size_t a, size_t b) { return our_key(a) < our_key(b); });
      std::vector<Row> t2;
      std::vector<std::vector<jet::Value>> o2;
      for (size_t i : ti) t2.push_back(theirs[i]);
      for (size_t i : oi) o2.push_back(ours[i]);
      theirs.swap(t2);
      ours.swap(o2);
      order = "other order (moved rows)";
    }
    counts = Counts();  // the first pass counted too
    counts.differences = compare_all(true);
    if (counts.differences) ++failures;
    std::printf("%s %s: %zu columns, %zu rows, %s, %d differences, %d dates and %d other values "
                "mdbtools cannot show\n",
                counts.differences ? "DIFF" : "SAME", name.c_str(), columns.size(), ours.size(), order,
                counts.differences, counts.unshowable_dates, counts.unshowable_values);
  }
  std::printf("%s: %s\n", path.c_str(), failures ? "readers differ" : "readers agree");
  return failures ? 1 : 0;
}

}  // namespace

// A file our reader refuses is a difference, reported on one line.
int main(int argc, char** argv) {
  try {
    return compare_main(argc, argv);
  } catch (const jet::Error& e) {
    std::printf("%s: our reader fails: %s\n", argc > 1 ? argv[1] : "", e.what());
    return 1;
  }
}
