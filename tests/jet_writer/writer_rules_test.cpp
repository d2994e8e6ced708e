// The writer's own rules: what it refuses, the header it writes, and that
// the same input always gives the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "jet/writer.h"

using namespace jet::write;

namespace {

// Undoes the RC4 mask of the header block (key 0x6b39dac7, 128 bytes at 0x18).
void unmask(Bytes& page) {
  // The key's bytes, lowest first. RC4 only XORs a stream onto the data, so the same function
  // would also put the mask back. The page must have at least 0x98 bytes.
  const uint8_t key[] = {0xC7, 0xDA, 0x39, 0x6B};
  uint8_t s[256];
  for (int i = 0; i < 256; ++i) s[i] = uint8_t(i);
  // Key schedule: shuffles s by the key, using its 4 bytes over and over.
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + key[i % 4]) & 0xFF;
    std::swap(s[i], s[j]);
  }
  // Stream byte n falls on page byte 0x18 + n, so 0x18 to 0x97 change and the rest of the page
  // stays as it was. i and j start again from 0 here, while s carries on from the shuffle.
  for (int n = 0, i = 0, j = 0; n < 128; ++n) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    std::swap(s[i], s[j]);
    page[0x18 + n] ^= s[(s[i] + s[j]) & 0xFF];
  }
}

// Each byte is widened before its shift, since a top byte of 128 or more shifted by 24 would not
// fit in int. The caller makes sure that at + 3 is inside b.
uint32_t le32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

// Catches only WriteError, so another kind of exception goes on and fails the test. The text for
// no error contains none of the messages looked for, so input that is accepted by mistake fails as
// well.
std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const WriteError& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace

TEST(JetWriterRules, RefusesBadInputWithAMessageNamingIt) {
  const std::vector<Column> two = {{"N", ColumnType::Long}, {"T", ColumnType::Text, 5}};
  struct Case {
    const char* what;
    std::function<void(DatabaseWriter&)> act;
    const char* message;
  } cases[] = {
      {"empty table name", [](DatabaseWriter& db) { db.add_table("", {{"A", ColumnType::Long}}); }, "name is empty"},
      {"name of 65 characters", [](DatabaseWriter& db) { db.add_table(std::string(65, 'x'), {{"A", ColumnType::Long}}); }, "longer than 64"},
      {"bracket in name", [](DatabaseWriter& db) { db.add_table("a[b", {{"A", ColumnType::Long}}); }, "may not hold"},
      {"leading blank", [](DatabaseWriter& db) { db.add_table(" a", {{"A", ColumnType::Long}}); }, "starts with a blank"},
      {"bad UTF-8 in name", [](DatabaseWriter& db) { db.add_table("a\xC3", {{"A", ColumnType::Long}}); }, "not valid UTF-8"},
      {"overlong UTF-8", [](DatabaseWriter& db) { db.add_table("a\xC0\xAF", {{"A", ColumnType::Long}}); }, "not valid UTF-8"},
      {"system name", [](DatabaseWriter& db) { db.add_table("msysThing", {{"A", ColumnType::Long}}); }, "MSys"},
      {"duplicate table, other case", [](DatabaseWriter& db) { db.add_table("Tab", {{"A", ColumnType::Long}}); db.add_table("TAB", {{"A", ColumnType::Long}}); }, "taken"},
      {"linked name taken", [](DatabaseWriter& db) { db.add_table("Tab", {{"A", ColumnType::Long}}); db.add_linked_table("tab", "x.mdb", "T"); }, "taken"},
      {"no columns", [](DatabaseWriter& db) { db.add_table("T", {}); }, "at least one column"},
      {"duplicate column", [](DatabaseWriter& db) { db.add_table("T", {{"A", ColumnType::Long}, {"a", ColumnType::Text}}); }, "taken"},
      {"text size 256", [](DatabaseWriter& db) { db.add_table("T", {{"A", ColumnType::Text, 256}}); }, "above 255"},
      {"binary size 256", [](DatabaseWriter& db) { db.add_table("T", {{"A", ColumnType::Binary, 256}}); }, "above 255"},
      {"numeric column", [](DatabaseWriter& db) { db.add_table("T", {{"A", ColumnType::Numeric}}); }, "Numeric columns are not written"},
      {"type of Access's object store", [](DatabaseWriter& db) { db.add_table("T", {{"A", ColumnType(0x11)}}); }, "unknown column type"},
      {"type without a name", [](DatabaseWriter& db) { db.add_table("T", {{"A", ColumnType(0x42)}}); }, "unknown column type"},
      {"auto-number text", [](DatabaseWriter& db) { db.add_table("T", {{"A", ColumnType::Text, 5, true}}); }, "only Long"},
      {"two auto-numbers", [](DatabaseWriter& db) { db.add_table("T", {{"A", ColumnType::Long, 0, true}, {"B", ColumnType::Long, 0, true}}); }, "more than one"},
      {"too few values", [&](DatabaseWriter& db) { db.add_table("T", two).add_row({int64_t(1)}); }, "1 values for 2 columns"},
      {"text too long", [&](DatabaseWriter& db) { db.add_table("T", two).add_row({int64_t(1), std::string("abcdef")}); }, "longer than 5 characters"},
      {"text for a number", [&](DatabaseWriter& db) { db.add_table("T", two).add_row({std::string("1"), Null{}}); }, "wrong kind"},
      {"long out of range", [&](DatabaseWriter& db) { db.add_table("T", two).add_row({int64_t(1) << 31, Null{}}); }, "out of range"},
      {"byte negative", [](DatabaseWriter& db) { db.add_table("T", {{"B", ColumnType::Byte}}).add_row({int64_t(-1)}); }, "out of range"},
      {"integer too big", [](DatabaseWriter& db) { db.add_table("T", {{"I", ColumnType::Integer}}).add_row({int64_t(32768)}); }, "out of range"},
      {"fraction for a long", [](DatabaseWriter& db) { db.add_table("T", {{"L", ColumnType::Long}}).add_row({2.5}); }, "wrong kind"},
      {"null yes/no", [](DatabaseWriter& db) { db.add_table("T", {{"B", ColumnType::Boolean}}).add_row({Null{}}); }, "cannot be null"},
      {"NaN double", [](DatabaseWriter& db) { db.add_table("T", {{"D", ColumnType::Double}}).add_row({std::nan("")}); }, "not a number"},
      {"single overflow", [](DatabaseWriter& db) { db.add_table("T", {{"S", ColumnType::Single}}).add_row({1e39}); }, "out of range"},
      {"currency overflow", [](DatabaseWriter& db) { db.add_table("T", {{"C", ColumnType::Currency}}).add_row({int64_t(1) << 62}); }, "out of range"},
      {"date past 9999", [](DatabaseWriter& db) { db.add_table("T", {{"D", ColumnType::DateTime}}).add_row({DateTime{3e6}}); }, "date out of range"},
      {"guid of 15 bytes", [](DatabaseWriter& db) { db.add_table("T", {{"G", ColumnType::Guid}}).add_row({Bytes(15, 1)}); }, "16 bytes"},
      {"binary too long", [](DatabaseWriter& db) { db.add_table("T", {{"B", ColumnType::Binary, 4}}).add_row({Bytes(5, 1)}); }, "longer than 4 bytes"},
      {"bad UTF-8 in memo", [](DatabaseWriter& db) { db.add_table("T", {{"M", ColumnType::Memo}}).add_row({std::string("\xFF")}); }, "not valid UTF-8"},
      {"negative auto-number", [](DatabaseWriter& db) { db.add_table("T", {{"A", ColumnType::Long, 0, true}}).add_row({int64_t(-4)}); }, "positive"},
      {"linked without path", [](DatabaseWriter& db) { db.add_linked_table("L", "", "T"); }, "no database path"},
      {"ODBC without connect", [](DatabaseWriter& db) { db.add_odbc_table("O", "", "T"); }, "no connect string"},
      {"month 13", [](DatabaseWriter&) { DateTime::from_civil(2000, 13, 1); }, "out of range"},
      {"row wider than a page", [](DatabaseWriter& db) {
         std::vector<Column> cols;
         for (int i = 0; i < 20; ++i) cols.push_back({"T" + std::to_string(i), ColumnType::Text, 255});
         std::vector<Value> row(20);
         // 20 columns of 255 characters that do not compress (a character past U+00FF).
         for (auto& v : row) { std::string s; for (int k = 0; k < 255; ++k) s += "\xC4\x80"; v = s; }
         db.add_table("Wide", cols).add_row(row);
         db.build();
       }, "larger than a page"},
  };
  for (const auto& c : cases) {
    DatabaseWriter db;
    EXPECT_NE(error_of([&] { c.act(db); }).find(c.message), std::string::npos)
        << c.what << ": got \"" << error_of([&] { DatabaseWriter d2; c.act(d2); }) << "\"";
  }
}

TEST(JetWriterRules, ARefusedRowLeavesTheTableAsItWas) {
  DatabaseWriter db;
  TableWriter& t = db.add_table("T", {{"Id", ColumnType::Long, 0, true}, {"B", ColumnType::Byte}});
  t.add_row({Null{}, int64_t(1)});
  // 300 does not fit a Byte. The row would have been number 2, so the next good one has to get 2
  // and not 3.
  EXPECT_THROW(t.add_row({Null{}, int64_t(300)}), WriteError);
  t.add_row({Null{}, int64_t(2)});
  ASSERT_EQ(t.row_count(), 2u);
  EXPECT_EQ(std::get<int64_t>(t.rows()[1][0]), 2) << "the refused row must not use up an auto-number";
  EXPECT_EQ(t.last_auto_number(), 2u);
}

TEST(JetWriterRules, HeaderIsJet4WithCodePageSortOrderAndNoPassword) {
  // A fixed date makes the header's contents known in advance. It is day 38061 plus 9.5 / 24,
  // about 0.396.
  const DateTime created = DateTime::from_civil(2004, 3, 15, 9, 30, 0);
  DatabaseWriter db(created);
  db.add_table("T", {{"A", ColumnType::Long}}).add_row({int64_t(7)});
  Bytes file = db.build();
  // Pages 0 to 2 have fixed uses, and the contents of T need at least one more.
  ASSERT_GE(file.size(), 4096u * 4);
  EXPECT_EQ(file.size() % 4096, 0u);
  // A copy, so that unmask leaves file as it was built.
  Bytes page(file.begin(), file.begin() + 4096);
  // The 16 bytes compared are 15 characters and the zero byte after them.
  EXPECT_EQ(std::memcmp(&page[4], "Standard Jet DB", 16), 0);
  EXPECT_EQ(page[0x14], 1) << "Jet 4";
  // The version byte at 0x14 lies before the masked block; the fields from 0x3C on can be read
  // only after this call.
  unmask(page);
  // 1252 is 0x04E4, stored as E4 04.
  EXPECT_EQ(page[0x3C] | page[0x3D] << 8, 1252) << "code page";
  EXPECT_EQ(le32(page, 0x3E), 0u) << "database key: pages not encrypted";
  EXPECT_EQ(page[0x6E] | page[0x6F] << 8, 0x409) << "General sort order";
  double stored;
  // Copied with memcpy, as the field at 0x72 is not aligned for a double. The ten password words
  // checked next hold only the whole days, 38061, without the time.
  std::memcpy(&stored, &page[0x72], 8);
  EXPECT_EQ(stored, created.days);
  // The password block is the empty password under the date mask.
  for (size_t i = 0; i < 40; i += 4)
    EXPECT_EQ(le32(page, 0x42 + i), uint32_t(int32_t(created.days))) << "password word " << i / 4;
  // These two are read from file, because page holds only the first 4096 bytes.
  EXPECT_EQ(file[4096], 0x01) << "page 1 holds the global usage map";
  EXPECT_EQ(file[2 * 4096], 0x02) << "page 2 is the catalog's table definition";
}

TEST(JetWriterRules, SameInputGivesSameBytes) {
  // Makes a new writer and adds everything again on each call, so equal bytes cannot come from
  // state kept between builds.
  auto make = [](DateTime created) {
    DatabaseWriter db(created);
    TableWriter& t = db.add_table("T", {{"Id", ColumnType::Long, 0, true}, {"M", ColumnType::Memo}});
    // Memos of 0 to 9800 characters, so short ones and ones too long for a single page are both
    // covered.
    for (int i = 0; i < 50; ++i) t.add_row({Null{}, std::string(size_t(i) * 200, char('a' + i % 26))});
    db.add_linked_table("L", "C:\\x.mdb", "Other");
    return db.build();
  };
  const DateTime d1 = DateTime::from_civil(2004, 3, 15), d2 = DateTime::from_civil(2010, 1, 2);
  Bytes a = make(d1), b = make(d1), c = make(d2);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c) << "the creation date is written";
  // Only the value of the date may change, not the layout of the file.
  EXPECT_EQ(a.size(), c.size());
}

TEST(JetWriterRules, DatesCountFromTheEndOf1899) {
  // Before day 0 the time still counts away from zero: 1899-12-29 06:00 is -1.25, one day and a
  // quarter, not -0.75. After it, 1900-01-01 12:00 is 2 + 0.5.
  struct {
    int y, m, d, hh, mm, ss;
    double days;
  } cases[] = {
      {1899, 12, 30, 0, 0, 0, 0.0},   {1899, 12, 31, 0, 0, 0, 1.0},  {1900, 1, 1, 12, 0, 0, 2.5},
      {1899, 12, 29, 6, 0, 0, -1.25}, {2000, 1, 1, 0, 0, 0, 36526.0}, {100, 1, 1, 0, 0, 0, -657434.0},
      {9999, 12, 31, 0, 0, 0, 2958465.0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(DateTime::from_civil(c.y, c.m, c.d, c.hh, c.mm, c.ss).days, c.days)
        << c.y << "-" << c.m << "-" << c.d;
}

TEST(JetWriterRules, WriteFileReplacesAndLeavesNoPartialFile) {
  const std::string dir = ::testing::TempDir();
  const std::string path = dir + "/jet_writer_rules_replace.mdb";
  {
    // The inner block closes the stream, so the old contents are written out before write_file
    // replaces them.
    std::ofstream old(path, std::ios::binary);
    old << "old contents";
  }
  DatabaseWriter db;
  db.add_table("T", {{"A", ColumnType::Long}});
  db.write_file(path);
  std::ifstream in(path, std::ios::binary);
  Bytes got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // build() runs again on the same writer here and must give the same bytes as the call that wrote
  // the file.
  EXPECT_EQ(got, db.build());
  // Nothing may be left under the name with .part added.
  EXPECT_FALSE(std::ifstream(path + ".part").good());
  std::remove(path.c_str());

  // write_file must not create a missing folder: it has to throw and leave nothing at the path.
  const std::string nowhere = dir + "/no such folder/x.mdb";
  EXPECT_THROW(db.write_file(nowhere), WriteError);
  EXPECT_FALSE(std::ifstream(nowhere).good());
}
