// The database panel on the real main window: Open MDB and Close, Select on
// files our writer makes, on every shared fixture, on damaged copies of them
// (which list nothing and say so) and on files that cannot be opened (which
// list nothing and say nothing), and the two reports with ADODEMO.MDB missing, present, holding a
// table too large for a standard list and holding rows that would multiply
// the report. The path reaches the panel as a user
// gives it: a result of List1 is clicked and the status mirror (its timer
// advanced by hand) copies it into Label31.
//
//   database_panel_tests FIXTURES_FOLDER ADODEMO.MDB
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "dorvane/build_settings.h"
#include "dorvane/database/table_list.h"
#include "dorvane/main_window/forms.h"
#include "dorvane/main_window/search_times.h"
#include "jet/writer.h"
#include "tests/jet/amplifying_rows.h"
#include "tests/support/damaged_mdb.h"
#include "tests/support/file_bytes.h"
#include "tests/support/main_window.h"
#include "tests/support/temp_tree.h"
#include "tests/support/text.h"
#include "tests/support/toolkit_env.h"

using namespace dorvane;
using Strings = std::vector<std::wstring>;
namespace wr = jet::write;

namespace {

using testsupport::Entries;
using testsupport::Joined;
using testsupport::Narrow;
using testsupport::ReadByteVector;
using testsupport::Widen;
using testsupport::WriteBytes;

std::wstring g_fixtures;  // folder of the shared .mdb files (may be absent)
std::wstring g_adodemo;   // ADODEMO.MDB as the build made it

bool haveFixtures() { return !g_fixtures.empty() && !ReadByteVector(g_fixtures + L"\\nwind.mdb").empty(); }

// Select's message on a damaged database.
std::wstring damagedText(const std::wstring& path, const std::wstring& reason) {
  return L"The tables of " + path + L" could not be read!\r\n" + reason;
}

// An Authors table as the reports read it; ids from id(i).
std::vector<uint8_t> authors(int rows, int (*id)(int)) {
  wr::DatabaseWriter db;
  wr::TableWriter& t = db.add_table("Authors", {{"Au_ID", wr::ColumnType::Long},
                                                {"Author", wr::ColumnType::Text, 50},
                                                {"Year Born", wr::ColumnType::Integer}});
  for (int i = 0; i < rows; ++i)
    t.add_row({int64_t(id(i)), "Author " + std::to_string(i),
               i % 3 ? wr::Value{int64_t(1900 + i % 100)} : wr::Value{wr::Null{}}});
  return db.build();
}

const auto* const g_env = testsupport::UseToolkitEnvironment(DORVANE_TITLE);

// The main window is shown once for all tests (a load costs seconds under
// Wine); each test gets its own folder and a panel as at start.
class DatabasePanelTest : public testsupport::MainWindowSuite<> {
 protected:
  void SetUp() override {
    tree_ = std::make_unique<testsupport::TempTree>(L"C:", L"dorvane-dbpanel");
    folder_ = tree_->Root();
    ASSERT_TRUE(testsupport::FileExists(folder_));
    ASSERT_TRUE(CreateDirectoryW(app().c_str(), nullptr));
    folderSeam_.path = app();
    useFolder_.emplace(folderSeam_);
    boxes_ = std::make_unique<tk::MsgBoxScript>();
    panel().List2.Clear();
    panel().List3.Clear();
    panel().Label30.SetCaption(L"0");
    panel().Label34.SetCaption(L"0");
    panel().Picture6.SetVisible(true);
    form1().List1.Clear();
    form1().Text3.SetText(L"");
    window_->clock.Advance(1);
  }
  void TearDown() override {
    boxes_.reset();
    useFolder_.reset();
    tree_.reset();
  }

  static DatabasePanel& panel() { return form1().database; }
  std::wstring file(const std::wstring& name) const { return folder_ + L"\\" + name; }
  std::wstring app() const { return folder_ + L"\\app"; }
  const std::vector<tk::MsgBoxRecord>& shown() const { return boxes_->Shown(); }

  // The user clicks a result naming path; the mirror's next tick copies it.
  void pick(const std::wstring& path) {
    form1().List1.Clear();
    form1().List1.AddItem(path);
    form1().List1.SetListIndex(0);
    window_->clock.Advance(1);
    ASSERT_EQ(path, form1().Label31.Caption());
  }
  Strings selectTables(const std::wstring& path) {
    pick(path);
    panel().Command18.Press();
    return Entries(panel().List2);
  }
  Strings report(tk::CommandButton& button) {
    button.Press();
    Strings lines = Entries(panel().List3);
    EXPECT_EQ(std::to_wstring(lines.size()), panel().Label34.Caption());
    return lines;
  }

  std::unique_ptr<testsupport::TempTree> tree_;
  ReportFolder folderSeam_;  // the test's application folder, in place from SetUp to TearDown
  std::optional<UseReportFolder> useFolder_;
  std::wstring folder_;
  std::unique_ptr<tk::MsgBoxScript> boxes_;
};
TEST_F(DatabasePanelTest, OpenAndCloseShowThePanelAboveTheWindowAndKeepItsLists) {
  panel().Picture6.SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(panel().Picture6.hWnd()));
  panel().Command17.Press();
  EXPECT_TRUE(IsWindowVisible(panel().Picture6.hWnd()));
  // it covers Open MDB itself and the search controls, not the results list
  RECT panelRect, button, list1;
  GetWindowRect(panel().Picture6.hWnd(), &panelRect);
  GetWindowRect(panel().Command17.hWnd(), &button);
  GetWindowRect(form1().List1.hWnd(), &list1);
  POINT mid{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
  EXPECT_TRUE(PtInRect(&panelRect, mid));
  HWND atButton = WindowFromPoint(mid);
  EXPECT_TRUE(atButton == panel().Picture6.hWnd() || IsChild(panel().Picture6.hWnd(), atButton));
  EXPECT_LE(list1.bottom, panelRect.top);

  wr::DatabaseWriter db;
  db.add_table("Orders", {{"A", wr::ColumnType::Long}});
  ASSERT_TRUE(WriteBytes(file(L"a.mdb"), db.build())) << Narrow(file(L"a.mdb"));
  EXPECT_EQ(Strings{L"Orders"}, selectTables(file(L"a.mdb")));
  report(panel().Command20);
  const Strings reportLines = Entries(panel().List3);
  panel().Command19.Press();
  EXPECT_FALSE(IsWindowVisible(panel().Picture6.hWnd()));
  panel().Command17.Press();
  EXPECT_EQ(Strings{L"Orders"}, Entries(panel().List2));
  EXPECT_EQ(L"1", panel().Label30.Caption());
  EXPECT_EQ(reportLines, Entries(panel().List3));
  EXPECT_TRUE(shown().empty());
}

TEST_F(DatabasePanelTest, SelectWithAnEmptyPathBoxAsksForOneAndKeepsTheList) {
  panel().List2.AddItem(L"Kept");
  panel().Label30.SetCaption(L"1");
  form1().Label31.SetCaption(L"C:\\stale.mdb");
  panel().Command18.Press();
  ASSERT_EQ(1u, shown().size());
  EXPECT_EQ(L"Select database file path", shown()[0].prompt);
  EXPECT_EQ(0, shown()[0].style);
  EXPECT_EQ(DORVANE_TITLE, shown()[0].title);
  EXPECT_EQ(Strings{L"Kept"}, Entries(panel().List2));
  EXPECT_EQ(L"1", panel().Label30.Caption());
}

TEST_F(DatabasePanelTest, SelectListsThePlainTablesOfEachKindOfFile) {
  ASSERT_TRUE(WriteBytes(file(L"mixed.mdb"), testsupport::everyKindOfTable())) << Narrow(file(L"mixed.mdb"));
  wr::DatabaseWriter systemOnly;
  ASSERT_TRUE(WriteBytes(file(L"system.mdb"), systemOnly.build())) << Narrow(file(L"system.mdb"));
  ASSERT_TRUE(WriteBytes(file(L"notes.mdb"), std::vector<uint8_t>(10000, 'x'))) << Narrow(file(L"notes.mdb"));
  ASSERT_TRUE(WriteBytes(file(L"empty.mdb"), std::vector<uint8_t>())) << Narrow(file(L"empty.mdb"));

  struct Case { const wchar_t* path; Strings want; };
  const Case cases[] = {
      {L"mixed.mdb", {L"another", L"Plain"}},  // no hidden, linked or ODBC table
      {L"system.mdb", {}},
      {L"notes.mdb", {}},                      // no Access database
      {L"empty.mdb", {}},
      {L"missing.mdb", {}},
      {L"", {}},                               // the folder itself
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    panel().List2.AddItem(L"left from before");
    EXPECT_EQ(c.want, selectTables(file(c.path)));
    EXPECT_EQ(std::to_wstring(c.want.size()), panel().Label30.Caption());
    // a second Select gives the same list, not a doubled one
    panel().Command18.Press();
    EXPECT_EQ(c.want, Entries(panel().List2));
  }
  EXPECT_TRUE(shown().empty()) << "a file that cannot be opened shows no message";
}

TEST_F(DatabasePanelTest, ManyNamesRunOnIntoTheSecondColumnAndScrollSideways) {
  wr::DatabaseWriter many;
  Strings want;
  for (int i = 1; i <= 40; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Table%02d", i);
    many.add_table(name, {{"A", wr::ColumnType::Long}});
    want.push_back(Widen(name));
  }
  ASSERT_TRUE(WriteBytes(file(L"many.mdb"), many.build())) << Narrow(file(L"many.mdb"));
  EXPECT_EQ(want, selectTables(file(L"many.mdb")));
  EXPECT_EQ(L"40", panel().Label30.Caption());
  tk::DoEvents();  // the list is drawn again at the next repaint moment

  HWND list = panel().List2.hWnd();
  RECT client, first, second, last;
  GetClientRect(list, &client);
  SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  const int perColumn = std::max<int>(1, client.bottom / std::max<int>(1, first.bottom - first.top));
  ASSERT_LT(perColumn, 40);
  SendMessageW(list, LB_GETITEMRECT, perColumn, reinterpret_cast<LPARAM>(&second));
  EXPECT_EQ(first.top, second.top) << "the entry after a full column heads the next";
  EXPECT_GE(second.left, first.right);
  EXPECT_LT(second.left, client.right) << "the second column is in view";
  SendMessageW(list, LB_GETITEMRECT, 39, reinterpret_cast<LPARAM>(&last));
  EXPECT_GT(last.left, client.right) << "the rest lies to the right";
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(list, SB_HORZ, &info));
  EXPECT_GT(info.nMax, 1) << "a horizontal scroll bar reaches the further columns";
  EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & LBS_MULTICOLUMN);
}

TEST_F(DatabasePanelTest, EveryFixtureAndEveryDamagedCopyLeavesTheWindowWorking) {
  if (!haveFixtures()) GTEST_SKIP() << "shared fixtures not found";
  int fixtures = 0;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((g_fixtures + L"\\*.mdb").c_str(), &found);
  ASSERT_NE(INVALID_HANDLE_VALUE, h);
  do {
    const std::wstring path = g_fixtures + L"\\" + found.cFileName;
    SCOPED_TRACE(Narrow(path));
    const Strings listed = selectTables(path);
    EXPECT_FALSE(listed.empty());
    EXPECT_EQ(database::plain_table_names(path), listed);  // the engine's list, checked against mdbtools
    ++fixtures;
  } while (FindNextFileW(h, &found));
  FindClose(h);
  EXPECT_GE(fixtures, 7);

  // Damaged and foreign copies: truncated, scrambled, looping, protected,
  // Access 2007. A copy the engine finds damaged lists nothing and says so;
  // any other lists all the engine reads or, when it cannot be opened,
  // nothing, without a message.
  struct Hostile { std::string what; std::vector<uint8_t> bytes; };
  std::vector<Hostile> files;
  for (const wchar_t* name : {L"testV1997.mdb", L"nwind.mdb", L"test2V1997.mdb"}) {
    const auto original = ReadByteVector(g_fixtures + L"\\" + name);
    ASSERT_GT(original.size(), 8192u);
    const size_t page = original[0x14] == 0 ? 2048 : 4096;
    const std::string base = Narrow(name);
    for (size_t cut : {size_t(100), page, 3 * page, original.size() / 2})
      files.push_back({base + " cut at " + std::to_string(cut),
                       std::vector<uint8_t>(original.begin(), original.begin() + long(cut))});
    std::mt19937 random(5);
    for (int round = 0; round < 4; ++round) {
      auto b = original;
      for (int k = 0; k < 40; ++k) b[page + random() % (b.size() - page)] = uint8_t(random());
      files.push_back({base + " scrambled " + std::to_string(round), b});
    }
    auto looping = original;  // the catalog's definition continues on itself
    const uint32_t self = 2;
    std::memcpy(looping.data() + 2 * page + 4, &self, 4);
    files.push_back({base + " looping definition", looping});
    auto password = original;
    password[0x42] ^= 'p';
    files.push_back({base + " password", password});
    auto ace = original;
    std::memcpy(ace.data() + 4, "Standard ACE DB", 15);
    files.push_back({base + " Access 2007", ace});
  }
  int damaged = 0;
  for (const Hostile& f : files) {
    SCOPED_TRACE(f.what);
    ASSERT_TRUE(WriteBytes(file(L"h.mdb"), f.bytes)) << Narrow(file(L"h.mdb"));
    const database::TableList engine = database::read_table_list(file(L"h.mdb"));
    const size_t boxes = shown().size();
    const DWORD t0 = GetTickCount();
    const Strings listed = selectTables(file(L"h.mdb"));
    EXPECT_LT(GetTickCount() - t0, 10000u) << "no hang";
    EXPECT_EQ(std::to_wstring(listed.size()), panel().Label30.Caption());
    EXPECT_EQ(engine.names, listed);
    for (const auto& n : listed) EXPECT_FALSE(n.empty());
    if (engine.damage.empty()) {
      EXPECT_EQ(boxes, shown().size()) << "no message";
    } else {
      ++damaged;
      EXPECT_TRUE(listed.empty());
      ASSERT_EQ(boxes + 1, shown().size());
      EXPECT_EQ(damagedText(file(L"h.mdb"), engine.damage), shown().back().prompt);
    }
  }
  EXPECT_GE(damaged, 9) << "at least the cuts into the catalog and the looping definitions";
  // the window still answers
  EXPECT_TRUE(IsWindowVisible(form1().hWnd()));
  EXPECT_EQ(Strings{}, selectTables(file(L"none.mdb")));
}

// A database that the engine finds damaged (pages missing, a version byte
// that names the other format, an impossible row or a long value where the
// catalog holds its names) lists nothing, not even the tables read before
// the damage, shows "0" and says so: the file as picked and the engine's
// reason, under the application's title with an exclamation icon. A cut
// that keeps every page the catalog needs lists the whole file's tables.
TEST_F(DatabasePanelTest, ADamagedDatabaseListsNothingAndSaysSo) {
  struct Case {
    std::string what;
    std::vector<uint8_t> bytes;
    std::wstring reason;  // in full, or its start when it ends in "..."
    Strings whole;        // a cut's whole list, when it may list it instead
  };
  std::vector<Case> cases;
  const auto add = [&](std::string what, std::vector<uint8_t> bytes, std::wstring reason, Strings whole = {}) {
    cases.push_back({std::move(what), std::move(bytes), std::move(reason), std::move(whole)});
  };
  Strings many;
  const std::vector<uint8_t> manyFile = testsupport::manyTables(300, &many);
  std::sort(many.begin(), many.end());
  const auto cutAt = [](const std::vector<uint8_t>& b, size_t bytes) {
    return std::vector<uint8_t>(b.begin(), b.begin() + long(bytes));
  };
  const std::vector<size_t> catalog = testsupport::catalogDataPages(manyFile);
  ASSERT_GE(catalog.size(), 3u);
  add("300 tables cut after one page", cutAt(manyFile, 4096), L"Damaged database: the file is truncated.");
  add("300 tables cut inside the catalog", cutAt(manyFile, catalog[1] * 4096),
      L"Damaged database: the file is truncated: it ends before page " + std::to_wstring(catalog[1]) +
          L", which holds rows of a table.");
  {
    auto b = manyFile;
    const size_t page = testsupport::breakLastCatalogPage(b);
    add("300 tables, an impossible row on the catalog's last page", b,
        L"Damaged database: row 0 of page " + std::to_wstring(page) + L" has an impossible offset.");
    b = manyFile;
    ASSERT_TRUE(testsupport::catalogNameAsLongValue(b));
    add("300 tables, the catalog's names read as long values", b,
        L"Damaged database: a long value is longer than the file.");
    b = manyFile;
    b[0x14] = 0;
    add("300 tables, the version byte of Jet 3", b,
        L"Damaged database: the header's version byte is 0 (Jet 3), but the pages are laid out as Jet 4's "
        L"(version byte 1).");
  }
  if (haveFixtures()) {
    for (const wchar_t* name : {L"testV1997.mdb", L"test2V2003.mdb", L"nwind.mdb"}) {
      const auto original = ReadByteVector(g_fixtures + L"\\" + name);
      const size_t page = original[0x14] == 0 ? 2048 : 4096;
      const size_t pages = original.size() / page;
      const Strings whole = database::plain_table_names(g_fixtures + L"\\" + name);
      ASSERT_FALSE(whole.empty());
      for (size_t keep : {size_t(2), size_t(3), size_t(4), size_t(6), pages / 2, pages - 1})
        add(Narrow(name) + " cut at page " + std::to_string(keep), cutAt(original, keep * page),
            L"Damaged database: the file is truncated...", whole);
      auto b = original;
      b[0x14] = page == 2048 ? 1 : 0;
      add(Narrow(name) + " with the other format's version byte", b,
          page == 2048 ? L"Damaged database: the header's version byte is 1 (Jet 4), but the pages are laid out "
                         L"as Jet 3's (version byte 0)."
                       : L"Damaged database: the header's version byte is 0 (Jet 3), but the pages are laid out "
                         L"as Jet 4's (version byte 1).");
    }
  }
  int told = 0, wholeLists = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteBytes(file(L"d.mdb"), c.bytes)) << Narrow(file(L"d.mdb"));
    panel().List2.AddItem(L"left from before");
    panel().Label30.SetCaption(L"1");
    const size_t boxes = shown().size();
    const Strings listed = selectTables(file(L"d.mdb"));
    if (!c.whole.empty() && shown().size() == boxes) {
      EXPECT_EQ(c.whole, listed) << "a cut lists the whole file's tables or nothing";
      EXPECT_EQ(std::to_wstring(c.whole.size()), panel().Label30.Caption());
      ++wholeLists;
      continue;
    }
    EXPECT_EQ(Strings{}, listed);
    EXPECT_EQ(L"0", panel().Label30.Caption());
    ASSERT_EQ(boxes + 1, shown().size());
    const tk::MsgBoxRecord& box = shown().back();
    const std::wstring start = damagedText(file(L"d.mdb"), L"");
    EXPECT_EQ(start, box.prompt.substr(0, start.size()));
    const std::wstring reason = box.prompt.substr(std::min(start.size(), box.prompt.size()));
    if (c.reason.size() > 3 && c.reason.compare(c.reason.size() - 3, 3, L"...") == 0) {
      EXPECT_EQ(c.reason.substr(0, c.reason.size() - 3), reason.substr(0, c.reason.size() - 3)) << Narrow(reason);
      EXPECT_EQ(L'.', reason.back());
    } else {
      EXPECT_EQ(c.reason, reason) << Narrow(reason);
    }
    EXPECT_EQ(48, box.style);
    EXPECT_EQ(DORVANE_TITLE, box.title);
    ++told;
    // the list and the count are in place while the message stands
    EXPECT_EQ(L"0", panel().Label30.Caption());
  }
  EXPECT_GE(told, haveFixtures() ? 5 + 3 * 4 : 5);
  std::printf("  %d damaged files told, %d cuts listing the whole file's tables\n", told, wholeLists);
}

// Names from a damaged catalog holding a tab, CR, LF, NUL, 0x1F or DEL are
// listed with those characters written \xHH and a backslash doubled, as
// jetdump writes them: each stays one whole entry, and nothing is cut at a
// NUL.
TEST_F(DatabasePanelTest, ControlCharactersInTableNamesAreShownEscaped) {
  const testsupport::ControlNames names = testsupport::controlNames();
  ASSERT_TRUE(WriteBytes(file(L"control.mdb"), names.file)) << Narrow(file(L"control.mdb"));
  const Strings listed = selectTables(file(L"control.mdb"));
  EXPECT_EQ(names.shown, listed) << Joined(listed);
  EXPECT_EQ(std::to_wstring(names.shown.size()), panel().Label30.Caption());
  for (const std::wstring& entry : listed)
    for (wchar_t c : entry) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << Narrow(entry);
  // the list box holds each entry whole (a NUL would end it early)
  for (int i = 0; i < panel().List2.ListCount(); ++i) {
    const LRESULT length = SendMessageW(panel().List2.hWnd(), LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    EXPECT_EQ(static_cast<LRESULT>(names.shown[i].size()), length) << i;
  }
  EXPECT_TRUE(shown().empty());
}

// The files that cannot be opened at all keep their silence: no message, an
// empty list, "0". Among them an unknown version byte, a password, Access
// 2007, a file another program holds locked, and an empty Label31.
TEST_F(DatabasePanelTest, FilesThatCannotBeOpenedListNothingWithoutAMessage) {
  const std::vector<uint8_t> plain = testsupport::manyTables(3);
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  auto b = plain;
  b[0x14] = 2;
  files.push_back({"unknown version byte", b});
  b = plain;
  b[0x42] ^= 'p';
  files.push_back({"password", b});
  b = plain;
  std::memcpy(b.data() + 4, "Standard ACE DB", 15);
  files.push_back({"Access 2007", b});
  files.push_back({"no database", std::vector<uint8_t>(10000, 'x')});
  files.push_back({"cut inside its header", std::vector<uint8_t>(plain.begin(), plain.begin() + 100)});
  files.push_back({"empty", {}});
  for (const auto& f : files) {
    SCOPED_TRACE(f.first);
    ASSERT_TRUE(WriteBytes(file(L"s.mdb"), f.second)) << Narrow(file(L"s.mdb"));
    panel().List2.AddItem(L"left from before");
    EXPECT_EQ(Strings{}, selectTables(file(L"s.mdb")));
    EXPECT_EQ(L"0", panel().Label30.Caption());
  }
  {
    SCOPED_TRACE("locked");
    ASSERT_TRUE(WriteBytes(file(L"locked.mdb"), plain)) << Narrow(file(L"locked.mdb"));
    EXPECT_EQ(3u, selectTables(file(L"locked.mdb")).size()) << "readable while nobody holds it";
    HANDLE held = CreateFileW(file(L"locked.mdb").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    EXPECT_EQ(Strings{}, selectTables(file(L"locked.mdb")));
    EXPECT_EQ(L"0", panel().Label30.Caption());
    CloseHandle(held);
  }
  {
    SCOPED_TRACE("empty Label31");
    ASSERT_TRUE(WriteBytes(file(L"s.mdb"), plain)) << Narrow(file(L"s.mdb"));
    pick(file(L"s.mdb"));
    form1().List1.Clear();
    window_->clock.Advance(1);
    form1().Text3.SetText(file(L"s.mdb"));
    ASSERT_EQ(L"", form1().Label31.Caption());
    panel().List2.AddItem(L"left from before");
    panel().Command18.Press();
    EXPECT_EQ(Strings{}, Entries(panel().List2));
    EXPECT_EQ(L"0", panel().Label30.Caption());
  }
  EXPECT_TRUE(shown().empty()) << shown().size() << " messages";
}

TEST_F(DatabasePanelTest, ReportsWithoutTheDatabaseEndInTheirErrorReports) {
  const Strings info = report(panel().Command20);
  ASSERT_GE(info.size(), 3u + 1 + 8 + 4) << Joined(info);
  EXPECT_EQ(L"Opening Access Database ADODEMO.MDB...", info[0]);
  EXPECT_EQ(L"\t...Assumes ADODEMO.MDB is in the same directory", info[1]);
  EXPECT_EQ(L"\t...With Error Handling Using Connection Object", info[2]);
  EXPECT_EQ(L"*** ADO ERROR CONDITION! ***", info[3]);
  EXPECT_EQ(L"ADO Error #1:", info[4]);
  EXPECT_EQ(0u, (info.size() - 3 - 1 - 4) % 8) << "eight lines per provider error" << Joined(info);
  const size_t g = info.size() - 4;
  EXPECT_EQ(L"*** ERROR CONDITION! ***", info[g]);
  EXPECT_EQ(L"Zel Error # " + panel().lastError().number, info[g + 1]);
  EXPECT_EQ(L"\tGenerated by " + panel().lastError().source, info[g + 2]);
  EXPECT_EQ(L"\tDescription  " + panel().lastError().description, info[g + 3]);
  EXPECT_FALSE(panel().lastError().description.empty());

  const Strings props = report(panel().Command21);
  ASSERT_GE(props.size(), 1u + 4);
  EXPECT_EQ(L"*** ADO ERROR CONDITION! ***", props[0]) << "the two reports alone";
  EXPECT_EQ(L"*** ERROR CONDITION! ***", props[props.size() - 4]);
  EXPECT_TRUE(shown().empty());
}

TEST_F(DatabasePanelTest, ReportsOnTheDemoDatabaseSucceed) {
  ASSERT_TRUE(WriteBytes(app() + L"\\ADODEMO.MDB", ReadByteVector(g_adodemo))) << Narrow(app() + L"\\ADODEMO.MDB");
  const Strings info = report(panel().Command20);
  ASSERT_FALSE(info.empty());
  EXPECT_EQ(L"*** Success! ***", info.back()) << Joined(info);
  const auto dump = std::find(info.begin(), info.end(), L"Dumping contents of each record...");
  const auto columns = std::find(info.begin(), info.end(), L"Dumping properties of each column in the recordset...");
  ASSERT_LT(dump, columns);
  EXPECT_EQ(9, columns - dump - 1) << "authors 1 to 9";
  EXPECT_EQ(0, (info.end() - 1 - (columns + 1)) % 10) << "ten lines per column";
  EXPECT_EQ(L"\t1 | ", (dump + 1)->substr(0, 5));

  const Strings props = report(panel().Command21);
  EXPECT_EQ(L"*** Success! ***", props.back()) << Joined(props);
  std::vector<size_t> headers;
  for (size_t i = 0; i < props.size(); ++i)
    if (props[i].rfind(L"*** *** ***", 0) == 0) headers.push_back(i);
  ASSERT_EQ(4u, headers.size());
  headers.push_back(props.size() - 1);
  for (size_t k = 0; k + 1 < headers.size(); ++k) {
    EXPECT_EQ(0u, (headers[k + 1] - headers[k] - 1) % 4) << "four lines per property, dump " << k;
    EXPECT_EQ(L"\tName = ", props[headers[k] + 1].substr(0, 8));
  }
  EXPECT_TRUE(shown().empty());
}

// The event loop's turns during a long report, and the longest gap between
// them; the second turn presses both report buttons.
int g_ticks;
DWORD g_longestGap, g_lastTick;
void CALLBACK duringLongReport(HWND, UINT, UINT_PTR, DWORD) {
  const DWORD now = GetTickCount();
  g_longestGap = std::max(g_longestGap, now - g_lastTick);
  g_lastTick = now;
  if (++g_ticks == 2) {
    form1().database.Command21.Press();
    form1().database.Command20.Press();
  }
}

// A replaced ADODEMO.MDB whose authors all have ids below 10: the report
// lists 160,000 records, far more than a standard list holds, and yields
// while it writes. A click on a report button that arrives through those
// yields starts no second report. (The records are many so that the report
// lasts several of the timer's turns also where rows are read fast.)
TEST_F(DatabasePanelTest, ALongReportListsEveryRecordAndStaysResponsive) {
  constexpr int kRows = 160000;
  ASSERT_TRUE(WriteBytes(app() + L"\\ADODEMO.MDB", authors(kRows, [](int i) { return i % 9 + 1; })))
      << Narrow(app() + L"\\ADODEMO.MDB");
  g_ticks = 0;
  g_longestGap = 0;
  g_lastTick = GetTickCount();
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, duringLongReport);
  ASSERT_NE(0u, timer);
  g_lastTick = GetTickCount();
  Strings info;
  {
    ReportYield often{5};
    UseReportYield useOften(often);
    info = report(panel().Command20);
  }
  KillTimer(nullptr, timer);
  EXPECT_EQ(L"*** Success! ***", info.back());
  const auto dump = std::find(info.begin(), info.end(), L"Dumping contents of each record...");
  const auto columns = std::find(info.begin(), info.end(), L"Dumping properties of each column in the recordset...");
  EXPECT_EQ(kRows, columns - dump - 1);
  EXPECT_EQ(L"Opening Access Database ADODEMO.MDB...", info[0]) << "one report, not restarted";
  EXPECT_EQ(1, std::count(info.begin(), info.end(), L"*** Success! ***"));
  EXPECT_GE(g_ticks, 3) << "the event loop ran during the report";
  std::printf("  report of %d records: %d timer turns, longest gap %lu ms\n", kRows, g_ticks,
              static_cast<unsigned long>(g_longestGap));
}

// A replaced ADODEMO.MDB in which no author has an id below 10: the query
// reads every row and the report lists none, yet it yields while it reads
// (by rows read, not by lines written), and a click that arrives through
// those yields starts no second report.
TEST_F(DatabasePanelTest, AReportThatListsNothingYieldsWhileItReads) {
  constexpr int kRows = 1500000;
  ASSERT_TRUE(WriteBytes(app() + L"\\ADODEMO.MDB", authors(kRows, [](int i) { return i + 10; })))
      << Narrow(app() + L"\\ADODEMO.MDB");
  g_ticks = 0;
  g_longestGap = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, duringLongReport);
  ASSERT_NE(0u, timer);
  g_lastTick = GetTickCount();
  Strings info;
  DWORD took = 0;
  {
    ReportYield often{5};
    UseReportYield useOften(often);
    const DWORD t0 = GetTickCount();
    info = report(panel().Command20);
    took = GetTickCount() - t0;
  }
  KillTimer(nullptr, timer);
  const auto dump = std::find(info.begin(), info.end(), L"Dumping contents of each record...");
  ASSERT_NE(info.end(), dump) << Joined(info);
  EXPECT_EQ(L"Dumping properties of each column in the recordset...", *(dump + 1)) << "no record listed";
  EXPECT_EQ(L"\tDescription  There is no current record: the recordset is at its end.", info.back())
      << "with no record, the column properties have no current record";
  EXPECT_EQ(L"Opening Access Database ADODEMO.MDB...", info[0]) << "one report, not restarted";
  EXPECT_GE(g_ticks, 3) << "the event loop ran during the scan";
  std::printf("  report reading %d rows twice and listing none: %lu ms, %d timer turns, longest gap %lu ms\n",
              kRows, static_cast<unsigned long>(took), g_ticks, static_cast<unsigned long>(g_longestGap));
}

// The window made anew while a report runs (as a refresh does, from a click
// that arrives through the report's yields): the report stops and writes
// nothing into the new window's list.
void CALLBACK refreshDuringReport(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (g_ticks++ == 0) {
    form1().Unload();
    form1().Show();
  }
}

TEST_F(DatabasePanelTest, AReportStopsWhenItsWindowIsMadeAnew) {
  ASSERT_TRUE(WriteBytes(app() + L"\\ADODEMO.MDB", authors(40000, [](int i) { return i % 9 + 1; })))
      << Narrow(app() + L"\\ADODEMO.MDB");
  g_ticks = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, refreshDuringReport);
  ASSERT_NE(0u, timer);
  {
    ReportYield often{5};
    UseReportYield useOften(often);
    panel().Command20.Press();
  }
  KillTimer(nullptr, timer);
  ASSERT_EQ(1, g_ticks) << "the window was made anew during the report";
  EXPECT_TRUE(IsWindowVisible(form1().hWnd()));
  EXPECT_EQ(0, panel().List3.ListCount()) << Joined(Entries(panel().List3));
  EXPECT_EQ(L"0", panel().Label34.Caption());
  EXPECT_FALSE(panel().Picture6.Visible()) << "the panel is hidden again, as at start";
  EXPECT_TRUE(shown().empty());
}

// A list that fills before the report ends: the error reports still find
// room, and say why the report stopped.
TEST_F(DatabasePanelTest, AReportThatFillsItsListEndsWithTheReasonInTheList) {
  tk::Form small({L"FormSmall", L"", 0, 0, 4000, 3000, tk::FormSet()},
                 {{L"ListSmall", tk::Kind::ListBox, L"", 0, 0, 3000, 2000, tk::Set().Capacity(1000)}});
  small.Load();
  ASSERT_TRUE(WriteBytes(app() + L"\\ADODEMO.MDB", authors(2000, [](int i) { return i + 1; })))
      << Narrow(app() + L"\\ADODEMO.MDB");
  tk::ListBox& list = small.Get<tk::ListBox>(L"ListSmall");
  ListBoxLines lines(list);
  database::LastErrorTexts last;
  database::database_information(lines, app(), last, 5000);
  const Strings got = Entries(list);
  ASSERT_GE(got.size(), 5u);
  EXPECT_LE(got.size(), 1000u);
  EXPECT_EQ(L"*** ERROR CONDITION! ***", got[got.size() - 4]);
  EXPECT_EQ(L"Zel Error # 7", got[got.size() - 3]);
  EXPECT_EQ(L"\tDescription  Out of memory", got.back());
  EXPECT_EQ(L"7", last.number);
  small.Unload();
}

// The process's private bytes in MB.
double privateMegabytes(bool peak = false) {
  PROCESS_MEMORY_COUNTERS c = {};
  c.cb = sizeof c;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c)) return -1;
  return (peak ? c.PeakPagefileUsage : c.PagefileUsage) / 1048576.0;
}

// ADODEMO.MDB whose Authors rows are moved rows all leading to one row
// holding a name of 1,900 characters: read naively, the report listed that
// row once for each of its 18,000 pointers (70 MB of text in the list from a
// file of 152 KB). The second pointer is damage: the report lists the row
// once and ends with its error reports, naming the rule.
TEST_F(DatabasePanelTest, AReportOnRowsLeadingToOneRowListsItOnceAndSaysWhy) {
  const amplifying::Moved m = amplifying::authors_leading_to_one_row(20);
  ASSERT_GT(m.pointers, 15000u);
  ASSERT_TRUE(WriteBytes(app() + L"\\ADODEMO.MDB", m.file)) << Narrow(app() + L"\\ADODEMO.MDB");
  const double before = privateMegabytes();
  const DWORD t0 = GetTickCount();
  const Strings info = report(panel().Command20);
  const DWORD took = GetTickCount() - t0;
  const double after = privateMegabytes();
  const auto dump = std::find(info.begin(), info.end(), L"Dumping contents of each record...");
  ASSERT_NE(info.end(), dump) << Joined(info);
  ASSERT_LT(dump + 5, info.end());
  EXPECT_EQ(L"\t1 | ", (dump + 1)->substr(0, 5));
  EXPECT_EQ(L"*** ADO ERROR CONDITION! ***", *(dump + 2)) << "the row is listed once";
  EXPECT_EQ(L"\tDescription  The table 'Authors' cannot be read: damaged database: row 0 of page " +
                std::to_wstring(m.target_page) +
                L" is reached twice by moved rows' pointers (a pass over a table reads each row once).",
            *(dump + 5));
  EXPECT_EQ(L"*** ERROR CONDITION! ***", info[info.size() - 4]);
  EXPECT_LT(info.size(), 40u);
  EXPECT_TRUE(shown().empty());
  std::printf("  Database Information on a crafted ADODEMO.MDB of %zu KB (%u moved rows leading to one row): "
              "%zu lines, %lu ms, private bytes %.1f MB before, %.1f MB after (peak %.1f MB)\n",
              m.file.size() / 1024, m.pointers, info.size(), static_cast<unsigned long>(took), before, after,
              privateMegabytes(true));
}

// The text of a report is bounded as its lines are: on the panel's own list
// a report that reaches the bound ends with its error reports, error 7 "Out
// of memory", and the lines before it stay.
TEST_F(DatabasePanelTest, AReportThatReachesItsTextBoundEndsWithTheReasonInTheList) {
  ASSERT_TRUE(WriteBytes(app() + L"\\ADODEMO.MDB", authors(2000, [](int i) { return i % 9 + 1; })))
      << Narrow(app() + L"\\ADODEMO.MDB");
  ListBoxLines lines(panel().List3);
  database::LastErrorTexts last;
  constexpr size_t kLimit = 20000;  // bytes of UTF-16: some 400 records of about 25 characters
  database::database_information(lines, app(), last, 10, kLimit);
  const Strings got = Entries(panel().List3);
  ASSERT_GE(got.size(), 100u);
  size_t bytes = 0;
  size_t at = 0;
  while (at < got.size() && got[at] != L"*** ADO ERROR CONDITION! ***") bytes += 2 * got[at++].size();
  EXPECT_LE(bytes, kLimit);
  EXPECT_GT(bytes, kLimit - 200) << "the lines up to the bound are written";
  ASSERT_EQ(at + 1 + 4, got.size()) << Joined(got);
  EXPECT_EQ(L"*** ERROR CONDITION! ***", got[got.size() - 4]);
  EXPECT_EQ(L"Zel Error # 7", got[got.size() - 3]);
  EXPECT_EQ(L"\tGenerated by Dorvane", got[got.size() - 2]);
  EXPECT_EQ(L"\tDescription  Out of memory", got.back());
  EXPECT_EQ(L"7", last.number);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int wargc = 0;
  wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
  std::vector<std::wstring> args;
  for (int i = 1; i < wargc; ++i)
    if (wargv[i][0] != L'-') args.push_back(wargv[i]);
  LocalFree(wargv);
  if (args.size() > 0) g_fixtures = args[0];
  if (args.size() > 1) g_adodemo = args[1];
  for (std::wstring* p : {&g_fixtures, &g_adodemo})
    for (wchar_t& c : *p)
      if (c == L'/') c = L'\\';
  return RUN_ALL_TESTS();
}
