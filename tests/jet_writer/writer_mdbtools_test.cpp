// Every file the writer makes, read back by an independent reader: the
// mdbtools programs mdb-tables, mdb-schema and mdb-export must agree on the
// table names, the columns and their types, the number of rows and every
// value, and mdb-export of MSysObjects on the catalog entries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "jet/writer.h"
#include "tests/support/mdbtools.h"
#include "writer_fixtures.h"

using namespace jet::write;
using namespace jet_fixtures;

namespace {

// ---------------------------------------------------------------- helpers

std::string temp_dir() {
  std::string pattern = ::testing::TempDir() + "/jet_writer_XXXXXX";
  // mkdtemp replaces the six X characters in place, so it needs a writable copy that ends in a
  // zero byte.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  return mkdtemp(buf.data()) ? std::string(buf.data()) : ::testing::TempDir();
}

using testsupport::CsvField;
using testsupport::Lines;
using testsupport::ParseCsv;

// Runs one of the mdbtools programs; its standard output.
std::string mdb(const std::vector<std::string>& args, bool* ok = nullptr) {
  bool ran = false;
  std::string out = testsupport::RunProgram(args, ran, true);
  // Callers that leave ok out notice a failed run only because its output does not match what they
  // expect.
  if (ok) *ok = ran;
  return out;
}

// Two upper-case digits a byte, as in 3C. compare_value compares OLE values with the hexadecimal
// text of mdb-export letter for letter, so the case matters.
std::string hex(const Bytes& b) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (uint8_t x : b) {
    s += digits[x >> 4];
    s += digits[x & 15];
  }
  return s;
}

// The reverse of hex: 7B41 gives {A. A lone last digit is dropped, and std::stoi throws when a
// pair holds no number.
std::string unhex(const std::string& h) {
  std::string s;
  for (size_t i = 0; i + 1 < h.size(); i += 2) s += char(std::stoi(h.substr(i, 2), nullptr, 16));
  return s;
}

// Calendar text of a stored date, "YYYY-MM-DD HH:MM:SS".
std::string date_text(double days) {
  // Takes days of 0 or more, which compare_value makes sure of. Below 0 the time counts away from
  // zero, so that -1.25 is 1899-12-29 06:00, and the floor used here would split such a value
  // differently.
  double whole = std::floor(days);
  // Times are written in whole seconds, which a fraction of a day rarely holds exactly, so
  // rounding brings the second back; cutting off could show 00:00:00 for 00:00:01.
  long secs = std::lround((days - whole) * 86400.0);
  long long z = (long long)whole - 25569 + 719468;  // days since 0000-03-01
  // From here the day number becomes a date in years that start on 1 March, so the leap day comes
  // last. An era is 400 years, or 146097 days; the - 146096 makes the division round down for days
  // before year 0.
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = unsigned(z - era * 146097);
  // Year within the era, 0 to 399: the three terms correct for leap days before the division by
  // 365.
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = (long long)yoe + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months counted from March, 0 to 11; the first five have 153 days together, and so do the next
  // five. Day 36526 gives doy 306 and mp 10, which becomes 1 January.
  unsigned mp = (5 * doy + 2) / 153;
  unsigned d = doy - (153 * mp + 2) / 5 + 1;
  unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the year that began the March before, so the calendar year is
  // one higher: in the same example 1999 becomes 2000.
  y += m <= 2;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02ld:%02ld:%02ld", y, m, d, secs / 3600,
                secs / 60 % 60, secs % 60);
  return buf;
}

std::string currency_text(int64_t scaled) {
  bool neg = scaled < 0;
  // Negated as unsigned, because -INT64_MIN does not fit in int64_t. The lowest value comes out as
  // -922337203685477.5808.
  uint64_t u = neg ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%llu.%04llu", neg ? "-" : "", (unsigned long long)(u / 10000),
                (unsigned long long)(u % 10000));
  return buf;
}

// The type as mdb-schema prints it, fixed additions included: yes/no columns show NOT NULL and
// long values (255), whatever size the Column gives.
std::string schema_type(const Column& c) {
  const std::string name = jet::type_name(c.type);
  switch (c.type) {
    case ColumnType::Boolean: return name + " NOT NULL";
    // Size 0 in a Column stands for the default of 255.
    case ColumnType::Text: return name + " (" + std::to_string(c.size ? c.size : 255) + ")";
    case ColumnType::Ole: case ColumnType::Memo: return name + " (255)";
    case ColumnType::Numeric: return "?";  // the writer refuses it
    default: return name;
  }
}

// mdbtools cannot show dates before 1899-12-30 or after the year 3000; those
// are compared only for being present.
bool mdbtools_shows_date(double days) { return days >= 0 && days < 401769.0; }

// mdbtools converts text as UCS-2, so a character outside the Basic
// Multilingual Plane (a surrogate pair in the file) comes out as "??".
std::string as_mdbtools_shows(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size(); ++i) {
    // A byte of the form 11110xxx starts a four-byte UTF-8 sequence, the length used beyond
    // U+FFFF. i += 3 and the loop's own step pass over all four bytes; shorter sequences are
    // copied unchanged.
    if ((uint8_t(utf8[i]) & 0xF8) == 0xF0) {
      out += "??";
      i += 3;
    } else {
      out += utf8[i];
    }
  }
  return out;
}

// Compares one field of mdb-export with the value written; an empty text
// means agreement, else what differs.
std::string compare_value(const Column& c, const Value& v, const CsvField& f) {
  // Null comes first, because std::get would throw on it below. In the CSV an unquoted empty field
  // is null, while a quoted one is an empty text.
  if (std::holds_alternative<Null>(v))
    return f.text.empty() && !f.quoted ? "" : "expected null, got \"" + f.text + "\"";
  // Text, memo and byte values may be empty without being null, so for them an empty field goes on
  // to the comparison below.
  if (f.text.empty() && !f.quoted && c.type != ColumnType::Text && c.type != ColumnType::Memo &&
      c.type != ColumnType::Binary && c.type != ColumnType::Ole)
    return "unexpected null";
  // Types whose export can be compared letter for letter set want and go on to the end; the others
  // return their own verdict.
  std::string want;
  switch (c.type) {
    case ColumnType::Boolean: want = std::get<bool>(v) ? "1" : "0"; break;
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::Long: want = std::to_string(std::get<int64_t>(v)); break;
    case ColumnType::Currency: {
      // Compared as a number with four decimal places.
      int64_t scaled = std::get<Currency>(v).scaled;
      std::string got = f.text;
      size_t dot = got.find('.');
      // Missing decimals are filled up with zeros: 12.5 gives whole 12 and frac 5, padded to 5000,
      // so the result is 12 * 10000 + 5000 = 125000.
      std::string frac = dot == std::string::npos ? "" : got.substr(dot + 1);
      std::string whole = dot == std::string::npos ? got : got.substr(0, dot);
      while (frac.size() < 4) frac += '0';
      if (frac.size() > 4) return "more than four decimals: " + got;
      errno = 0;
      long long w = std::strtoll(whole.c_str(), nullptr, 10);
      long long fr = std::strtoll(frac.c_str(), nullptr, 10);
      // The sign is taken from the text, because -0.5 has the whole part -0, which strtoll turns
      // into plain 0. INT64_MIN passes through without overflow: -922337203685477 * 10000 - 5808.
      bool neg = !whole.empty() && whole[0] == '-';
      long long got_scaled = neg ? w * 10000 - fr : w * 10000 + fr;
      return got_scaled == scaled ? "" : "expected " + currency_text(scaled) + ", got " + got;
    }
    case ColumnType::Single: {
      // Both sides are narrowed to float before comparing, since the row keeps a double such as
      // 1.0 / 3 that a Single cannot hold.
      float want_f = float(std::get<double>(v));
      float got_f = float(std::strtod(f.text.c_str(), nullptr));
      return got_f == want_f ? "" : "expected " + std::to_string(want_f) + ", got " + f.text;
    }
    case ColumnType::Double: {
      // The tolerance is relative: 3e-13 for a value of 300, and none at all for 0. Where long
      // double is wider than double, the largest double can be read back even if its printed text
      // was rounded up past the range of double.
      long double want_d = std::get<double>(v);
      long double got_d = std::strtold(f.text.c_str(), nullptr);
      long double tol = std::fabs(want_d) * 1e-15L;
      return std::fabs(got_d - want_d) <= tol ? "" : "expected " + std::to_string(double(want_d)) + ", got " + f.text;
    }
    case ColumnType::DateTime: {
      double days = std::get<DateTime>(v).days;
      // The limit 401769 is 3000-01-01, so dates within the year 3000 already count as not shown:
      // the 3000-12-31 row of all_types is checked for presence only.
      if (!mdbtools_shows_date(days)) return f.text.empty() ? "date missing" : "";
      want = date_text(days);
      break;
    }
    case ColumnType::Text:
    case ColumnType::Memo: want = as_mdbtools_shows(std::get<std::string>(v)); break;
    case ColumnType::Binary: {
      // mdbtools ends a Binary column's value at its first zero byte.
      const Bytes& b = std::get<Bytes>(v);
      // The expected value is cut in the same way: 05 00 07 is expected as 05, and a value that
      // starts with zero as nothing.
      want = hex(Bytes(b.begin(), std::find(b.begin(), b.end(), 0)));
      if (want.empty()) return f.text.empty() ? "" : "expected nothing, got " + f.text;
      break;
    }
    case ColumnType::Ole: want = hex(std::get<Bytes>(v)); break;
    case ColumnType::Guid: {
      // mdbtools writes the id as text "{...}" in the usual byte order, and
      // its binary mode then gives that text in hexadecimal.
      const Bytes& g = std::get<Bytes>(v);
      // The first three parts of the id are stored low byte first: 01 08 0F 16 is shown as
      // 160F0801. The last 8 bytes keep their order.
      Bytes ordered = {g[3], g[2], g[1], g[0], g[5], g[4], g[7], g[6]};
      ordered.insert(ordered.end(), g.begin() + 8, g.end());
      std::string text;
      // Braces and hyphens are dropped, so only the 32 digits count; their letters must be
      // upper-case, as hex gives them.
      for (char ch : unhex(f.text))
        if (ch != '{' && ch != '}' && ch != '-') text += ch;
      return text == hex(ordered) ? "" : "expected " + hex(ordered) + ", got " + text;
    }
    case ColumnType::Numeric: return "the writer writes no Numeric columns";
  }
  // The whole values are compared, but only 80 characters of each go into the message, as a memo
  // can be tens of thousands long.
  return f.text == want ? "" : "expected \"" + want.substr(0, 80) + "\", got \"" + f.text.substr(0, 80) + "\"";
}

// ---------------------------------------------------------------- checks

// Checks one written file against what went into it.
void expect_mdbtools_agree(const std::string& file, const Fixture& fx, const std::string& label) {
  // Works in four steps: the table names, then for each table its columns and its rows, and last
  // the catalog. fx points into the writer that made the file, so that writer must still exist. An
  // ASSERT that fails leaves the function and skips the later steps.
  SCOPED_TRACE(label);
  // User tables, and with -S the system tables Access creates as well.
  std::set<std::string> want_user, want_all = {"MSysObjects", "MSysACEs", "MSysQueries",
                                               "MSysRelationships", "MSysAccessObjects"};
  for (auto* t : fx.tables) want_user.insert(t->name());
  want_all.insert(want_user.begin(), want_user.end());
  // Collects the names in a set, so the order in which mdb-tables prints them does not count.
  auto listed = [&](const std::vector<std::string>& opts) {
    std::set<std::string> s;
    std::vector<std::string> args = {"mdb-tables"};
    args.insert(args.end(), opts.begin(), opts.end());
    args.push_back(file);
    for (auto& l : Lines(mdb(args)))
      if (!l.empty()) s.insert(l);
    return s;
  };
  EXPECT_EQ(listed({"-1"}), want_user) << "mdb-tables -1";
  EXPECT_EQ(listed({"-1", "-S"}), want_all) << "mdb-tables -1 -S";

  for (const TableWriter* t : fx.tables) {
    SCOPED_TRACE("table " + t->name());
    // Columns and types.
    std::vector<std::pair<std::string, std::string>> got_cols;
    // Only lines that start with a tab and a bracket describe columns. The name ends at the first
    // closing bracket and the type starts after the tabs that follow, so the line for [Au_ID]
    // gives Au_ID and Long Integer.
    for (auto& l : Lines(mdb({"mdb-schema", "-T", t->name(), file}))) {
      if (l.size() < 2 || l[0] != '\t' || l[1] != '[') continue;
      size_t close = l.find(']');
      std::string type = l.substr(l.find_first_not_of('\t', close + 1));
      // The blank goes first because it stands after the comma; each is removed only if present.
      if (!type.empty() && type.back() == ' ') type.pop_back();
      if (!type.empty() && type.back() == ',') type.pop_back();
      got_cols.push_back({l.substr(2, close - 2), type});
    }
    std::vector<std::pair<std::string, std::string>> want_cols;
    for (const auto& c : t->columns()) want_cols.push_back({c.name, schema_type(c)});
    EXPECT_EQ(got_cols, want_cols) << "mdb-schema";

    // Rows and values.
    bool exported = false;
    // The date format has to match date_text, and -b hex the text made by hex; a change to one
    // needs a change to the other.
    auto csv = ParseCsv(mdb({"mdb-export", "-T", "%Y-%m-%d %H:%M:%S", "-b", "hex", file, t->name()}, &exported));
    ASSERT_TRUE(exported) << "mdb-export failed";
    ASSERT_FALSE(csv.empty());
    std::vector<std::string> header;
    for (auto& f : csv[0]) header.push_back(f.text);
    std::vector<std::string> want_header;
    for (const auto& c : t->columns()) want_header.push_back(c.name);
    EXPECT_EQ(header, want_header);
    // csv[0] is the header, so row r of the table is csv[r + 1]. The count must be right before
    // the loop, which indexes csv without checking.
    ASSERT_EQ(csv.size() - 1, t->row_count()) << "row count";
    // At most 20 differences per table are reported, so one broken column in thousands of rows
    // does not flood the log.
    int reported = 0;
    for (size_t r = 0; r < t->row_count(); ++r) {
      const auto& got = csv[r + 1];
      ASSERT_EQ(got.size(), t->columns().size()) << "fields in row " << r + 1;
      for (size_t c = 0; c < got.size(); ++c) {
        // rows() holds what the writer settled on, not what the caller passed: an Id given as Null
        // is already the number assigned.
        std::string diff = compare_value(t->columns()[c], t->rows()[r][c], got[c]);
        if (!diff.empty() && reported++ < 20)
          ADD_FAILURE() << "row " << r + 1 << ", column " << t->columns()[c].name << ": " << diff;
      }
    }
  }

  // The catalog: every entry with its type, flags and link columns.
  auto cat = ParseCsv(mdb({"mdb-export", file, "MSysObjects"}));
  ASSERT_FALSE(cat.empty());
  // Columns are found by their header name, so their order in MSysObjects does not matter.
  std::map<std::string, size_t> col;
  for (size_t i = 0; i < cat[0].size(); ++i) col[cat[0][i].text] = i;
  for (const auto& e : fx.catalog) {
    const std::vector<CsvField>* row = nullptr;
    for (size_t r = 1; r < cat.size(); ++r)
      if (cat[r][col["Name"]].text == e.name) row = &cat[r];
    ASSERT_NE(row, nullptr) << "no catalog entry " << e.name;
    EXPECT_EQ((*row)[col["Type"]].text, std::to_string(e.type)) << e.name;
    // Flags are expected as a signed 32-bit number, so a flag word with the top bit set is
    // compared as a negative one.
    EXPECT_EQ((*row)[col["Flags"]].text, std::to_string(int32_t(e.flags))) << e.name;
    // Each listed entry has the same parent, 251658241 in decimal.
    EXPECT_EQ((*row)[col["ParentId"]].text, std::to_string(0x0F000001)) << e.name;
    EXPECT_EQ((*row)[col["Database"]].text, e.database) << e.name;
    EXPECT_EQ((*row)[col["Connect"]].text, e.connect) << e.name;
    EXPECT_EQ((*row)[col["ForeignName"]].text, e.foreign_name) << e.name;
  }
  // System tables are marked as system objects, and ids are unique.
  std::set<std::string> ids;
  for (size_t r = 1; r < cat.size(); ++r) {
    const std::string& name = cat[r][col["Name"]].text;
    EXPECT_TRUE(ids.insert(cat[r][col["Id"]].text).second) << "duplicate id of " << name;
    // rfind from position 0 tests only the start of the name. MSys entries of a type other than 1
    // are passed over.
    if (name.rfind("MSys", 0) == 0 && cat[r][col["Type"]].text == "1") {
      long flags = std::stol(cat[r][col["Flags"]].text);
      // The text is signed, so the top bit arrives as a negative long, and the mask, -2147483646,
      // is extended in the same way. Either of the two bits, the top one or the one of value 2, is
      // enough to pass.
      EXPECT_NE(flags & long(0x80000002u - 0x100000000LL), 0) << name << " is not marked as system";
    }
  }
}

// Each test writes its files under dir_, which is removed afterwards. Without mdb-export the test
// is skipped before dir_ is set.
class JetWriterMdbtools : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveProgram("mdb-export"))
      GTEST_SKIP() << "mdbtools (mdb-export) is not installed; nothing to compare with";
    dir_ = temp_dir();
  }
  void TearDown() override {
    std::error_code ignored;
    // TearDown also runs after a skip, when dir_ is still empty. The error_code overload keeps a
    // failed removal from throwing.
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  std::string dir_;
};

}  // namespace

TEST_F(JetWriterMdbtools, EveryFixtureReadsBackTheSame) {
  for (const auto& c : fixture_cases()) {
    // A fresh writer for each case, declared before fx and alive until the check ends, because fx
    // holds pointers into it.
    DatabaseWriter db;
    Fixture fx = c.make(db);
    const std::string file = dir_ + "/" + c.name + ".mdb";
    db.write_file(file);
    expect_mdbtools_agree(file, fx, c.name);
  }
}

TEST_F(JetWriterMdbtools, ManyRowsSpanSeveralDataPages) {
  DatabaseWriter db;
  Fixture fx = many_rows(db);
  Bytes file = db.build();
  // Data pages counted by the table definition that owns them.
  std::map<uint32_t, size_t> pages_of;
  // Pages 0 to 2 are the header, the global usage map and the catalog's definition, so counting
  // starts at 3.
  for (size_t p = 3; p < file.size() / 4096; ++p) {
    const uint8_t* page = &file[p * 4096];
    // Type 1 marks a data page. Pages of long values carry the same type but have LVAL where the
    // owner's page number would be, and are left out.
    if (page[0] != 0x01 || std::memcmp(page + 4, "LVAL", 4) == 0) continue;
    // The owner is the page number of a table definition, stored low byte first. The last byte is
    // widened before the shift, as 128 or more shifted by 24 would not fit in int.
    ++pages_of[page[4] | page[5] << 8 | page[6] << 16 | uint32_t(page[7]) << 24];
  }
  size_t count = 0;
  // Owner 2 is the catalog. The largest count among the others is taken, so the test need not know
  // on which page ManyRows is defined.
  for (auto& [owner, n] : pages_of)
    if (owner > 2) count = std::max(count, n);
  EXPECT_GE(count, 10u) << "4000 rows should fill many data pages";
}

TEST_F(JetWriterMdbtools, AdodemoHoldsAuthors) {
  const std::string file = dir_ + "/ADODEMO.MDB", again = dir_ + "/again.mdb";
  bool made = false;
  mdb({MKADODEMO_PATH, file}, &made);
  ASSERT_TRUE(made) << "mkadodemo failed";
  mdb({MKADODEMO_PATH, again}, &made);
  std::ifstream a(file, std::ios::binary), b(again, std::ios::binary);
  // The extra parentheses keep this from being read as a function declaration, and {} is the
  // end-of-stream iterator.
  std::string bytes_a((std::istreambuf_iterator<char>(a)), {}), bytes_b((std::istreambuf_iterator<char>(b)), {});
  EXPECT_EQ(bytes_a, bytes_b) << "ADODEMO.MDB must be the same bytes on every build";

  // Comparing the whole output also shows that Authors is the only user table listed.
  EXPECT_EQ(mdb({"mdb-tables", "-1", file}), "Authors\n");
  std::string schema = mdb({"mdb-schema", "-T", "Authors", file});
  EXPECT_NE(schema.find("[Au_ID]\t\t\tLong Integer"), std::string::npos) << schema;
  EXPECT_NE(schema.find("[Author]\t\t\tText (50)"), std::string::npos) << schema;
  EXPECT_NE(schema.find("[Year Born]\t\t\tInteger"), std::string::npos) << schema;
  auto csv = ParseCsv(mdb({"mdb-export", file, "Authors"}));
  // The header counts as one record, so this asks for at least 24 authors.
  ASSERT_GE(csv.size(), 25u) << "a few dozen authors";
  EXPECT_EQ(csv[0][0].text + "," + csv[0][1].text + "," + csv[0][2].text, "Au_ID,Author,Year Born");
  int nulls = 0;
  std::set<std::string> names;
  for (size_t r = 1; r < csv.size(); ++r) {
    EXPECT_EQ(csv[r][0].text, std::to_string(r)) << "auto-numbers count from 1";
    // size() counts UTF-8 bytes, so this is at least as strict as a limit of 50 characters.
    EXPECT_TRUE(csv[r][1].quoted && !csv[r][1].text.empty() && csv[r][1].text.size() <= 50);
    names.insert(csv[r][1].text);
    if (csv[r][2].text.empty()) {
      ++nulls;
    } else {
      int year = std::stoi(csv[r][2].text);
      EXPECT_TRUE(year > 1850 && year < 2010) << csv[r][2].text;
    }
  }
  EXPECT_EQ(names.size(), csv.size() - 1) << "names are distinct";
  EXPECT_GT(nulls, 0) << "some years are unknown";
  // Integer division: with 24 authors, at most 11 may lack a year.
  EXPECT_LT(nulls, int(csv.size() - 1) / 2);
}
