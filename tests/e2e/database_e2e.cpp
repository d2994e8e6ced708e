// The database browser end to end: starts Dorvane.exe and uses it as a user
// through its real windows. It searches a drive made for the test for
// "*.mdb", clicks a found database, opens the panel, presses Select and both
// reports, and reads the table list List2 and the report list List3 from
// outside; then a found file that is no database, and Select without a path.
//
//   database_e2e_test.exe --dorvane=PATH --drive=O:
//
// The drive must be empty but for a link "zlink" (with_drives.sh makes it
// so); the test writes its databases there with our writer. ADODEMO.MDB
// stands beside Dorvane.exe, as the build puts it.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/driver/driver.h"
#include "jet/writer.h"
#include "tests/support/file_bytes.h"
#include "tests/support/text.h"

using namespace driver;
namespace wr = jet::write;
using Strings = std::vector<std::wstring>;

namespace {

using testsupport::Joined;

std::wstring g_dorvane;  // Windows path of Dorvane.exe
std::wstring g_drive;    // "N:"

const Millis kStartWait(60000);
const Millis kWait(20000);

// Writes the file, making the folders on its way first.
bool WriteFileBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  testsupport::MakeParentFolders(path);
  return testsupport::WriteBytes(path, bytes);
}

// Dorvane shows its agreement on a first start and goes on to the main window
// on later ones, which its first-use record tells apart: the suite writes the
// record as a first start would when there is none, and removes it again.
const wchar_t kRecord[] = L"C:\\SAVE\\KV\\kv001.txt";
bool g_wroteRecord = false;

void WriteFirstUseRecordIfMissing() {
  if (GetFileAttributesW(kRecord) != INVALID_FILE_ATTRIBUTES) return;
  char date[64] = "";
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, sizeof date);
  const std::string text = std::string("https://www.kelvarin.example/\r\nDeveloper: quennick\r\n") +
                           "https://social.kelvarin.example/quennick\r\nDorvane\r\n" + date + "\r\n";
  g_wroteRecord = WriteFileBytes(kRecord, std::vector<uint8_t>(text.begin(), text.end()));
}

std::wstring Database() { return g_drive + L"\\Office\\Sales\\Orders.mdb"; }
std::wstring NoDatabase() { return g_drive + L"\\Notes\\shopping.mdb"; }

class DatabaseEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    wr::DatabaseWriter db;
    db.add_table("Orders", {{"Id", wr::ColumnType::Long}, {"Item", wr::ColumnType::Text, 40}})
        .add_row({int64_t(1), std::string("Lamp")});
    db.add_table("Archive", {{"Id", wr::ColumnType::Long}}, {true});  // hidden
    db.add_linked_table("Suppliers", "other.mdb", "Suppliers");
    db.add_table("Customers", {{"Id", wr::ColumnType::Long}});
    ASSERT_TRUE(WriteFileBytes(Database(), db.build()));
    ASSERT_TRUE(WriteFileBytes(NoDatabase(), std::vector<uint8_t>(3000, 'x')));
    WriteFirstUseRecordIfMissing();
  }
  static void TearDownTestSuite() {
    if (g_wroteRecord) DeleteFileW(kRecord);
  }

  void SetUp() override {
    ASSERT_FALSE(g_dorvane.empty()) << "pass --dorvane=PATH";
    const std::wstring folder = g_dorvane.substr(0, g_dorvane.find_last_of(L'\\'));
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((folder + L"\\ADODEMO.MDB").c_str()))
        << "ADODEMO.MDB is not beside Dorvane.exe";
    ASSERT_TRUE(dorvane.Start(g_dorvane, L"", folder)) << Narrow(dorvane.error());
    form1 = WaitTopByName(dorvane.pid(), L"Form1", kStartWait);
    ASSERT_NE(form1, nullptr) << "Form1 did not appear";
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(form1) && IsWindowEnabled(form1); }, kStartWait))
        << "Form1 is not shown";
    for (const wchar_t* name : {L"Text1", L"Text3", L"Drive1", L"List1", L"Command17", L"Picture6", L"List2",
                                L"Label30", L"List3", L"Label34", L"Command18", L"Command19", L"Command20",
                                L"Command21"}) {
      ASSERT_NE(FindControl(form1, name), nullptr) << "Form1 has no control " << Narrow(name);
    }
  }

  void TearDown() override {
    if (HWND box = FindMessageBox(dorvane.pid(), L"Search Result")) AnswerMessageBox(box, IDOK);
    dorvane.Close(Millis(5000));
  }

  HWND Control(const wchar_t* name) { return FindControl(form1, name); }

  void Search(const std::wstring& pattern) {
    SetText(Control(L"Text1"), L"");
    TypeChars(Control(L"Text1"), pattern);
    ASSERT_TRUE(WaitUntil([&] { return WindowText(Control(L"Text1")) == pattern; }, kWait));
    PressEnter(Control(L"Text1"));
    HWND box = WaitMessageBox(dorvane.pid(), L"Search Result", kWait);
    ASSERT_NE(box, nullptr) << "no summary box";
    ASSERT_TRUE(AnswerMessageBox(box, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(form1) != 0; }, kWait));
  }

  // Clicks the result naming path; the selected-path box shows it.
  void Pick(const std::wstring& path) {
    const Strings results = ListEntries(Control(L"List1"));
    const auto at = std::find(results.begin(), results.end(), path);
    ASSERT_NE(at, results.end()) << Narrow(path) << " not among" << Joined(results) << "\n  searched in ["
                                 << Narrow(WindowText(Control(L"Text2"))) << "]";
    ASSERT_TRUE(PickListEntry(Control(L"List1"), static_cast<int>(at - results.begin())));
    ASSERT_TRUE(WaitUntil([&] { return WindowText(Control(L"Text3")) == path; }, kWait));
    Sleep(100);  // the status mirror copies the selection at its next tick
  }

  // Presses a report button and waits for the report to end in its last line.
  Strings Report(const wchar_t* button, const std::wstring& last) {
    ClickButton(Control(button));
    Strings lines;
    EXPECT_TRUE(WaitUntil([&] {
      lines = ListEntries(Control(L"List3"));
      return !lines.empty() && lines.back() == last &&
             WindowText(Control(L"Label34")) == std::to_wstring(lines.size());
    }, kWait)) << Narrow(button) << ":" << Joined(lines)
        << "\n  Label34 reads " << Narrow(WindowText(Control(L"Label34")));
    return lines;
  }

  Process dorvane;
  HWND form1 = nullptr;
};

TEST_F(DatabaseEndToEnd, AFoundDatabaseListsItsTablesAndTheReportsRun) {
  const int drive = PickComboEntry(Control(L"Drive1"), g_drive);
  ASSERT_GE(drive, 0) << "Drive1 does not list " << Narrow(g_drive);
  const std::wstring lookIn = ComboSelection(Control(L"Drive1")).substr(0, 3);
  ASSERT_TRUE(WaitUntil([&] { return WindowText(Control(L"Text2")) == lookIn; }, kWait));
  Search(L"*.mdb");
  ASSERT_FALSE(HasFailure());
  Pick(Database());
  ASSERT_FALSE(HasFailure());

  HWND panel = Control(L"Picture6");
  EXPECT_FALSE(IsWindowVisible(panel)) << "the panel is hidden at start";
  ClickButton(Control(L"Command17"));
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(panel) != 0; }, kWait)) << "Open MDB shows the panel";

  ClickButton(Control(L"Command18"));
  const Strings want = {L"Customers", L"Orders"};  // no hidden, linked or system table
  Strings tables;
  EXPECT_TRUE(WaitUntil([&] {
    tables = ListEntries(Control(L"List2"));
    return tables == want && WindowText(Control(L"Label30")) == L"2";
  }, kWait)) << "tables:" << Joined(tables) << "\n  count " << Narrow(WindowText(Control(L"Label30")));

  const Strings info = Report(L"Command20", L"*** Success! ***");
  ASSERT_GE(info.size(), 8u);
  EXPECT_EQ(L"Opening Access Database ADODEMO.MDB...", info[0]);
  EXPECT_EQ(L"\t...Forward-Only Recordset", info[4]);
  EXPECT_EQ(L"Dumping contents of each record...", info[5]);
  EXPECT_EQ(L"\t1 | ", info[6].substr(0, 5)) << Narrow(info[6]);

  const Strings props = Report(L"Command21", L"*** Success! ***");
  ASSERT_FALSE(props.empty());
  EXPECT_EQ(L"*** *** *** *** *** Dumping contents of the Properties Collection for the Connection object "
            L"*** *** *** *** ***",
            props[0]);
  EXPECT_EQ(L"\tName = ", props[1].substr(0, 8));

  // A found file that is no database: an empty list, "0", no message.
  Pick(NoDatabase());
  ASSERT_FALSE(HasFailure());
  ClickButton(Control(L"Command18"));
  EXPECT_TRUE(WaitUntil([&] {
    return ListCount(Control(L"List2")) == 0 && WindowText(Control(L"Label30")) == L"0";
  }, kWait));
  Sleep(300);
  EXPECT_EQ(nullptr, FindMessageBox(dorvane.pid(), L"Kelvarin"));

  // Close hides the panel; Open MDB shows the last list and report again.
  ClickButton(Control(L"Command19"));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(panel); }, kWait));
  ClickButton(Control(L"Command17"));
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(panel) != 0; }, kWait));
  EXPECT_EQ(props, ListEntries(Control(L"List3")));

  // A new search empties the selected-path box: Select asks for a path.
  Search(L"*.zzz");
  ASSERT_FALSE(HasFailure());
  ClickButton(Control(L"Command18"));
  HWND box = WaitMessageBox(dorvane.pid(), L"Kelvarin", kWait);
  ASSERT_NE(box, nullptr) << "no message for Select without a path";
  EXPECT_EQ(L"Select database file path", MessageBoxText(box));
  EXPECT_TRUE(AnswerMessageBox(box, IDOK));
  EXPECT_TRUE(dorvane.Running());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!ReadEndToEndArgs("database_e2e_test", g_dorvane, g_drive)) return 2;
  return RUN_ALL_TESTS();
}
