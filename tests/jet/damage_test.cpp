// jetdump on damaged files, through its commands in process: every cut of
// every fixture at a page boundary, wrong version bytes, names holding
// control characters, rows sharing one long value, rows that would multiply
// what the file holds, and paths that are no regular file. A damaged file either gives exactly what the whole file
// gives, or fails: exit status 1, nothing on standard output, one line on
// standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "jet/dump.h"
#include "jet/jet.h"
#include "tests/support/file_bytes.h"
#include "amplifying_rows.h"
#include "shared_long_value.h"
#include "jet/writer.h"

namespace {

using testsupport::ReadByteVector;
using testsupport::WriteBytes;

std::string fixtures;  // from the command line; may be absent

// Named for this process, so that two trees' runs sharing one temporary
// folder never write each other's files.
std::string temp_path(const std::string& name) {
  return ::testing::TempDir() + "/jet_damage_" + std::to_string(getpid()) + "_" + name;
}

struct DumpRun {
  int status;
  std::string out, err;
};

std::string contents(std::FILE* f) {
  std::string s;
  std::rewind(f);
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

DumpRun jetdump(std::vector<std::string> args) {
  args.insert(args.begin(), "jetdump");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status = jet::jetdump(int(args.size()), argv.data(), out, err);
  return {status, contents(out), contents(err)};
}

bool one_line(const std::string& s) { return !s.empty() && s.find('\n') == s.size() - 1; }

// What a failure must look like.
void expect_failure(const DumpRun& r, const std::string& what) {
  EXPECT_EQ(1, r.status) << what;
  EXPECT_EQ("", r.out) << what;
  EXPECT_TRUE(one_line(r.err)) << what << ": [" << r.err << "]";
}

std::vector<std::string> table_names(const std::string& tables_output) {
  std::vector<std::string> names;
  size_t at = 0;
  while (at < tables_output.size()) {
    const size_t end = tables_output.find('\n', at);
    const std::string line = tables_output.substr(at, end - at);
    names.push_back(line.substr(0, line.find('\t')));
    at = end + 1;
  }
  return names;
}

// Every fixture cut at each of its page boundaries, from the last page down
// to none: tables, schema, and export of every table give the whole file's
// output, or fail as a failure must. A cut that loses pages the file needs
// must fail; nothing may come out shorter.
TEST(Truncation, EveryPageBoundaryOfEveryFixture) {
  const std::vector<std::string> names = {"testV1997.mdb", "test2V1997.mdb", "DateTestDatabase.mdb",
                                          "fixedNumericTestV2000.mdb", "overflowTestV2000.mdb",
                                          "test2V2003.mdb", "nwind.mdb"};
  if (fixtures.empty() || ReadByteVector(fixtures + "/nwind.mdb").empty())
    GTEST_SKIP() << "fixtures not found in [" << fixtures << "] (../shared/fixtures/mdb)";
  const std::string cut = temp_path("cut.mdb");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> whole = ReadByteVector(fixtures + "/" + name);
    ASSERT_FALSE(whole.empty());
    EXPECT_TRUE(WriteBytes(cut, whole)) << cut;
    const size_t page = whole[0x14] == 0 ? 2048 : 4096;
    struct Command {
      std::vector<std::string> args;
      DumpRun whole;
      int failed = 0, same = 0;
    };
    std::vector<Command> commands;
    // every table definition, the system tables too
    commands.push_back({{"tables", cut, "--system"}, {}});
    commands.push_back({{"schema", cut}, {}});
    commands.push_back({{"schema", cut, "--ddl=sqlite"}, {}});  // reads the index definitions too
    for (auto& c : commands) c.whole = jetdump(c.args);
    ASSERT_EQ(0, commands[0].whole.status) << commands[0].whole.err;
    ASSERT_EQ(0, commands[2].whole.status) << commands[2].whole.err;
    for (const std::string& table : table_names(commands[0].whole.out)) {
      commands.push_back({{"export", cut, table}, {}});
      // the other output forms hold the whole output back the same way
      commands.push_back({{"export", cut, table, "--format=json"}, {}});
      commands.push_back({{"export", cut, table, "--format=sql", "--dialect=mysql"}, {}});
    }
    for (size_t k = 3; k < commands.size(); ++k) {
      commands[k].whole = jetdump(commands[k].args);
      // the whole file exports every table but the linked ones
      if (commands[k].whole.status != 0)
        EXPECT_NE(std::string::npos, commands[k].whole.err.find("is linked from another database"))
            << commands[k].whole.err;
    }
    ASSERT_EQ(0, commands[1].whole.status) << commands[1].whole.err;

    for (size_t pages = whole.size() / page; pages-- > 0;) {
      ASSERT_EQ(0, ::truncate(cut.c_str(), off_t(pages * page)));
      for (Command& c : commands) {
        const DumpRun r = jetdump(c.args);
        const std::string what = c.args[0] + (c.args.size() > 2 ? " " + c.args[2] : "") + " cut at page " +
                                 std::to_string(pages) + " (" + std::to_string(pages * page) + " bytes)";
        if (r.status == 0 && c.whole.status == 0) {
          ++c.same;
          if (r.out != c.whole.out) {
            ADD_FAILURE() << what << ": exit 0 with other output than the whole file's";
            return;
          }
          EXPECT_EQ("", r.err) << what;
        } else {
          ++c.failed;
          expect_failure(r, what);
          if (r.status != 1) return;
        }
      }
    }
    for (const Command& c : commands) {
      // the cut to no pages at all fails for every command
      EXPECT_GT(c.failed, 0) << c.args[0];
    }
    std::printf("  %s: %zu pages; tables fails on %d cuts, schema on %d, its DDL on %d; %zu exports\n", name.c_str(),
                whole.size() / page, commands[0].failed, commands[1].failed, commands[2].failed, commands.size() - 3);
  }
  std::remove(cut.c_str());
}

// The issue's own cut: a Jet 3 file of 3 MB cut to 28,672 bytes.
TEST(Truncation, ACutCatalogIsNamed) {
  if (fixtures.empty() || ReadByteVector(fixtures + "/nwind.mdb").empty())
    GTEST_SKIP() << "fixtures not found in [" << fixtures << "]";
  auto b = ReadByteVector(fixtures + "/nwind.mdb");
  b.resize(28672);
  const std::string path = temp_path("nwind_cut.mdb");
  EXPECT_TRUE(WriteBytes(path, b)) << path;
  for (const char* command : {"tables", "schema"}) {
    const DumpRun r = jetdump({command, path});
    expect_failure(r, command);
    EXPECT_NE(std::string::npos, r.err.find("the file is truncated: it ends before page ")) << r.err;
  }
  std::remove(path.c_str());
}

// A version byte that names the other format, or no format: named as such,
// never taken for a password.
TEST(VersionByte, WrongOrUnknownIsNamed) {
  if (fixtures.empty() || ReadByteVector(fixtures + "/nwind.mdb").empty())
    GTEST_SKIP() << "fixtures not found in [" << fixtures << "]";
  struct Case {
    const char* file;
    uint8_t version;
    const char* message;
  };
  const Case cases[] = {
      {"testV1997.mdb", 1, "damaged database: the header's version byte is 1 (Jet 4), but the pages are laid out as Jet 3's (version byte 0)"},
      {"nwind.mdb", 1, "damaged database: the header's version byte is 1 (Jet 4), but the pages are laid out as Jet 3's (version byte 0)"},
      {"test2V2003.mdb", 0, "damaged database: the header's version byte is 0 (Jet 3), but the pages are laid out as Jet 4's (version byte 1)"},
      {"DateTestDatabase.mdb", 0, "damaged database: the header's version byte is 0 (Jet 3), but the pages are laid out as Jet 4's (version byte 1)"},
      {"test2V2003.mdb", 2, "unknown database version: the header's version byte is 2 (Jet 3 files have 0, Jet 4 files 1)"},
      {"testV1997.mdb", 0xFF, "unknown database version: the header's version byte is 255 (Jet 3 files have 0, Jet 4 files 1)"},
  };
  const std::string path = temp_path("version.mdb");
  for (const Case& c : cases) {
    auto b = ReadByteVector(fixtures + "/" + c.file);
    b[0x14] = c.version;
    EXPECT_TRUE(WriteBytes(path, b)) << path;
    const DumpRun r = jetdump({"tables", path});
    expect_failure(r, c.file);
    EXPECT_EQ("jetdump: " + path + ": " + c.message + "\n", r.err) << c.file << " " << int(c.version);
  }
  // a real password is still a password
  auto b = ReadByteVector(fixtures + "/testV1997.mdb");
  b[0x42] ^= 'p';
  EXPECT_TRUE(WriteBytes(path, b)) << path;
  EXPECT_EQ("jetdump: " + path + ": the database is protected by a password\n", jetdump({"tables", path}).err);
  std::remove(path.c_str());
}

// Control characters in table and column names are written \xHH and a
// backslash is doubled, so every table stays on one line of `tables` and
// every column on one line of `schema`; export takes the name either way.
TEST(Names, ControlCharactersAreEscaped) {
  namespace wr = jet::write;
  wr::DatabaseWriter db;
  db.add_table("TabQ1", {{"ColQ2", wr::ColumnType::Long}}).add_row({int64_t(7)});
  db.add_table("TabQ3", {{"ColQ4", wr::ColumnType::Long}});
  db.add_table("TabQ5", {{"ColQ6", wr::ColumnType::Long}});
  db.add_table("Back\\slash", {{"A", wr::ColumnType::Long}});
  std::vector<uint8_t> file = db.build();
  // Put a tab, a carriage return, a line feed and a NUL where the Qs are,
  // as a damaged catalog holds them (in whatever form the names are stored).
  const struct { char digit; uint8_t control; } marks[] = {
      {'1', '\t'}, {'2', '\r'}, {'3', '\n'}, {'4', 0}, {'5', 0x1F}, {'6', 0x7F}};
  int replaced = 0;
  for (size_t i = 0; i + 2 < file.size(); ++i) {
    for (const auto& m : marks) {
      if (file[i] == 'Q' && file[i + 1] == m.digit) { file[i] = m.control; ++replaced; }
      if (i + 3 < file.size() && file[i] == 'Q' && file[i + 1] == 0 && file[i + 2] == m.digit && file[i + 3] == 0) {
        file[i] = m.control;
        ++replaced;
      }
    }
  }
  ASSERT_GE(replaced, 6);
  const std::string path = temp_path("names.mdb");
  EXPECT_TRUE(WriteBytes(path, file)) << path;
  const DumpRun tables = jetdump({"tables", path});
  ASSERT_EQ(0, tables.status) << tables.err;
  for (const char* line : {"Back\\\\slash\t0\n", "Tab\\x091\t0\n", "Tab\\x0A3\t0\n", "Tab\\x1F5\t0\n"})
    EXPECT_NE(std::string::npos, tables.out.find(line)) << line << " in\n" << tables.out;
  for (char c : tables.out) EXPECT_TRUE(c == '\t' || c == '\n' || uint8_t(c) >= 0x20) << int(c);
  const DumpRun schema = jetdump({"schema", path});
  ASSERT_EQ(0, schema.status) << schema.err;
  for (const char* line : {"Tab\\x091\n\tCol\\x0D2\tLong Integer\t4\t", "Tab\\x0A3\n\tCol\\x004\t", "Tab\\x1F5\n\tCol\\x7F6\t"})
    EXPECT_NE(std::string::npos, schema.out.find(line)) << line << " in\n" << schema.out;
  const DumpRun exported = jetdump({"export", path, "Tab\\x091"});
  EXPECT_EQ(0, exported.status) << exported.err;
  EXPECT_EQ("Col\\x0D2\n7\n", exported.out);
  EXPECT_EQ(0, jetdump({"export", path, "Tab\t1"}).status) << "the name itself";
  std::remove(path.c_str());
}

// Many rows pointing at one long value: the export fails at the second row
// that reads it, naming the rule, instead of reading it again for each.
TEST(LongValues, ASharedValueIsReadOnce) {
  const std::string path = temp_path("shared.mdb");
  EXPECT_TRUE(WriteBytes(path, shared_long_value_file(2000, 70001))) << path;
  const DumpRun r = jetdump({"export", path, "Shared"});
  expect_failure(r, "export");
  EXPECT_NE(std::string::npos, r.err.find("is part of two long values (a long value belongs to one row, so a pass "
                                          "over a table reads each long-value row once)"))
      << r.err;
  // the first row alone is fine: the same value read by a restarted cursor
  jet::Database db = jet::Database::open(path);
  jet::RowCursor rows = db.table(u"Shared").rows();
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(70001u, rows.value(1).bytes.size());
    EXPECT_THROW(rows.next(), jet::Error);
    rows.restart();
  }
  EXPECT_EQ(0, jetdump({"schema", path}).status);
  std::remove(path.c_str());
}

// Rows that would multiply what the file holds: many moved rows leading to
// one row, a row whose 110 text columns read one slot, both at once, slots
// out of order, a moved row leading to a row read in its own place. Each
// export fails at the first row read a second time or the first overlap,
// with one line naming the rule and nothing on standard output, after
// giving no more rows than the file holds; tables and schema still answer.
TEST(AmplifyingRows, EachIsRefusedAsDamage) {
  using amplifying::Moved;
  struct Case {
    std::string what;
    std::vector<uint8_t> file;
    std::string table;
    std::string message;
    int rows_before;  // rows the cursor gives before it fails
  };
  std::vector<Case> cases;
  const std::string twice = "is reached twice by moved rows' pointers (a pass over a table reads each row once)";
  const std::string in_place =
      "is reached by a moved row's pointer and read in its own place too (a pass over a table reads each row once)";
  {
    const Moved m = amplifying::many_pointers_to_one_row(0, 1, false);
    ASSERT_GT(m.pointers, 600u);
    cases.push_back({"many moved rows leading to one row", m.file, "Moved",
                     "row 0 of page " + std::to_string(m.target_page) + " " + twice, 1});
  }
  {
    const Moved m = amplifying::many_pointers_to_one_row(2, 1, false, 2);
    cases.push_back({"two moved rows leading to one row, then pages without rows", m.file, "Moved",
                     "row 0 of page " + std::to_string(m.target_page) + " " + twice, 1});
    Moved unmarked = m;  // the row they lead to is read in its own place too
    amplifying::put16(unmarked.file, m.target_page * amplifying::kPage + amplifying::kRowTable,
                      uint16_t(amplifying::row_start(m.file, m.target_page, 0)));
    cases.push_back({"a moved row leading to a row read in its own place", unmarked.file, "Moved",
                     "row 0 of page " + std::to_string(m.target_page) + " " + in_place, 1});
  }
  const std::string one_slot =
      "the values of columns \"T000\" and \"T001\" overlap in their row (each byte of a row belongs to one value)";
  cases.push_back({"110 text columns reading one slot", amplifying::rows_reading_one_slot(40), "Wide", one_slot, 0});
  cases.push_back({"many moved rows leading to one row of 110 columns reading one slot",
                   amplifying::many_pointers_to_one_row(0, 110, true).file, "Moved", one_slot, 0});
  cases.push_back({"slots out of order", amplifying::overlapping_slots(), "Overlap",
                   "the values of columns \"A\" and \"C\" overlap in their row (each byte of a row belongs to one value)",
                   0});
  const std::string path = temp_path("amplifying.mdb");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(WriteBytes(path, c.file)) << path;
    const DumpRun r = jetdump({"export", path, c.table});
    expect_failure(r, "export");
    EXPECT_EQ("jetdump: " + path + ": damaged database: " + c.message + "\n", r.err);
    EXPECT_EQ(0, jetdump({"tables", path}).status);
    EXPECT_EQ(0, jetdump({"schema", path}).status);
    // in process: the rows given before the failure, on every pass
    jet::Database db = jet::Database::open(path);
    jet::RowCursor rows = db.table(jet::from_utf8(c.table)).rows();
    for (int pass = 0; pass < 2; ++pass) {
      int given = 0;
      try {
        while (rows.next()) ++given;
        ADD_FAILURE() << "the pass ended without a failure";
      } catch (const jet::Error& e) {
        EXPECT_EQ(jet::Error::Kind::Damaged, e.kind());
        EXPECT_EQ("damaged database: " + c.message, e.what());
      }
      EXPECT_EQ(c.rows_before, given) << "pass " << pass;
      rows.restart();
    }
  }
  // One moved row leading to its new place, marked as such, is a row like
  // any other: read once, through its pointer.
  {
    const Moved one = amplifying::many_pointers_to_one_row(1, 1, false, 2);
    EXPECT_TRUE(WriteBytes(path, one.file)) << path;
    const DumpRun r = jetdump({"export", path, "Moved"});
    EXPECT_EQ(0, r.status) << r.err;
    std::string text;
    for (int i = 0; i < 255; ++i) text += char('A' + i % 26);
    EXPECT_EQ("Id,T000\n1," + text + "\n", r.out);  // the header, then the one row
  }
  std::remove(path.c_str());
}

// A folder, a pipe and a device are refused at once, without reading (a
// pipe without a writer would otherwise block the open for ever).
TEST(Paths, OnlyRegularFilesAreOpened) {
  const std::string folder = temp_path("folder.mdb"), fifo = temp_path("fifo.mdb");
  ::mkdir(folder.c_str(), 0700);
  std::remove(fifo.c_str());
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  struct Case {
    std::string path, message;
  };
  const Case cases[] = {
      {fifo, "cannot open the file: it is not a regular file (a device or a pipe)"},
      {"/dev/null", "cannot open the file: it is not a regular file (a device or a pipe)"},
      {"/dev/zero", "cannot open the file: it is not a regular file (a device or a pipe)"},
  };
  for (const Case& c : cases) {
    const DumpRun r = jetdump({"tables", c.path});
    expect_failure(r, c.path);
    EXPECT_EQ("jetdump: " + c.path + ": " + c.message + "\n", r.err);
    try {
      jet::Database::open(c.path);
      ADD_FAILURE() << c.path << " opened";
    } catch (const jet::Error& e) {
      EXPECT_EQ(jet::Error::Kind::NotFound, e.kind());
    }
  }
  try {
    jet::Database::open(folder);
    ADD_FAILURE() << "a folder opened";
  } catch (const jet::Error& e) {
    EXPECT_STREQ("cannot open the file: it is a folder", e.what());
  }
  expect_failure(jetdump({"tables", folder}), "folder");
  ::rmdir(folder.c_str());
  std::remove(fifo.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc > 1) fixtures = argv[1];
  return RUN_ALL_TESTS();
}
