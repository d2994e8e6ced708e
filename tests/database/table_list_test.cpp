// The table list: DAO's TableDefs with their attributes, the plain tables
// of every shared fixture (natively checked against mdb-tables), files
// that are no database, and hostile files, which give whatever could be
// read and never a crash or a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "dataaccess/dao.h"
#include "dorvane/database/reports.h"
#include "tests/database/support.h"
#include "dorvane/database/table_list.h"
#include "jet/writer.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace dorvane::database;
namespace dao = dataaccess::dao;
namespace wr = jet::write;
using dbtest::w;

TEST(TableList, TableDefsCarryDaoAttributesAndOnlyPlainTablesAreListed) {
  wr::DatabaseWriter db;
  db.add_table("Plain", {{"A", wr::ColumnType::Long}});
  db.add_table("Secret", {{"A", wr::ColumnType::Long}}, {true});
  db.add_linked_table("Linked", "other.mdb", "T");
  db.add_odbc_table("Remote", "ODBC;DSN=x", "dbo.T");
  db.add_table("another", {{"A", wr::ColumnType::Long}});
  dbtest::TempFolder folder("attributes");
  dbtest::write_bytes(folder.file("a.mdb"), db.build());

  dao::Database d = dao::DBEngine::OpenDatabase(folder.wfile("a.mdb"));
  std::vector<std::pair<std::wstring, int32_t>> defs;
  for (const dao::TableDef& t : d.TableDefs) defs.emplace_back(t.Name, t.Attributes);
  d.Close();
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
  dbtest::write_bytes(folder.file("notes.mdb"), std::vector<uint8_t>(10000, 'x'));
  dbtest::write_bytes(folder.file("empty.mdb"), {});
  EXPECT_TRUE(plain_table_names(folder.wfile("notes.mdb")).empty());
  EXPECT_TRUE(plain_table_names(folder.wfile("empty.mdb")).empty());
  EXPECT_TRUE(plain_table_names(folder.wfile("missing.mdb")).empty());
  EXPECT_TRUE(plain_table_names(L"").empty());
  EXPECT_TRUE(plain_table_names(folder.wpath()).empty());  // a folder
  try {
    dao::DBEngine::OpenDatabase(folder.wfile("notes.mdb"));
    ADD_FAILURE();
  } catch (const dataaccess::Failure& f) {
    EXPECT_EQ(f.Number, 3343);
  }

  wr::DatabaseWriter system_only;
  dbtest::write_bytes(folder.file("system.mdb"), system_only.build());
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
  dbtest::write_bytes(folder.file("many.mdb"), many.build());
  EXPECT_EQ(plain_table_names(folder.wfile("many.mdb")), want);
}

#ifndef _WIN32
// mdb-tables' user tables of a file, one per line; false when it cannot run.
bool mdb_tables(const std::string& file, std::vector<std::wstring>& out) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    execlp("mdb-tables", "mdb-tables", "-1", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) out.push_back(w(text.substr(at, end - at)));
    at = end + 1;
  }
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
    if (!mdb_tables(entry.path().string(), theirs)) GTEST_SKIP() << "mdb-tables cannot run";
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    EXPECT_EQ(ours, theirs);
#endif
  }
  EXPECT_GE(files, 7);
}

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
    const auto original = dbtest::read_bytes(dbtest::fixtures + "/" + name);
    const size_t ps = original[0x14] == 0 ? 2048 : 4096;
    for (size_t cut : {size_t(100), ps, 3 * ps, original.size() / 2, original.size() - 1})
      files.push_back({std::string(name) + " cut at " + std::to_string(cut),
                       std::vector<uint8_t>(original.begin(), original.begin() + long(cut))});
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
      auto b = original;
      for (int k = 0; k < 40; ++k) b[ps + random() % (b.size() - ps)] = uint8_t(random());
      files.push_back({std::string(name) + " scrambled " + std::to_string(round), b});
    }
    {
      auto b = original;  // the catalog's definition continues on itself
      put32(b, 2 * ps + 4, 2);
      files.push_back({std::string(name) + " looping definition", b});
    }
    {
      auto b = original;
      b[0x42] ^= 'p';
      files.push_back({std::string(name) + " password", b});
    }
    {
      auto b = original;
      std::memcpy(b.data() + 4, "Standard ACE DB", 15);
      files.push_back({std::string(name) + " Access 2007", b});
    }
  }
  dbtest::TempFolder folder("hostile");
  int listed = 0;
  for (const Hostile& h : files) {
    SCOPED_TRACE(h.what);
    dbtest::write_bytes(folder.file("h.mdb"), h.bytes);
    const auto names = plain_table_names(folder.wfile("h.mdb"));
    for (const auto& n : names) EXPECT_FALSE(n.empty());
    listed += !names.empty();
  }
  EXPECT_GT(listed, 0);  // scrambled data pages leave the catalog readable
  // the reports on damaged copies of ADODEMO.MDB
  const auto adodemo = dbtest::read_bytes(dbtest::adodemo);
  ASSERT_FALSE(adodemo.empty());
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round) {
    auto b = adodemo;
    for (int k = 0; k < 60; ++k) b[4096 + random() % (b.size() - 4096)] = uint8_t(random());
    if (round % 5 == 0) b.resize(b.size() / 2);
    dbtest::TempFolder app("hostile-report");
    const std::wstring folder_text = app.app_folder_with(b);
    for (int which = 0; which < 2; ++which) {
      std::vector<std::wstring> lines;
      VectorLines list(lines);
      LastErrorTexts last;
      if (which == 0) database_information(list, folder_text, last);
      else database_properties(list, folder_text, last);
      ASSERT_FALSE(lines.empty());
      const bool ok = lines.back() == L"*** Success! ***" ||
                      lines[lines.size() - 4] == L"*** ERROR CONDITION! ***";
      EXPECT_TRUE(ok) << round << ": " << dataaccess::utf8(lines.back());
    }
  }
}

}  // namespace
