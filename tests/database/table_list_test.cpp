// The table list: DAO's TableDefs with their attributes, the plain tables
// of every shared fixture (natively checked against mdb-tables), files
// that are no database, damaged files, which list nothing and name what is
// wrong, names holding control characters, and hostile files, which never
// crash or hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "dataaccess/dao.h"
#include "dorvane/database/reports.h"
#include "dorvane/database/table_list.h"
#include "jet/writer.h"
#include "tests/database/support.h"
#include "tests/jet/amplifying_rows.h"
#include "tests/support/damaged_mdb.h"

#ifndef _WIN32
#include "tests/support/mdbtools.h"
#endif

namespace {

using namespace dorvane::database;
namespace dao = dataaccess::dao;
namespace wr = jet::write;
using dbtest::w;

// Reads one file through both layers: DAO reports the tables of all kinds with their attributes,
// and the list must then keep only those that are neither hidden, linked nor system tables.
TEST(TableList, TableDefsCarryDaoAttributesAndOnlyPlainTablesAreListed) {
  dbtest::TempFolder folder("attributes");
  EXPECT_TRUE(testsupport::WriteBytes(folder.file("a.mdb"), testsupport::everyKindOfTable())) << folder.file("a.mdb");

  dao::Database d = dao::DBEngine::OpenDatabase(folder.wfile("a.mdb"));
  std::vector<std::pair<std::wstring, int32_t>> defs;
  // Names and attributes are copied out so that the checks can run after the database is closed.
  for (const dao::TableDef& t : d.TableDefs) defs.emplace_back(t.Name, t.Attributes);
  d.Close();
  // Looks for the exact pair, so an additional attribute bit fails the check just as a missing one
  // does.
  auto has = [&](const wchar_t* name, int32_t attributes) {
    return std::find(defs.begin(), defs.end(), std::make_pair(std::wstring(name), attributes)) != defs.end();
  };
  EXPECT_TRUE(has(L"Plain", 0));
  EXPECT_TRUE(has(L"Secret", dao::dbHiddenObject));
  EXPECT_TRUE(has(L"Linked", dao::dbAttachedTable));
  EXPECT_TRUE(has(L"Remote", dao::dbAttachedODBC));
  EXPECT_TRUE(has(L"MSysObjects", dao::dbSystemObject));
  // plain tables in the engine's order, which ignores case
  EXPECT_EQ(plain_table_names(folder.wfile("a.mdb")), (std::vector<std::wstring>{L"another", L"Plain"}));
  // a second Select gives the same list
  EXPECT_EQ(plain_table_names(folder.wfile("a.mdb")), plain_table_names(folder.wfile("a.mdb")));
}

TEST(TableList, NoDatabaseOnlySystemTablesAndManyNames) {
  dbtest::TempFolder folder("kinds");
  EXPECT_TRUE(testsupport::WriteBytes(folder.file("notes.mdb"), std::vector<uint8_t>(10000, 'x')))
      << folder.file("notes.mdb");
  EXPECT_TRUE(testsupport::WriteBytes(folder.file("empty.mdb"), std::vector<uint8_t>())) << folder.file("empty.mdb");
  EXPECT_TRUE(plain_table_names(folder.wfile("notes.mdb")).empty());
  EXPECT_TRUE(plain_table_names(folder.wfile("empty.mdb")).empty());
  EXPECT_TRUE(plain_table_names(folder.wfile("missing.mdb")).empty());
  EXPECT_TRUE(plain_table_names(L"").empty());
  EXPECT_TRUE(plain_table_names(folder.wpath()).empty());  // a folder
  try {
    dao::DBEngine::OpenDatabase(folder.wfile("notes.mdb"));
    ADD_FAILURE();
  } catch (const dataaccess::SourcedError& f) {
    EXPECT_EQ(f.Number, 3343);
  }

  wr::DatabaseWriter system_only;
  EXPECT_TRUE(testsupport::WriteBytes(folder.file("system.mdb"), system_only.build())) << folder.file("system.mdb");
  EXPECT_FALSE(dao::DBEngine::OpenDatabase(folder.wfile("system.mdb")).TableDefs.empty());
  EXPECT_TRUE(plain_table_names(folder.wfile("system.mdb")).empty());

  wr::DatabaseWriter many;
  std::vector<std::wstring> want;
  for (int i = 60; i > 0; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "T%02d", i);
    many.add_table(name, {{"A", wr::ColumnType::Long}});
    want.push_back(w(name));
  }
  std::sort(want.begin(), want.end());
  EXPECT_TRUE(testsupport::WriteBytes(folder.file("many.mdb"), many.build())) << folder.file("many.mdb");
  EXPECT_EQ(plain_table_names(folder.wfile("many.mdb")), want);
}

#ifndef _WIN32
// mdb-tables' user tables of a file, one per line; false when it cannot run.
bool mdb_tables(const std::string& file, std::vector<std::wstring>& out) {
  bool ok = false;
  const std::string text = testsupport::RunProgram({"mdb-tables", "-1", file}, ok);
  if (!ok) return false;
  for (const std::string& line : testsupport::Lines(text))
    if (!line.empty()) out.push_back(w(line));
  return true;
}
#endif

TEST(TableList, EveryFixtureListsItsOwnTables) {
  NEED_FIXTURES();
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dbtest::fixtures)) {
    if (entry.path().extension() != ".mdb") continue;
    ++files;
    SCOPED_TRACE(entry.path().string());
    std::vector<std::wstring> ours = plain_table_names(w(entry.path().string()));
    EXPECT_FALSE(ours.empty());
#ifndef _WIN32
    std::vector<std::wstring> theirs;
    // The skip ends the whole test at this file, not just this round of the loop, so the count
    // after the loop is not checked either.
    if (!mdb_tables(entry.path().string(), theirs)) GTEST_SKIP() << "mdb-tables cannot run";
    // Both sides are sorted because the tool need not list tables in the engine's order; this
    // compares which names there are, not their sequence.
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    EXPECT_EQ(ours, theirs);
#endif
  }
  // Without a lower bound a nearly empty folder would pass, since the loop would have little to
  // check.
  EXPECT_GE(files, 7);
}

// Writes the low byte first: the value 2 becomes 02 00 00 00. There is no range check, so the
// buffer must reach at least to at + 4.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// Damaged and foreign copies of real files: truncated, scrambled, looping,
// protected, Access 2007. The list holds whatever the engine could read;
// the reports on such a file end in their error reports or succeed.
TEST(TableList, HostileFilesNeverCrashOrHang) {
  NEED_FIXTURES();
  struct Hostile { std::string what; std::vector<uint8_t> bytes; };
  std::vector<Hostile> files;
  for (const char* name : {"testV1997.mdb", "nwind.mdb", "fixedNumericTestV2000.mdb", "test2V1997.mdb"}) {
    const auto original = testsupport::ReadByteVector(dbtest::fixtures + "/" + name);
    // The version byte decides the page size: 0 is Jet 3 with 2048 bytes, the other fixtures use
    // 4096. The offsets below are built on it, so a wrong size would put the damage in the wrong
    // place.
    const size_t ps = original[0x14] == 0 ? 2048 : 4096;
    // The cuts fall inside the header, after one page, after three pages, in the middle and one
    // byte before the end.
    for (size_t cut : {size_t(100), ps, 3 * ps, original.size() / 2, original.size() - 1})
      files.push_back({std::string(name) + " cut at " + std::to_string(cut),
                       std::vector<uint8_t>(original.begin(), original.begin() + long(cut))});
    // A fixed seed makes the same damage on every run, so the round named in a failure can be made
    // again.
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
      auto b = original;
      // Starting at ps leaves the first page whole: the file still looks like a database and the
      // damage is met deeper in the reader. Changing the number or order of the random() calls
      // changes all later rounds.
      for (int k = 0; k < 40; ++k) b[ps + random() % (b.size() - ps)] = uint8_t(random());
      files.push_back({std::string(name) + " scrambled " + std::to_string(round), b});
    }
    {
      auto b = original;  // the catalog's definition continues on itself
      // Page 2 holds the catalog's definition and the four bytes at offset 4 name the page it
      // continues on. With 2 written there, a reader that follows the chain without a limit would
      // not come to an end.
      put32(b, 2 * ps + 4, 2);
      files.push_back({std::string(name) + " looping definition", b});
    }
    {
      auto b = original;
      // XOR with a value other than zero is certain to change the byte, whatever the fixture holds
      // there.
      b[0x42] ^= 'p';
      files.push_back({std::string(name) + " password", b});
    }
    {
      auto b = original;
      // Copies the 15 letters without a terminating zero, over bytes 4 to 18.
      std::memcpy(b.data() + 4, "Standard ACE DB", 15);
      files.push_back({std::string(name) + " Access 2007", b});
    }
  }
  dbtest::TempFolder folder("hostile");
  int listed = 0;
  for (const Hostile& h : files) {
    SCOPED_TRACE(h.what);
    EXPECT_TRUE(testsupport::WriteBytes(folder.file("h.mdb"), h.bytes)) << folder.file("h.mdb");
    // Coming back at all is the main check: an exception would fail the test and an endless loop
    // would stall it. What the list holds is left open, except that no name may be empty.
    const auto names = plain_table_names(folder.wfile("h.mdb"));
    for (const auto& n : names) EXPECT_FALSE(n.empty());
    listed += !names.empty();
  }
  // Keeps the loop from passing with a reader that gives an empty list for everything.
  EXPECT_GT(listed, 0);  // scrambled data pages leave the catalog readable
  // the reports on damaged copies of ADODEMO.MDB
  const auto adodemo = testsupport::ReadByteVector(dbtest::adodemo);
  ASSERT_FALSE(adodemo.empty());
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round) {
    auto b = adodemo;
    // The first 4096 bytes are spared here too, so that the reports get past opening the file in
    // more of the rounds.
    for (int k = 0; k < 60; ++k) b[4096 + random() % (b.size() - 4096)] = uint8_t(random());
    // Rounds 0, 5, 10 and so on are also cut to half, which joins scrambled bytes with missing
    // pages.
    if (round % 5 == 0) b.resize(b.size() / 2);
    dbtest::TempFolder app("hostile-report");
    const std::wstring folder_text = app.app_folder_with(b);
    // Both reports run on the same damaged copy, the information report first and the properties
    // report second.
    for (int which = 0; which < 2; ++which) {
      std::vector<std::wstring> lines;
      VectorLines list(lines);
      LastErrorTexts last;
      if (which == 0) database_information(list, folder_text, last);
      else database_properties(list, folder_text, last);
      ASSERT_FALSE(lines.empty());
      // A finished report has the success line last. A failed one closes with a block of four
      // lines whose heading comes first, hence the index size - 4.
      const bool ok = lines.back() == L"*** Success! ***" ||
                      lines[lines.size() - 4] == L"*** ERROR CONDITION! ***";
      EXPECT_TRUE(ok) << round << ": " << dataaccess::utf8(lines.back());
    }
  }
}

// A file the engine finds damaged lists nothing, not even what it read
// before the damage, and carries the engine's reason; a file that cannot be
// opened at all lists nothing and carries none.
TEST(TableList, ADamagedDatabaseListsNothingAndNamesWhatIsWrong) {
  std::vector<std::wstring> many_names;
  const std::vector<uint8_t> many = testsupport::manyTables(300, &many_names);
  ASSERT_GE(testsupport::catalogDataPages(many).size(), 3u);
  dbtest::TempFolder folder("damaged");
  EXPECT_TRUE(testsupport::WriteBytes(folder.file("whole.mdb"), many)) << folder.file("whole.mdb");
  std::sort(many_names.begin(), many_names.end());
  EXPECT_EQ(read_table_list(folder.wfile("whole.mdb")).names, many_names);
  EXPECT_EQ(read_table_list(folder.wfile("whole.mdb")).damage, L"");

  struct Case {
    std::string what;
    std::vector<uint8_t> bytes;
    std::wstring damage;  // the reason in full, or its start when it ends in "..."
  };
  std::vector<Case> cases;
  const auto cut = [&](size_t pages) {
    return std::vector<uint8_t>(many.begin(), many.begin() + long(pages * testsupport::kJet4Page));
  };
  const std::vector<size_t> catalog = testsupport::catalogDataPages(many);
  cases.push_back({"cut after its first page", cut(1), L"Damaged database: the file is truncated."});
  cases.push_back({"cut before its third page", cut(2), L"Damaged database: the file is truncated."});
  cases.push_back({"cut after the catalog's definition", cut(3),
                   L"Damaged database: the file is truncated: it ends before page ..."});
  cases.push_back({"cut inside the catalog's pages", cut(catalog[1]),
                   L"Damaged database: the file is truncated: it ends before page " + std::to_wstring(catalog[1]) +
                       L", which holds rows of a table."});
  {
    auto b = many;  // the damage lies on the catalog's last page
    const size_t page = testsupport::breakLastCatalogPage(b);
    ASSERT_NE(0u, page);
    cases.push_back({"impossible row on the catalog's last page", b,
                     L"Damaged database: row 0 of page " + std::to_wstring(page) + L" has an impossible offset."});
  }
  {
    auto b = many;
    ASSERT_TRUE(testsupport::catalogNameAsLongValue(b));
    cases.push_back({"catalog names read as long values", b, L"Damaged database: a long value ..."});
  }
  {
    // read naively, these list Table000 once for each catalog row after it
    auto b = many;
    size_t page = 0;
    unsigned row = 0;
    ASSERT_TRUE(amplifying::catalog_pointers_to_one_row(b, "Table000 with a name", page, row));
    cases.push_back({"catalog rows leading to one row", b,
                     L"Damaged database: row " + std::to_wstring(row) + L" of page " + std::to_wstring(page) +
                         L" is reached twice by moved rows' pointers (a pass over a table reads each row once)."});
    b = many;
    ASSERT_TRUE(amplifying::catalog_owner_reads_name(b));
    cases.push_back({"catalog's Owner reading the slot of its Name", b,
                     L"Damaged database: the values of columns \"Name\" and \"Owner\" overlap in their row (each byte "
                     L"of a row belongs to one value)."});
  }
  if (dbtest::have_fixtures()) {
    // Access's own moved catalog rows, all made to lead to one row
    auto b = testsupport::ReadByteVector(dbtest::fixtures + "/nwind.mdb");
    size_t page = 0;
    unsigned row = 0;
    ASSERT_TRUE(amplifying::catalog_moved_rows_lead_to_one(b, page, row));
    cases.push_back({"Jet 3 catalog whose moved rows lead to one row", b,
                     L"Damaged database: row " + std::to_wstring(row) + L" of page " + std::to_wstring(page) +
                         L" is reached twice by moved rows' pointers (a pass over a table reads each row once)."});
  }
  {
    auto b = many;
    b[0x14] = 0;
    cases.push_back({"version byte of Jet 3", b,
                     L"Damaged database: the header's version byte is 0 (Jet 3), but the pages are laid out as "
                     L"Jet 4's (version byte 1)."});
  }
  if (dbtest::have_fixtures()) {
    auto b = testsupport::ReadByteVector(dbtest::fixtures + "/testV1997.mdb");
    b[0x14] = 1;
    cases.push_back({"Jet 3 fixture with the version byte of Jet 4", b,
                     L"Damaged database: the header's version byte is 1 (Jet 4), but the pages are laid out as "
                     L"Jet 3's (version byte 0)."});
  }
  // opened not at all: no reason
  {
    auto b = many;
    b[0x14] = 2;
    cases.push_back({"unknown version byte", b, L""});
    b = many;
    b[0x42] ^= 'p';
    cases.push_back({"password", b, L""});
    b = many;
    std::memcpy(b.data() + 4, "Standard ACE DB", 15);
    cases.push_back({"Access 2007", b, L""});
    cases.push_back({"no database", std::vector<uint8_t>(10000, 'x'), L""});
    cases.push_back({"empty", {}, L""});
    b.assign(many.begin(), many.begin() + 100);
    cases.push_back({"cut inside the header", b, L""});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(testsupport::WriteBytes(folder.file("d.mdb"), c.bytes)) << folder.file("d.mdb");
    const TableList got = read_table_list(folder.wfile("d.mdb"));
    EXPECT_TRUE(got.names.empty()) << got.names.size() << " names";
    EXPECT_TRUE(plain_table_names(folder.wfile("d.mdb")).empty());
    const std::wstring dots = L"...";
    if (c.damage.size() > 3 && c.damage.compare(c.damage.size() - 3, 3, dots) == 0) {
      EXPECT_EQ(c.damage.substr(0, c.damage.size() - 3), got.damage.substr(0, c.damage.size() - 3))
          << dataaccess::utf8(got.damage);
      EXPECT_EQ(L'.', got.damage.back());
    } else {
      EXPECT_EQ(c.damage, got.damage) << dataaccess::utf8(got.damage);
    }
    try {
      dao::DBEngine::OpenDatabase(folder.wfile("d.mdb"));
      ADD_FAILURE() << "opened";
    } catch (const dataaccess::SourcedError& f) {
      EXPECT_EQ(!c.damage.empty(), f.damaged()) << f.Number;
    }
  }
  EXPECT_EQ(L"", read_table_list(folder.wfile("missing.mdb")).damage);
  EXPECT_EQ(L"", read_table_list(folder.wpath()).damage);
  EXPECT_EQ(L"", read_table_list(L"").damage);
}

// Names are listed with control characters written \xHH and a backslash
// doubled, by the routine jetdump writes names with; other characters,
// beyond ASCII and beyond the basic plane too, stay as they are.
TEST(TableList, ControlCharactersInNamesAreEscaped) {
  // The name with a zero inside is given its length, as a plain literal would end at the zero.
  // "Stra\x00DF" is a literal of its own because the e after it is a hex digit and would be read
  // as part of the escape.
  const struct { std::wstring name, shown; } names[] = {
      {L"Plain", L"Plain"},
      {std::wstring(L"A\0B", 3), L"A\\x00B"},
      {L"Tab\there", L"Tab\\x09here"},
      {L"CR\rLF\n", L"CR\\x0DLF\\x0A"},
      {L"\x01\x1F\x7F", L"\\x01\\x1F\\x7F"},
      {L"C:\\x09", L"C:\\\\x09"},  // a backslash written as it is could not be told from an escape
      {L"\\", L"\\\\"},
      {L"Stra\x00DF" L"e \x20AC", L"Stra\x00DF" L"e \x20AC"},
      {L"", L""},
  };
  for (const auto& n : names) EXPECT_EQ(n.shown, listed_name(n.name)) << dataaccess::utf8(n.name);
  // The two units are a surrogate pair for U+1F3B5. Where wchar_t has 32 bits wide() can hold it
  // as one character, on Windows it takes two, and neither form may be escaped.
  std::wstring astral = dataaccess::wide(u"Note \xD83C\xDFB5");
  EXPECT_EQ(astral, listed_name(astral));

  const testsupport::ControlNames control = testsupport::controlNames();
  dbtest::TempFolder folder("control");
  EXPECT_TRUE(testsupport::WriteBytes(folder.file("c.mdb"), control.file)) << folder.file("c.mdb");
  const TableList got = read_table_list(folder.wfile("c.mdb"));
  EXPECT_EQ(L"", got.damage);
  EXPECT_EQ(control.shown, got.names);
  // the names themselves, unescaped, in the same order
  const std::vector<std::wstring> raw = plain_table_names(folder.wfile("c.mdb"));
  // ASSERT, as the loop below indexes both vectors with the same i.
  ASSERT_EQ(control.shown.size(), raw.size());
  // Ties the two functions together: escaping the raw names must give, entry by entry, what
  // read_table_list returned.
  for (size_t i = 0; i < raw.size(); ++i) EXPECT_EQ(control.shown[i], listed_name(raw[i]));
  // The literal is split because \04 would be read as one octal escape. The length 5 counts T, a,
  // b, the zero and the 4.
  EXPECT_EQ(std::wstring(L"Tab\0" L"4", 5), raw[1]);
}

}  // namespace
