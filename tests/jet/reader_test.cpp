// Tests of the Access file reader against the real fixture files and
// against damaged copies of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "jet/jet.h"
#include "tests/support/file_bytes.h"

namespace {

using testsupport::ReadByteVector;
using testsupport::WriteBytes;

std::string fixtures;  // folder of the .mdb fixtures, from the command line

std::string fixture(const char* name) { return fixtures + "/" + name; }

// This is a macro because GTEST_SKIP returns from the function it stands in; inside a helper it
// would leave only the helper and the test would go on. Only nwind.mdb is probed, so the other
// fixtures are assumed to lie in the same folder. The do/while makes it a single statement that
// takes a semicolon.
#define NEED_FIXTURES()                                                      \
  do {                                                                       \
    if (fixtures.empty() || ReadByteVector(fixture("nwind.mdb")).empty())       \
      GTEST_SKIP() << "fixtures not found (../shared/fixtures/mdb)";         \
  } while (0)

std::string u8(const std::u16string& s) { return jet::to_utf8(s); }

// All rows of a table as text, one string per row, fields joined by '|'.
std::vector<std::string> dump(const jet::Table& t) {
  std::vector<std::string> rows;
  jet::RowCursor c = t.rows();
  while (c.next()) {
    std::string line;
    // The bar goes before each value but the first, so n values give n - 1 bars and an empty text
    // still keeps its place: "a", "" and "b" become "a||b".
    for (size_t i = 0; i < c.values().size(); ++i) line += (i ? "|" : "") + jet::format_value(c.value(i));
    rows.push_back(line);
  }
  return rows;
}

// Reads everything the reader offers; throws what the reader throws.
size_t read_everything(const jet::Database& db) {
  // Counts values, not rows: a table of 3 rows and 4 columns adds 12. Callers use the sum to see
  // that something was read, or ignore it and wait for an exception.
  size_t values = 0;
  for (const jet::TableDef& def : db.table_defs()) {
    // The rows of a linked table live in another database, so there is nothing to read for it
    // here.
    if (def.linked()) continue;
    jet::Table t = db.table(def);
    jet::RowCursor c = t.rows();
    while (c.next()) values += c.values().size();
  }
  return values;
}

TEST(Reader, DatabaseInfoOfEachFixture) {
  NEED_FIXTURES();
  struct Case { const char* file; jet::Format format; uint32_t page_size; uint16_t code_page; uint16_t sort; };
  const Case cases[] = {
      {"nwind.mdb", jet::Format::Jet3, 2048, 1252, 1033},
      {"testV1997.mdb", jet::Format::Jet3, 2048, 1252, 1033},
      {"DateTestDatabase.mdb", jet::Format::Jet4, 4096, 1252, 1033},
      {"test2V2003.mdb", jet::Format::Jet4, 4096, 1252, 1033},
      {"overflowTestV2000.mdb", jet::Format::Jet4, 4096, 1252, 1033},
      {"fixedNumericTestV2000.mdb", jet::Format::Jet4, 4096, 1252, 1033},
  };
  for (const Case& c : cases) {
    jet::Database db = jet::Database::open(fixture(c.file));
    EXPECT_EQ(db.info().format, c.format) << c.file;
    EXPECT_EQ(db.info().page_size, c.page_size) << c.file;
    EXPECT_EQ(db.info().code_page, c.code_page) << c.file;
    EXPECT_EQ(db.info().sort_order, c.sort) << c.file;
    // The division drops a partial last page, so page_count has to mean whole pages of the file,
    // the header page included.
    EXPECT_EQ(db.info().page_count, ReadByteVector(fixture(c.file)).size() / c.page_size) << c.file;
  }
}

TEST(Reader, TableDefinitionsInOrderWithAttributes) {
  NEED_FIXTURES();
  jet::Database db = jet::Database::open(fixture("nwind.mdb"));
  std::vector<std::string> names;
  // Attributes are joined in as decimal text, so the system table value 0x80000002 shows up below
  // as 2147483650.
  for (const auto& t : db.table_defs()) names.push_back(u8(t.name) + "=" + std::to_string(t.attributes));
  // by name without regard to case: MSysAccessObjects before MSysACEs
  const std::vector<std::string> expected_start = {
      "Categories=0", "Customers=0", "Employees=0", "MSysAccessObjects=2147483650", "MSysACEs=2147483650"};
  // Must be an ASSERT: the next line takes names.begin() + 5, which is out of range if fewer than
  // five tables were found.
  ASSERT_GE(names.size(), expected_start.size());
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5), expected_start);
  EXPECT_EQ(names.back(), "Umsätze=0");
  size_t plain = 0;
  // The comparison yields 0 or 1, so this counts the tables with no attribute bit set.
  for (const auto& t : db.table_defs()) plain += t.attributes == 0;
  EXPECT_EQ(plain, 9u);
  // the Access 2003 navigation tables are system and hidden
  jet::Database db2 = jet::Database::open(fixture("test2V2003.mdb"));
  // Without this flag the test would pass when the table is absent, since the check inside the
  // loop would not run at all.
  bool seen = false;
  for (const auto& t : db2.table_defs())
    if (t.name == u"MSysNavPaneGroups") { seen = true; EXPECT_EQ(t.attributes, 0x80000003u); }
  EXPECT_TRUE(seen);
}

TEST(Reader, AttributesFromCatalogTypeAndFlags) {
  struct Case { int32_t type; uint32_t flags; uint32_t attributes; const char* what; };
  // The bits combine by OR. Flag 0x80000000 or 0x2 gives 0x80000002, flag 0x8 gives 0x1, and the
  // link types 6 and 4 give 0x40000000 and 0x20000000. So flags 0x80000008 on type 1 give
  // 0x80000002 | 0x1 = 0x80000003.
  const Case cases[] = {
      {1, 0, 0, "plain local table"},
      {1, 0x80000000u, 0x80000002u, "system table (high bit)"},
      {1, 0x2, 0x80000002u, "system table (bit 2)"},
      {1, 0x8, 0x1, "hidden table"},
      {1, 0x80000008u, 0x80000003u, "hidden system table"},
      {6, 0, 0x40000000u, "table linked from another Jet file"},
      {4, 0, 0x20000000u, "ODBC-linked table"},
      {6, 0x8, 0x40000001u, "hidden linked table"},
  };
  for (const Case& c : cases) {
    jet::CatalogEntry e;
    e.type = c.type;
    e.flags = c.flags;
    EXPECT_EQ(jet::table_attributes(e), c.attributes) << c.what;
  }
}

TEST(Reader, ColumnsOfAJet3Table) {
  NEED_FIXTURES();
  jet::Database db = jet::Database::open(fixture("testV1997.mdb"));
  jet::Table t = db.table(u"table1");  // names without regard to case
  struct Case { const char* name; jet::ColumnType type; uint16_t size; bool fixed; };
  const Case cases[] = {
      {"A", jet::ColumnType::Text, 50, false},    {"B", jet::ColumnType::Text, 100, false},
      {"C", jet::ColumnType::Byte, 1, true},      {"D", jet::ColumnType::Integer, 2, true},
      {"E", jet::ColumnType::Long, 4, true},      {"F", jet::ColumnType::Double, 8, true},
      {"G", jet::ColumnType::DateTime, 8, true},  {"H", jet::ColumnType::Currency, 8, true},
      {"I", jet::ColumnType::Boolean, 1, true},
  };
  // Stops the test on a different column count, because the loop below indexes both lists by the
  // same i and a fixed index 8 follows it.
  ASSERT_EQ(t.columns().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const jet::Column& c = t.columns()[i];
    EXPECT_EQ(u8(c.name), cases[i].name) << i;
    EXPECT_EQ(c.type, cases[i].type) << cases[i].name;
    EXPECT_EQ(c.size, cases[i].size) << cases[i].name;
    EXPECT_EQ(c.fixed(), cases[i].fixed) << cases[i].name;
  }
  EXPECT_FALSE(t.columns()[8].nullable()) << "booleans are never null";
  // The Database is a temporary that is gone after this statement, while the table is used on the
  // next lines. A Table therefore has to stay usable without the Database object it came from;
  // other tests here rely on this too.
  jet::Table e = jet::Database::open(fixture("nwind.mdb")).table(u"Employees");
  EXPECT_TRUE(e.columns()[0].autonumber());
  EXPECT_FALSE(e.columns()[1].autonumber());
}

TEST(Reader, ValuesOfEveryKind) {
  NEED_FIXTURES();
  // The row is a zero-based position in cursor order, and expected is only the beginning of the
  // row's text, so long rows need not be written out in full.
  struct Case { const char* file; const char16_t* table; size_t row; const char* expected; };
  const Case cases[] = {
      // Jet 3: text, byte, integer, long, double, date, currency, boolean
      {"testV1997.mdb", u"Table1", 1, "abcdefg|hijklmnop|2|222|333333333|444.555|1974-09-21 00:00:00|3.5000|1"},
      {"testV1997.mdb", u"Table1", 0, "a|b|0|0|0|0|1981-12-12 00:00:00|0.0000|0"},
      // Jet 4: memo, exact numerics
      {"fixedNumericTestV2000.mdb", u"test", 0, "some data|1|0|0|4|-1|1"},
      // dates outside 1900..2100, a memo with a line break (compressed text)
      {"DateTestDatabase.mdb", u"DateTest", 1, "2|9999-01-01 00:00:00|9999-01-01 00:00:00|9999-01-01 00:00:00|Year 9999|Year 1999"},
      {"DateTestDatabase.mdb", u"DateTest", 3, "4|0632-01-01 00:00:00|0633-01-01 00:00:00|0634-01-01 00:00:00|Pre-1000 years|Pre-1000 years"},
      {"DateTestDatabase.mdb", u"DateTest", 5, "6|2021-12-02 00:00:00|2021-12-02 00:00:00|2021-12-02 00:00:00|New line\r\nin field|No new line"},
      // Jet 3 code page 1252 and a table name outside ASCII
      {"nwind.mdb", u"Umsätze", 0, "10330|LILAS|3|1994-11-16 00:00:00|1994-12-14 00:00:00|1994-11-28 00:00:00|1|12.7500|LILA-Supermercado|Carrera 52 con Ave. Bolívar #65-98 Llano Largo"},
      {"nwind.mdb", u"Shippers", 2, "3|Federal Shipping|(503) 555-9931"},
      // rows moved to other pages stay in their place
      {"overflowTestV2000.mdb", u"Table1", 2, "|row3col3||||||row3col9|"},
      {"overflowTestV2000.mdb", u"Table1", 4, "|row5col2|||||||"},
  };
  for (const Case& c : cases) {
    jet::Database db = jet::Database::open(fixture(c.file));
    auto rows = dump(db.table(c.table));
    ASSERT_GT(rows.size(), c.row) << c.file << " " << u8(c.table);
    // Cuts the row to the length of the expected text before comparing. Both sides are UTF-8 and
    // strlen counts bytes, so letters such as "á" take two on either side and the cut falls in the
    // same place.
    EXPECT_EQ(rows[c.row].substr(0, std::strlen(c.expected)), c.expected) << c.file << " " << u8(c.table) << " row " << c.row;
  }
}

TEST(Reader, RowCountsAndLongValues) {
  NEED_FIXTURES();
  struct Case { const char* file; const char16_t* table; size_t rows; };
  const Case cases[] = {
      {"nwind.mdb", u"Order Details", 2155}, {"nwind.mdb", u"Orders", 830},
      {"nwind.mdb", u"Customers", 91},       {"nwind.mdb", u"Categories", 8},
      {"overflowTestV2000.mdb", u"Table1", 7}, {"DateTestDatabase.mdb", u"DateTest", 6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dump(jet::Database::open(fixture(c.file)).table(c.table)).size(), c.rows) << u8(c.table);
  // OLE pictures span chains of long-value pages; a bitmap header inside
  jet::Table cat = jet::Database::open(fixture("nwind.mdb")).table(u"Categories");
  jet::RowCursor c = cat.rows();
  // The cursor stands before the first row until next() succeeds, so this has to come before a
  // value is read.
  ASSERT_TRUE(c.next());
  const jet::Value& picture = c.value(3);
  ASSERT_EQ(picture.kind, jet::Value::Kind::Binary);
  // More than 10000 bytes cannot fit in fewer than five of this file's 2048-byte pages, so a
  // reader that returned only the first piece of the chain would fail here.
  EXPECT_GT(picture.bytes.size(), 10000u);
  // Binary values print as hex, two digits a byte, so eight characters cover the first four bytes:
  // 15 1C 2F 00.
  EXPECT_EQ(jet::format_value(picture).substr(0, 8), "151C2F00");
}

TEST(Reader, CursorRestartsFromTheFirstRow) {
  NEED_FIXTURES();
  jet::Table t = jet::Database::open(fixture("nwind.mdb")).table(u"Orders");
  jet::RowCursor c = t.rows();
  std::vector<std::string> first, second;
  while (c.next()) first.push_back(jet::format_value(c.value(0)));
  // Called after next() has returned false, so restart() must also bring back a cursor that has
  // run to its end.
  c.restart();
  while (c.next()) second.push_back(jet::format_value(c.value(0)));
  // Needed beside the comparison below, which would also hold for two empty lists.
  EXPECT_EQ(first.size(), 830u);
  EXPECT_EQ(first, second);
}

TEST(Reader, OpeningAndReadingNeverChangesTheFile) {
  NEED_FIXTURES();
  for (const char* f : {"nwind.mdb", "test2V2003.mdb"}) {
    // a name of its own: the plain and the sanitizer builds run at once
    const std::string path = ::testing::TempDir() + "jet_unchanged_" + std::to_string(std::random_device{}()) + "_" + f;
    const auto before = ReadByteVector(fixture(f));
    ASSERT_TRUE(WriteBytes(path, before)) << path;
    {
      // The inner block destroys the Database before the copy is compared and removed, so a change
      // made on closing would be noticed and no handle it might hold stands in the way of the
      // removal.
      jet::Database db = jet::Database::open(path);
      EXPECT_GT(read_everything(db), 0u);
    }
    EXPECT_TRUE(ReadByteVector(path) == before) << f;
    std::remove(path.c_str());
  }
}

TEST(Reader, FormatsOfValues) {
  struct Case { double days; const char* text; };
  // Day 0 is 1899-12-30, and the fraction is a time of day counted forward even for negative
  // values: -1.25 is one day back, then 0.25 of a day, giving 06:00 on the 29th. Day 36526 is
  // 2000-01-01; with .999999999 it is under a tenth of a millisecond short of midnight and must
  // round into the next date, not print 24:00:00.
  const Case dates[] = {{0, "1899-12-30 00:00:00"}, {1.5, "1899-12-31 12:00:00"},
                        {-1.25, "1899-12-29 06:00:00"}, {36526.999999999, "2000-01-02 00:00:00"},
                        {2958465, "9999-12-31 00:00:00"}, {-657434, "0100-01-01 00:00:00"}};
  for (const Case& c : dates) EXPECT_EQ(jet::format_datetime(c.days), c.text) << c.days;
  // Currency is a whole number of ten-thousandths, so -15000 is -1.5000.
  EXPECT_EQ(jet::format_currency(-15000), "-1.5000");
  // INT64_MIN has no positive counterpart in 64 bits, so a formatter that simply negated the value
  // before printing its digits would overflow here.
  EXPECT_EQ(jet::format_currency(INT64_MIN), "-922337203685477.5808");
  jet::Decimal d;
  d.scale = 4;
  d.magnitude[0] = 12345;
  d.negative = true;
  EXPECT_EQ(jet::format_decimal(d), "-1.2345");
  // Scale 4 and the sign are still set from above: a single digit has to be padded with zeros on
  // both sides of the point.
  d.magnitude[0] = 5;
  EXPECT_EQ(jet::format_decimal(d), "-0.0005");
  // The negative flag is still set, yet a zero must print without a minus sign.
  d.magnitude[0] = 0;
  EXPECT_EQ(jet::format_decimal(d), "0.0000");
  // Starts afresh so that the sign and scale used above do not carry over into the next check.
  d = jet::Decimal();
  // The magnitude is held in 32-bit words, lowest first, so a 1 in word 3 is 2^(3 * 32). The
  // result has 29 digits and does not fit in 64-bit arithmetic.
  d.magnitude[3] = 1;  // 2^96
  EXPECT_EQ(jet::format_decimal(d), "79228162514264337593543950336");
  // The first three groups are stored low byte first and the last eight bytes in reading order: 33
  // 22 11 00 prints as 00112233, while 88 99 stays 8899.
  EXPECT_EQ(jet::format_guid({0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}),
            "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  jet::Value v;
  v.kind = jet::Value::Kind::Double;
  v.real = 1e20;
  EXPECT_EQ(jet::format_value(v), "100000000000000000000");
  v.real = 0.1;
  EXPECT_EQ(jet::format_value(v), "0.1");
  // The kind decides the precision: 0.1f widened to double is about 0.10000000149, so it must be
  // printed with the digits of a float to come out as "0.1".
  v.kind = jet::Value::Kind::Single;
  v.real = 0.1f;
  EXPECT_EQ(jet::format_value(v), "0.1");
}

// ---- bad and hostile files ----

jet::Error::Kind error_of(const std::vector<uint8_t>& bytes) {
  try {
    // Opening and reading are both inside the try, since some damage shows only once the rows are
    // read.
    jet::Database db = jet::Database::from_bytes(bytes);
    read_everything(db);
  } catch (const jet::Error& e) {
    return e.kind();
  }
  ADD_FAILURE() << "no error";
  // No case in ClearErrors expects Io, so a file that reads without an error also fails the
  // caller's comparison, which prints the name of the case.
  return jet::Error::Kind::Io;
}

// Writes v low byte first, as the file stores its numbers: 0x00FFFFF0 becomes F0 FF FF 00. There
// is no range check, so the caller must make sure that at + 4 is within the vector.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

TEST(HostileFiles, ClearErrors) {
  NEED_FIXTURES();
  const auto jet3 = ReadByteVector(fixture("testV1997.mdb"));
  const auto jet4 = ReadByteVector(fixture("fixedNumericTestV2000.mdb"));
  struct Case { const char* what; std::vector<uint8_t> bytes; jet::Error::Kind kind; };
  std::vector<Case> cases;
  cases.push_back({"empty file", {}, jet::Error::Kind::NotDatabase});
  // 5000 bytes are more than a page of either format, so it is the content that has to be refused,
  // not the length.
  cases.push_back({"text file", std::vector<uint8_t>(5000, 'x'), jet::Error::Kind::NotDatabase});
  {
    auto b = jet4;
    // Copies the 15 characters without a terminator and leaves the rest of the Jet 4 header alone.
    // The reader must tell the format from this text and report it as unsupported, not as
    // something other than a database.
    std::memcpy(b.data() + 4, "Standard ACE DB", 15);
    cases.push_back({"Access 2007 file", b, jet::Error::Kind::Unsupported});
  }
  cases.push_back({"only the header page", std::vector<uint8_t>(jet4.begin(), jet4.begin() + 4096),
                   jet::Error::Kind::Damaged});
  // Pages 0 to 2 remain, so the catalog's definition on page 2 is still there, but the pages after
  // it are gone.
  cases.push_back({"truncated to 3 pages", std::vector<uint8_t>(jet4.begin(), jet4.begin() + 3 * 4096),
                   jet::Error::Kind::Damaged});
  {
    auto b = jet3;  // Jet 3 password: 20 bytes at 0x42, masked only
    // XOR passes through an XOR mask: flipping these bits in the stored byte flips the same bits
    // in the unmasked one, so an empty password's 0 turns into 'p' without the mask being known
    // here.
    b[0x42] ^= 'p';
    cases.push_back({"Jet 3 password", b, jet::Error::Kind::Protected});
  }
  {
    auto b = jet4;  // Jet 4 password: 40 bytes at 0x42, also masked by the date
    // Two bytes into the field, so looking at the first character alone would not reveal this
    // password.
    b[0x44] ^= 'p';
    cases.push_back({"Jet 4 password", b, jet::Error::Kind::Protected});
  }
  {
    auto b = jet4;
    b[0x3E] ^= 0x01;
    cases.push_back({"encrypted pages", b, jet::Error::Kind::Protected});
  }
  {
    auto b = jet4;  // the catalog definition continues on itself
    // Bytes 4 to 7 of a definition page hold the number of the page it continues on. Page 2 now
    // names itself, and a reader that just followed the link would not finish.
    put32(b, 2 * 4096 + 4, 2);
    cases.push_back({"definition pages that loop", b, jet::Error::Kind::Damaged});
  }
  {
    auto b = jet4;
    // This page number times 4096 is about 68.7 billion, too large for 32 bits, so an offset
    // calculated in 32 bits would wrap round instead of landing past the end.
    put32(b, 2 * 4096 + 4, 0x00FFFFF0);
    cases.push_back({"definition continues beyond the file", b, jet::Error::Kind::Damaged});
  }
  {
    auto b = jet4;
    // The first byte of a page is its type, and 0x01 marks a data page where a table definition is
    // expected.
    b[2 * 4096] = 0x01;
    cases.push_back({"catalog page of the wrong type", b, jet::Error::Kind::Damaged});
  }
  {
    auto b = jet4;  // column count of the catalog far too large
    // The count is stored low byte first: FF then 0F is 0x0FFF, or 4095.
    b[2 * 4096 + 0x2D] = 0xFF;
    b[2 * 4096 + 0x2E] = 0x0F;
    cases.push_back({"catalog with 4095 columns", b, jet::Error::Kind::Damaged});
  }
  for (const Case& c : cases) EXPECT_EQ(error_of(c.bytes), c.kind) << c.what;
}

// Every data page row table entry pointed at every offset: never a crash,
// always either rows or a clear error.
TEST(HostileFiles, ScrambledRowOffsetsAndLongValueChains) {
  NEED_FIXTURES();
  for (const char* f : {"testV1997.mdb", "fixedNumericTestV2000.mdb", "test2V2003.mdb"}) {
    const auto original = ReadByteVector(fixture(f));
    jet::Database db = jet::Database::from_bytes(original);
    const uint32_t ps = db.info().page_size;
    // The row table begins at byte 14 of a Jet 4 data page and byte 10 of a Jet 3 one; each entry
    // takes two bytes.
    const size_t offsets = db.info().format == jet::Format::Jet4 ? 14 : 10;
    int errors = 0, runs = 0;
    for (size_t page = 1; page < original.size() / ps; ++page) {
      // Only data pages, type 0x01, have a row table to damage; the loop starts at 1 because page
      // 0 is the file header.
      if (original[page * ps] != 0x01) continue;
      // Replaces the page's first entry only. The values are two offsets inside the page header,
      // the last byte of the page, a row marked as moved (0x4000) at offset 12, and an entry with
      // all its bits set.
      for (uint16_t v : {uint16_t(0), uint16_t(1), uint16_t(ps - 1), uint16_t(0x4000 | 12), uint16_t(0xFFFF)}) {
        auto b = original;
        b[page * ps + offsets] = uint8_t(v);
        b[page * ps + offsets + 1] = uint8_t(v >> 8);
        ++runs;
        // Rows and a jet::Error are both accepted; an exception of another type escapes and fails
        // the test.
        try {
          read_everything(jet::Database::from_bytes(b));
        } catch (const jet::Error&) {
          ++errors;
        }
      }
      // a long-value chain that points at itself
      auto b = original;
      // The step of 97 is one more than a multiple of four, so the writes fall on all four
      // alignments, and the bound keeps the last one inside this page. The value names row 0 of
      // this same page: for page 5 it is 0x500.
      for (size_t at = page * ps + offsets; at + 4 <= (page + 1) * ps; at += 97) {
        put32(b, at, uint32_t(page << 8));
      }
      ++runs;
      try {
        read_everything(jet::Database::from_bytes(b));
      } catch (const jet::Error&) {
        ++errors;
      }
    }
    EXPECT_GT(runs, 0) << f;
    // Single runs may read without an error, but if none of them fails, the damage did not reach
    // anything the reader looks at.
    EXPECT_GT(errors, 0) << f << ": damage went unnoticed everywhere";
  }
}

// Unlike error_of, this returns a text when nothing was thrown, so the caller's EXPECT_EQ shows
// "no error" beside the message it wanted.
std::string message_of(const std::vector<uint8_t>& bytes) {
  try {
    read_everything(jet::Database::from_bytes(bytes));
  } catch (const jet::Error& e) {
    return e.what();
  }
  return "no error";
}

// Loops in long-value chains and in moved rows end with a clear error.
TEST(HostileFiles, LoopingChains) {
  NEED_FIXTURES();
  {
    // every row of every long-value page points on to itself
    auto b = ReadByteVector(fixture("test2V2003.mdb"));
    const size_t ps = 4096;
    int rows = 0;
    for (size_t p = 1; p < b.size() / ps; ++p) {
      uint8_t* page = b.data() + p * ps;
      // Long-value pages are data pages with "LVAL" at byte 4; other data pages keep their rows so
      // that the reader still gets as far as the chains.
      if (page[0] != 0x01 || std::memcmp(page + 4, "LVAL", 4) != 0) continue;
      const unsigned count = page[12] | (page[13] << 8);
      for (unsigned r = 0; r < count; ++r) {
        // The top three bits of an entry are masked off as flags, leaving an offset of 0 to 8191.
        // That is more than a page, hence the check against the file's size below.
        const unsigned at = (page[14 + 2 * r] | (page[15 + 2 * r] << 8)) & 0x1FFF;
        // an offset that points past the file's end has no row to change
        if (p * ps + at + 4 <= b.size()) put32(b, p * ps + at, uint32_t(p << 8 | r));
        ++rows;
      }
    }
    // Shows that the fixture has long-value rows at all; without any, the file would be unchanged
    // and the message check would be misleading.
    ASSERT_GT(rows, 0);
    EXPECT_EQ(message_of(b), "damaged database: a long value's chain loops");
  }
  {
    // rows moved to another page now point at themselves
    auto b = ReadByteVector(fixture("overflowTestV2000.mdb"));
    const size_t ps = 4096;
    int moved = 0;
    for (size_t p = 1; p < b.size() / ps; ++p) {
      uint8_t* page = b.data() + p * ps;
      if (page[0] != 0x01) continue;
      const unsigned count = page[12] | (page[13] << 8);
      for (unsigned r = 0; r < count; ++r) {
        const unsigned raw = page[14 + 2 * r] | (page[15 + 2 * r] << 8);
        // Takes entries with 0x4000 set and 0x8000 clear: 0x4F00 is a moved row at offset 3840,
        // while 0xCF00 is passed over.
        if ((raw & 0xC000) != 0x4000) continue;
        const unsigned at = raw & 0x1FFF;
        // A moved row's place holds a pointer to its new one: the row number in the first byte,
        // then the page number in three bytes, low byte first. Row 2 of page 7 becomes 02 07 00
        // 00, which leads back to this same entry.
        page[at] = uint8_t(r);
        page[at + 1] = uint8_t(p);
        page[at + 2] = uint8_t(p >> 8);
        page[at + 3] = uint8_t(p >> 16);
        ++moved;
      }
    }
    ASSERT_GT(moved, 0);
    EXPECT_EQ(message_of(b), "damaged database: a row moves through too many pages");
  }
}

TEST(HostileFiles, MissingFileAndUnknownTable) {
  try {
    // Stands before NEED_FIXTURES so that this half also runs without the fixtures folder.
    jet::Database::open(fixtures + "/no such file.mdb");
    // ADD_FAILURE records the failure and carries on, so the second half of the test is still
    // tried.
    ADD_FAILURE() << "opened a missing file";
  } catch (const jet::Error& e) {
    EXPECT_EQ(e.kind(), jet::Error::Kind::NotFound);
  }
  NEED_FIXTURES();
  try {
    jet::Database::open(fixture("nwind.mdb")).table(u"No Such Table");
    ADD_FAILURE() << "found a missing table";
  } catch (const jet::Error& e) {
    EXPECT_EQ(e.kind(), jet::Error::Kind::NoSuchTable);
    EXPECT_STREQ(e.what(), "no table named \"No Such Table\"");
  }
}

// Devices and folders are refused before anything is read from them, on
// either system (a pipe natively: tests/jet/damage_test.cpp).
TEST(HostileFiles, OnlyRegularFilesAreOpened) {
  struct Case {
    std::string path;
    const char* message;
  };
#ifdef _WIN32
  const std::string device = "NUL", serial = "COM1";
#else
  // /dev/zero has no end, so a reader that tried to load it whole would not return; the refusal
  // has to come before the first read.
  const std::string device = "/dev/null", serial = "/dev/zero";
#endif
  const std::string folder = ::testing::TempDir();
  const Case cases[] = {
      {device, "cannot open the file: it is not a regular file (a device or a pipe)"},
      {serial, "cannot open the file: it is not a regular file (a device or a pipe)"},
      {folder, "cannot open the file: it is a folder"},
  };
  for (const Case& c : cases) {
    try {
      jet::Database::open(c.path);
      ADD_FAILURE() << "opened " << c.path;
    } catch (const jet::Error& e) {
      EXPECT_EQ(e.kind(), jet::Error::Kind::NotFound) << c.path;
      // The kind is NotFound for devices and folders alike, so only the message tells the two
      // refusals apart.
      EXPECT_STREQ(e.what(), c.message) << c.path;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // InitGoogleTest has already taken its own flags out of argv, so the first argument left is the
  // folder. Without one, fixtures stays empty and the tests that need files are skipped.
  if (argc > 1) fixtures = argv[1];
  return RUN_ALL_TESTS();
}
