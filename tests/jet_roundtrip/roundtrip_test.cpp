// Every kind of file the writer makes, read back by our own reader: table
// names and their DAO attributes, catalog entries, columns with their types,
// sizes and flags, row counts and every value exactly as it was given to the
// writer, bit for bit, including the values mdbtools cannot show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "edge_values.h"
#include "jet/jet.h"
#include "jet/writer.h"

namespace jet_fixtures {
// Test names and messages show a case by its name.
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }
}  // namespace jet_fixtures

namespace {

namespace w = jet::write;
using jet_fixtures::Fixture;
using jet_fixtures::FixtureCase;

// ---------------------------------------------------------------- helpers

// UTF-8 to UTF-16, kept apart from both the reader's and the writer's
// conversions so that neither checks itself. The input is valid UTF-8.
std::u16string utf16(const std::string& s) {
  // Each pass reads one whole code point and moves i past it, so i must stay on a lead byte. That
  // holds only for valid input: a stray continuation byte would be taken for a two-byte lead, and
  // a sequence cut short would be read past its end.
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    const uint8_t b = uint8_t(s[i]);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (uint8_t(s[i + size_t(k)]) & 0x3F);
    i += size_t(n);
    // Code points past U+FFFF become a surrogate pair. U+1F600 less 0x10000 is 0xF600: its upper
    // bits, 0x3D, give D83D and its low ten bits, 0x200, give DE00.
    if (cp >= 0x10000) {
      out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
      out += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += char16_t(cp);
    }
  }
  return out;
}

// Code units in hexadecimal, for messages about texts that differ.
std::string units(const std::u16string& s, size_t limit = 24) {
  std::string out;
  char buf[8];
  for (size_t i = 0; i < s.size() && i < limit; ++i) {
    // A separator, four digits and the terminator take six of the eight bytes, as a code unit is
    // never above FFFF.
    std::snprintf(buf, sizeof buf, "%s%04X", i ? " " : "", unsigned(s[i]));
    out += buf;
  }
  // The full length is added only when the text was cut, so that two texts alike in their first 24
  // units can still be told apart by length.
  if (s.size() > limit) out += " ... (" + std::to_string(s.size()) + " units)";
  return out;
}

std::string hex(const std::vector<uint8_t>& b, size_t limit = 32) {
  std::string out;
  char buf[4];
  for (size_t i = 0; i < b.size() && i < limit; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", b[i]);
    out += buf;
  }
  if (b.size() > limit) out += "... (" + std::to_string(b.size()) + " bytes)";
  return out;
}

// Values are compared by their bits because == is too loose here: it takes -0.0 and 0.0 for equal,
// so a lost sign would go unnoticed. It would also call a NaN different from itself. The memcpy
// reads the representation without breaking aliasing rules.
uint64_t bits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  return u;
}
// The overload for singles compares four bytes. The caller must pass a float, since a double
// argument picks the other overload and looks at eight.
uint32_t bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

std::string real(double d) {
  char buf[64];
  // Seventeen significant digits are enough to identify any finite double. The bits are those of
  // the double passed in, so a single appears in its widened form rather than as its four stored
  // bytes.
  std::snprintf(buf, sizeof buf, "%.17g (bits %016llX)", d, (unsigned long long)bits(d));
  return buf;
}

// ASCII case folding, enough to order the fixtures' names, which differ
// first in ASCII letters.
std::u16string folded(std::u16string s) {
  for (auto& c : s)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return s;
}

// The size the reader reports for a column as the writer was given it.
uint16_t stored_size(const w::Column& c) {
  // Feeds the size check in ColumnsWithTypesSizesAndFlags. Sizes are in bytes, and memo and OLE
  // columns are expected to report 0.
  switch (c.type) {
    case w::ColumnType::Boolean: case w::ColumnType::Byte: return 1;
    case w::ColumnType::Integer: return 2;
    case w::ColumnType::Long: case w::ColumnType::Single: return 4;
    case w::ColumnType::Currency: case w::ColumnType::Double: case w::ColumnType::DateTime: return 8;
    case w::ColumnType::Guid: return 16;
    // The writer counts a text column in characters, the reader in bytes at two per character: 19
    // becomes 38. A size of 0 stands for the default of 255, which becomes 510.
    case w::ColumnType::Text: return uint16_t(2 * (c.size ? c.size : 255));
    case w::ColumnType::Binary: return uint16_t(c.size ? c.size : 255);
    case w::ColumnType::Memo: case w::ColumnType::Ole: return 0;
    case w::ColumnType::Numeric: break;  // the writer refuses it
  }
  return 0;
}

// Booleans count as fixed here, although the writer keeps no bytes for them in the fixed area of a
// row.
bool fixed_type(w::ColumnType t) {
  return t != w::ColumnType::Text && t != w::ColumnType::Binary && t != w::ColumnType::Memo &&
         t != w::ColumnType::Ole;
}

// Compares one value read with the value given; an empty text means they
// are the same, else what differs. The given value is as the writer kept
// it, with auto-numbers filled in and amounts turned into currency.
std::string compare_value(const w::Column& c, const w::Value& given, const jet::Value& got) {
  using Kind = jet::Value::Kind;
  auto kind_is = [&](Kind k) { return got.kind == k; };
  // A null must come back as null, whatever the column type. Booleans skip this rule because their
  // columns are not nullable; for them a null read back is an error, caught by the next check.
  if (c.type != w::ColumnType::Boolean && std::holds_alternative<w::Null>(given))
    return got.is_null() ? "" : "expected null, got \"" + jet::format_value(got) + "\"";
  if (got.is_null()) return "unexpected null";
  switch (c.type) {
    case w::ColumnType::Boolean: {
      const bool want = std::get<bool>(given);
      if (!kind_is(Kind::Boolean)) return "not a boolean";
      return got.integer == (want ? 1 : 0) ? "" : std::string("expected ") + (want ? "true" : "false");
    }
    case w::ColumnType::Byte:
    case w::ColumnType::Integer:
    case w::ColumnType::Long: {
      // The comparison is made in 64 bits, so sign and width both count: a byte of 254 must come
      // back as 254, not as -2.
      const int64_t want = std::get<int64_t>(given);
      if (!kind_is(Kind::Integer)) return "not an integer";
      return got.integer == want ? "" : "expected " + std::to_string(want) + ", got " + std::to_string(got.integer);
    }
    case w::ColumnType::Currency: {
      // Amounts are compared as whole ten-thousandths, with no floating point involved:
      // Currency{9999} is 0.9999, and a difference of a single step is still seen.
      const int64_t want = std::get<w::Currency>(given).scaled;
      if (!kind_is(Kind::Currency)) return "not currency";
      return got.integer == want ? "" : "expected " + std::to_string(want) + "/10000, got " + std::to_string(got.integer);
    }
    case w::ColumnType::Single: {
      // The given value is a double, but the column keeps a single, so it is narrowed first.
      // Comparing as doubles would fail for a value such as 0.1, which changes when it is rounded
      // to single precision.
      const float want = float(std::get<double>(given));
      if (!kind_is(Kind::Single)) return "not a single";
      return bits(float(got.real)) == bits(want) ? "" : "expected " + real(want) + ", got " + real(got.real);
    }
    case w::ColumnType::Double:
    case w::ColumnType::DateTime: {
      // Dates are compared as raw day counts rather than as calendar text, so a fraction just
      // short of midnight or a negative zero has to survive exactly.
      const double want = c.type == w::ColumnType::Double ? std::get<double>(given) : std::get<w::DateTime>(given).days;
      if (!kind_is(c.type == w::ColumnType::Double ? Kind::Double : Kind::DateTime)) return "wrong kind of value";
      return bits(got.real) == bits(want) ? "" : "expected " + real(want) + ", got " + real(got.real);
    }
    case w::ColumnType::Text:
    case w::ColumnType::Memo: {
      // Code units are compared one by one, zero characters included, because both sides carry
      // their length: "a\0b" must come back as three units.
      const std::u16string want = utf16(std::get<std::string>(given));
      if (!kind_is(Kind::Text)) return "not text";
      return got.text == want ? "" : "expected [" + units(want) + "], got [" + units(got.text) + "]";
    }
    case w::ColumnType::Binary:
    case w::ColumnType::Ole:
    case w::ColumnType::Guid: {
      const w::Bytes& want = std::get<w::Bytes>(given);
      if (!kind_is(c.type == w::ColumnType::Guid ? Kind::Guid : Kind::Binary)) return "wrong kind of value";
      return got.bytes == want ? "" : "expected " + hex(want) + ", got " + hex(got.bytes);
    }
    case w::ColumnType::Numeric: break;  // the writer refuses it
  }
  // Reached for a numeric column or an unknown type. The text is not empty, so the caller reports
  // a failure instead of passing a value nobody compared.
  return "unknown column type";
}

// A new folder of this test's own under the temporary folder.
std::string temp_dir() {
  namespace fs = std::filesystem;
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path dir = fs::path(::testing::TempDir()) / ("jet_roundtrip_" + std::to_string(random()));
    std::error_code ec;
    // create_directory returns true only if this call made the folder, so a name already taken
    // leads to another attempt and test processes running side by side do not share one. After 100
    // failures the result is empty, which SetUp checks.
    if (fs::create_directory(dir, ec)) return dir.string();
  }
  return {};
}

// One fixture written to a file of its own and opened with our reader.
class ReadBack : public ::testing::TestWithParam<FixtureCase> {
 protected:
  // The steps depend on each other: the fixture fills writer_, write_file puts it on disk, and
  // only then can the reader open it. If an assertion fails here, GoogleTest skips the test body
  // but still runs TearDown, which therefore copes with an empty dir_ and a null db_.
  void SetUp() override {
    dir_ = temp_dir();
    ASSERT_FALSE(dir_.empty()) << "cannot make a temporary folder";
    path_ = dir_ + "/" + GetParam().name + ".mdb";
    fx_ = GetParam().make(writer_);
    writer_.write_file(path_);
    db_ = std::make_unique<jet::Database>(jet::Database::open(path_));
  }
  void TearDown() override {
    db_.reset();  // closes the file, which Windows will not delete while open
    // The error code overload keeps a failed deletion from throwing, so leftover files do not turn
    // a passed test into a failed one.
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  const jet::Database& db() const { return *db_; }

  // Must live as long as fx_, whose table pointers lead into this writer. The tests use them after
  // the file is written, as the record of what was given.
  w::DatabaseWriter writer_;
  Fixture fx_;
  std::string dir_, path_;
  // Held by pointer so that SetUp can open the database late and TearDown can close it before the
  // members are destroyed.
  std::unique_ptr<jet::Database> db_;
};

// GoogleTest needs these names to be unique and made of letters, digits or underscores. The same
// name becomes the file name in SetUp.
std::string case_name(const ::testing::TestParamInfo<FixtureCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(EveryWrittenFile, ReadBack, ::testing::ValuesIn(jet_fixtures::roundtrip_cases()),
                         case_name);

// ---------------------------------------------------------------- tests

TEST_P(ReadBack, HeaderSaysJet4) {
  const jet::DatabaseInfo& info = db().info();
  EXPECT_EQ(info.format, jet::Format::Jet4);
  EXPECT_EQ(info.page_size, 4096u);
  EXPECT_EQ(info.code_page, 1252);
  EXPECT_EQ(info.sort_order, 1033);
}

// Builds the expected name-to-attributes map from the fixture and the reader's map from the file,
// then compares them both ways. Attributes must match exactly, so an extra bit fails as well as a
// missing one.
TEST_P(ReadBack, TableDefinitionsWithTheirAttributes) {
  // What the writer made: the system tables, the user tables, the links.
  std::map<std::u16string, uint32_t> want = {
      {u"MSysObjects", jet::attributes::system_object}, {u"MSysACEs", jet::attributes::system_object},
      {u"MSysQueries", jet::attributes::system_object}, {u"MSysRelationships", jet::attributes::system_object},
      {u"MSysAccessObjects", jet::attributes::system_object}};
  for (const w::TableWriter* t : fx_.tables)
    want[utf16(t->name())] = (t->catalog_flags() & w::flags::hidden) ? jet::attributes::hidden_object : 0;
  // Only the two linked types add a name here. Entries for local tables fall through, as those
  // tables were entered by the loop above.
  for (const auto& e : fx_.catalog) {
    uint32_t a = (e.flags & w::flags::hidden) ? jet::attributes::hidden_object : 0;
    if (e.type == jet::object_type::linked_table) want[utf16(e.name)] = a | jet::attributes::attached_table;
    if (e.type == jet::object_type::odbc_linked_table) want[utf16(e.name)] = a | jet::attributes::attached_odbc;
  }
  std::map<std::u16string, uint32_t> got;
  std::vector<std::u16string> order;
  for (const jet::TableDef& d : db().table_defs()) {
    // A repeated name is noticed only here: the map keeps the first entry, so the size comparison
    // below would not reveal it.
    EXPECT_TRUE(got.emplace(d.name, d.attributes).second) << "listed twice: " << jet::to_utf8(d.name);
    order.push_back(folded(d.name));
    EXPECT_EQ(d.linked(), d.definition_page == 0) << jet::to_utf8(d.name);
  }
  // This count catches tables that should not be listed, while the loop after it finds missing
  // ones and wrong attributes.
  EXPECT_EQ(got.size(), want.size());
  for (const auto& [name, attrs] : want) {
    auto it = got.find(name);
    if (it == got.end()) {
      ADD_FAILURE() << "table " << jet::to_utf8(name) << " is not listed";
      continue;
    }
    EXPECT_EQ(it->second, attrs) << "attributes of " << jet::to_utf8(name);
  }
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << "table definitions are not in name order";
}

TEST_P(ReadBack, CatalogEntriesAsWritten) {
  auto find = [&](const std::string& name) -> const jet::CatalogEntry* {
    for (const jet::CatalogEntry& e : db().catalog())
      if (e.name == utf16(name)) return &e;
    return nullptr;
  };
  for (const auto& e : fx_.catalog) {
    const jet::CatalogEntry* got = find(e.name);
    // This has to be an ASSERT, since the lines below dereference the pointer and find returns
    // null for an unknown name.
    ASSERT_NE(got, nullptr) << "no catalog entry " << e.name;
    EXPECT_EQ(got->type, e.type) << e.name;
    EXPECT_EQ(got->flags, e.flags) << e.name;
    EXPECT_EQ(got->parent_id, 0x0F000001) << e.name;
  }
  for (const w::TableWriter* t : fx_.tables) {
    const jet::CatalogEntry* got = find(t->name());
    ASSERT_NE(got, nullptr) << "no catalog entry " << t->name();
    EXPECT_EQ(got->type, jet::object_type::local_table) << t->name();
    EXPECT_EQ(got->flags, t->catalog_flags()) << t->name();
    // The low 24 bits of a table's catalog id are the page of its definition: an id of 0x0100002A
    // would mean page 0x2A.
    EXPECT_EQ(db().table(utf16(t->name())).def().definition_page, uint32_t(got->id) & 0xFFFFFF) << t->name();
  }
  // The link columns, read from the catalog table as from any table.
  jet::Table objects = db().table(u"MSysObjects");
  // Columns are looked up by name, so their order in the catalog table does not matter. The
  // assertion below is needed because col[] would add a missing name with index 0 and quietly read
  // the first column.
  std::map<std::u16string, size_t> col;
  for (size_t i = 0; i < objects.columns().size(); ++i) col[objects.columns()[i].name] = i;
  for (const char16_t* c : {u"Name", u"Database", u"Connect", u"ForeignName"})
    ASSERT_TRUE(col.count(c)) << "MSysObjects lacks a column " << jet::to_utf8(c);
  std::map<std::u16string, std::vector<jet::Value>> rows;
  jet::RowCursor cursor = objects.rows();
  while (cursor.next()) rows[cursor.value(col[u"Name"]).text] = cursor.values();
  for (const auto& e : fx_.catalog) {
    const auto& row = rows[utf16(e.name)];
    // Looking up an unknown name in the map creates an empty row, so emptiness is the sign that
    // the name was never read.
    ASSERT_FALSE(row.empty()) << "no MSysObjects row " << e.name;
    const struct {
      const char16_t* column;
      const std::string& want;
    } links[] = {{u"Database", e.database}, {u"Connect", e.connect}, {u"ForeignName", e.foreign_name}};
    for (const auto& l : links) {
      const jet::Value& v = row[col[l.column]];
      // An empty string in the fixture means the link column was left unset, which must be read as
      // null.
      if (l.want.empty())
        EXPECT_TRUE(v.is_null()) << e.name << ", " << jet::to_utf8(l.column) << ": " << jet::format_value(v);
      else
        EXPECT_EQ(jet::to_utf8(v.text), l.want) << e.name << ", " << jet::to_utf8(l.column);
    }
  }
  // A linked table has no rows here to read.
  for (const auto& e : fx_.catalog) {
    if (e.type == jet::object_type::local_table) continue;
    // Opening must fail with exactly this kind of error. Success is reported by the line after the
    // call, and an exception of another type leaves the handler and fails the test.
    try {
      db().table(utf16(e.name));
      ADD_FAILURE() << "linked table " << e.name << " opened as a local table";
    } catch (const jet::Error& err) {
      EXPECT_EQ(err.kind(), jet::Error::Kind::Unsupported) << e.name << ": " << err.what();
    }
  }
}

TEST_P(ReadBack, ColumnsWithTypesSizesAndFlags) {
  for (const w::TableWriter* t : fx_.tables) {
    SCOPED_TRACE("table " + t->name());
    const jet::Table table = db().table(utf16(t->name()));
    const auto& got = table.columns();
    // Stops the test on a different count, because the loop indexes both lists with the same i.
    ASSERT_EQ(got.size(), t->columns().size());
    for (size_t i = 0; i < got.size(); ++i) {
      const w::Column& c = t->columns()[i];
      const jet::Column& g = got[i];
      const std::string where = "column " + std::to_string(i) + " " + c.name;
      EXPECT_EQ(g.name, utf16(c.name)) << where;
      // Reader and writer have separate enumerations, so the types are compared by their numeric
      // values.
      EXPECT_EQ(unsigned(g.type), unsigned(c.type)) << where << ": type " << jet::type_name(g.type);
      EXPECT_EQ(g.number, i) << where;
      EXPECT_EQ(g.size, stored_size(c)) << where;
      if (c.type == w::ColumnType::Text) {
        // Text length is in characters while g.size is in bytes: a column of 19 has a size of 38
        // and a length of 19.
        EXPECT_EQ(g.text_length(jet::Format::Jet4), c.size ? c.size : 255) << where;
      }
      EXPECT_EQ(g.fixed(), fixed_type(c.type)) << where;
      EXPECT_EQ(g.nullable(), c.type != w::ColumnType::Boolean) << where;
      EXPECT_EQ(g.autonumber(), c.auto_number) << where;
    }
  }
}

TEST_P(ReadBack, EveryRowAndValue) {
  for (const w::TableWriter* t : fx_.tables) {
    SCOPED_TRACE("table " + t->name());
    const jet::Table table = db().table(utf16(t->name()));
    // The count recorded in the definition and the number of rows the cursor delivers are checked
    // separately, as either can be wrong alone.
    EXPECT_EQ(table.recorded_row_count(), t->row_count()) << "row count in the definition";
    jet::RowCursor cursor = table.rows();
    size_t r = 0;
    int reported = 0;
    for (; cursor.next(); ++r) {
      // Surplus rows are still counted for the check after the loop but not compared, since the
      // writer has no row at that index.
      if (r >= t->row_count()) continue;
      const auto& given = t->rows()[r];
      ASSERT_EQ(cursor.values().size(), given.size()) << "values in row " << r + 1;
      for (size_t c = 0; c < given.size(); ++c) {
        const std::string diff = compare_value(t->columns()[c], given[c], cursor.value(c));
        // At most 20 differences are reported for each table, so one systematic error does not
        // flood the output. The count keeps running past that, with nothing more printed.
        if (!diff.empty() && reported++ < 20)
          ADD_FAILURE() << "row " << r + 1 << ", column " << t->columns()[c].name << ": " << diff;
      }
    }
    EXPECT_EQ(r, t->row_count()) << "rows read";
    // Restarted, the cursor gives the first row again.
    cursor.restart();
    // By now the cursor has run to its end, so this also proves that restart works from there. An
    // empty table must stay empty.
    if (t->row_count() > 0) {
      ASSERT_TRUE(cursor.next()) << "no row after restart";
      for (size_t c = 0; c < t->columns().size(); ++c)
        EXPECT_EQ(compare_value(t->columns()[c], t->rows()[0][c], cursor.value(c)), "")
            << "first row after restart, column " << t->columns()[c].name;
    } else {
      EXPECT_FALSE(cursor.next()) << "a row in an empty table after restart";
    }
  }
}

// The reader shows a date written from its calendar form as that form.
TEST(JetRoundtrip, DatesShowAsTheyWereWritten) {
  w::DatabaseWriter writer;
  w::TableWriter& t = writer.add_table("D", {{"When", w::ColumnType::DateTime}});
  for (const auto& d : jet_fixtures::civil_dates())
    t.add_row({w::DateTime::from_civil(d.year, d.month, d.day, d.hour, d.minute, d.second)});
  // The file is built and read in memory, with no folder needed. Rows are matched to dates by
  // position alone, so both loops must walk the same list in the same order.
  jet::Database db = jet::Database::from_bytes(writer.build());
  jet::RowCursor cursor = db.table(u"D").rows();
  for (const auto& d : jet_fixtures::civil_dates()) {
    ASSERT_TRUE(cursor.next()) << "row of " << d.text << " missing";
    EXPECT_EQ(jet::format_value(cursor.value(0)), d.text) << "date written as " << d.text;
  }
  EXPECT_FALSE(cursor.next());
}

// Every type of the engine's type table that the writer writes: a column of
// it and a value in it read back with the column's size and flags and the
// value as given. A type added to the table without a sample here fails,
// so that a new type is written and read before it is relied on.
TEST(JetRoundtrip, EveryTypeTheWriterWritesReadsBack) {
  const std::map<w::ColumnType, w::Value> samples = {
      {w::ColumnType::Boolean, true},
      {w::ColumnType::Byte, int64_t(200)},
      {w::ColumnType::Integer, int64_t(-12345)},
      {w::ColumnType::Long, int64_t(123456789)},
      {w::ColumnType::Currency, w::Currency{-98765432}},
      {w::ColumnType::Single, 1.5},
      {w::ColumnType::Double, 0.1},
      {w::ColumnType::DateTime, w::DateTime{36526.75}},
      {w::ColumnType::Binary, w::Bytes{1, 0, 255}},
      {w::ColumnType::Text, std::string(u8"héllo ĀB")},
      {w::ColumnType::Ole, w::Bytes(300, 0x5A)},
      {w::ColumnType::Memo, std::string(5000, 'm')},
      {w::ColumnType::Guid, w::Bytes(16, 0xAB)},
  };
  for (const jet::TypeFacts& f : jet::column_types) {
    if (f.written != jet::Written::Any) continue;
    SCOPED_TRACE(f.name);
    auto sample = samples.find(f.type);
    if (sample == samples.end()) {
      ADD_FAILURE() << "no sample value for type " << f.name;
      continue;
    }
    const w::Column column{"C", f.type};
    w::DatabaseWriter writer;
    writer.add_table("T", {column}).add_row({sample->second});
    jet::Database db = jet::Database::from_bytes(writer.build());
    const jet::Table table = db.table(u"T");
    ASSERT_EQ(table.columns().size(), 1u);
    const jet::Column& got = table.columns()[0];
    EXPECT_EQ(got.type, f.type);
    EXPECT_EQ(got.fixed(), fixed_type(f.type));
    EXPECT_EQ(got.size, stored_size(column));
    jet::RowCursor rows = table.rows();
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(compare_value(column, sample->second, rows.value(0)), "");
    EXPECT_FALSE(rows.next());
  }
}

}  // namespace

// Names the reader takes for one name are one name to the writer too: it
// refuses the second of them, and names the reader tells apart are both
// written and read back as two tables.
TEST(JetRoundtrip, ReaderAndWriterFoldNamesAlike) {
  struct Pair {
    const char* first;
    const char* second;
    bool same;
  };
  const Pair pairs[] = {
      {"Tab", "TAB", true},    {"été", "ÉTÉ", true},  {"łódź", "ŁÓDŹ", true}, {"Ĺĺ", "ĺĹ", true},
      {"αβ", "ΑΒ", true},      {"дом", "ДОМ", true},  {"ёж", "ЁЖ", true},     {"Ω", "ω", true},
      {"σ", "ς", false},       {"i", "İ", false},     {"ß", "ss", false},     {"x", "×", false},
      {"Ab", "Ab ", false},    {"ſ", "s", false},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(std::string(p.first) + " / " + p.second);
    // The branch below follows the reader's own answer rather than p.same, so the writer is tested
    // for agreement with the reader even if the expectation in the table is not met.
    const bool same = jet::name_equal(jet::from_utf8(p.first), jet::from_utf8(p.second));
    EXPECT_EQ(same, p.same);
    w::DatabaseWriter db;
    db.add_table(p.first, {{"A", w::ColumnType::Long}}).add_row({int64_t(1)});
    if (same) {
      // The refusal must come from add_table itself; an error raised only when the file is built
      // would not satisfy this.
      EXPECT_THROW(db.add_table(p.second, {{"A", w::ColumnType::Long}}), w::WriteError);
      continue;
    }
    db.add_table(p.second, {{"A", w::ColumnType::Long}}).add_row({int64_t(2)});
    jet::Database read = jet::Database::from_bytes(db.build());
    // The values 1 and 2 tell the tables apart. If a lookup confused the two names, both would
    // open but one would show the other's value.
    for (const auto& [name, value] : {std::pair{p.first, 1}, std::pair{p.second, 2}}) {
      jet::RowCursor rows = read.table(jet::from_utf8(name)).rows();
      ASSERT_TRUE(rows.next());
      EXPECT_EQ(rows.value(0).integer, value) << name;
    }
  }
}
