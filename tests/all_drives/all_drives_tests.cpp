// Search all Drives and Search and Copy Trawlbox.ocx on the real main window
// and the real search control, in a prefix whose drives are C:, Z: and the
// letters in DORVANE_DRIVES (with_drives.sh), with scripted answers for the
// message boxes and a hand-advanced clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "dorvane/build_settings.h"
#include "dorvane/main_window/forms.h"
#include "dorvane/main_window/search_times.h"
#include "tests/support/file_bytes.h"
#include "tests/support/main_window.h"
#include "tests/support/remove_tree.h"
#include "tests/support/temp_tree.h"
#include "tests/support/text.h"
#include "tests/support/times_of_day.h"
#include "tests/support/toolkit_env.h"

using namespace dorvane;
using Strings = std::vector<std::wstring>;

namespace {

using testsupport::BytesOrMissing;
using testsupport::Entries;
using testsupport::FoldersAWalkEnters;
using testsupport::LastLine;
using testsupport::Lower;
using testsupport::g_timesOfDay;
using testsupport::Narrow;
using testsupport::NextTimeOfDay;
using testsupport::TimeAt;
using testsupport::WriteBytes;

std::wstring drivesGiven() { return testsupport::EnvText(L"DORVANE_DRIVES"); }

SYSTEMTIME pinned() { return TimeAt(9, 41, 7); }

const auto* const g_env = testsupport::UseToolkitEnvironment(DORVANE_TITLE);

// The window is shown once per run; each test starts from an empty list.
class MainWindowOnDrives : public testsupport::MainWindowSuite<pinned> {
 protected:
  void SetUp() override {
    boxes_ = std::make_unique<tk::MsgBoxScript>();
    form1().List1.Clear();
    form1().Text3.SetText(L"");
    form1().Drive1.SetDrive(L"C:");
    window_->clock.Advance(1);  // the mirror: drive count, look-in box
  }
  void TearDown() override { boxes_.reset(); }
  bool needControl() {
    if (form1().Trawler1.created()) return true;
    std::printf("[  SKIPPED ] the search control is not registered in this prefix\n");
    return false;
  }
  const std::vector<tk::MsgBoxRecord>& shown() const { return boxes_->Shown(); }

  std::unique_ptr<tk::MsgBoxScript> boxes_;
};
class OnThreeDrives : public MainWindowOnDrives {};
class OnSixDrives : public MainWindowOnDrives {};
class Component : public MainWindowOnDrives {};
class UnreadableDrive : public MainWindowOnDrives {};

const wchar_t kConfirmTail[] =
    L" in all drives?\r\nThis will take long search and cannot be stop once started.\r\nDo you want to continue?";

}  // namespace

TEST_F(OnThreeDrives, DriveTable) {
  struct Case { const wchar_t* count; Strings want; } cases[] = {
      {L"1", {L"C:"}},
      {L"2", {L"C:", L"D:"}},
      {L"3", {L"C:", L"D:", L"E:"}},
      {L"4", {L"C:", L"D:", L"E:", L"F:"}},
      {L"5", {L"C:", L"D:", L"E:", L"F:", L"G:"}},
      {L"6", {}}, {L"0", {}}, {L"", {}}, {L" 3", {}}, {L"3 ", {}}, {L"03", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.want, dorvane::AllDrives::drivesForCount(c.count)) << "count \"" << Narrow(c.count) << "\"";
}

// C:, E: and Z: make three drives: C:, D: and E: are searched, whatever the
// letters. D: is missing and yields nothing, without a message of its own.
TEST_F(OnThreeDrives, ThreeDrivesSearchCDAndE) {
  ASSERT_EQ(L"e", drivesGiven()) << "run by with_drives.sh with the drive e";
  if (!needControl()) return;
  Form1& f = form1();
  Form2& host = form2();
  ASSERT_EQ(L"3", f.Label12.Caption());
  CreateDirectoryW(L"E:\\sub", nullptr);
  ASSERT_TRUE(WriteBytes(L"E:\\found.dvk", "")) << Narrow(L"E:\\found.dvk");
  ASSERT_TRUE(WriteBytes(L"E:\\sub\\two.dvk", "")) << Narrow(L"E:\\sub\\two.dvk");
  f.Text1.SetText(L"*.dvk");
  f.Text3.SetText(L"C:\\before.txt");
  boxes_->Answer(IDYES);
  f.allDrives.Command11.Press();
  ASSERT_EQ(2u, shown().size()) << "the confirmation and the summary, nothing between";
  EXPECT_EQ(L"Are you sure you want to search *.dvk" + std::wstring(kConfirmTail), shown()[0].prompt);
  EXPECT_EQ(36, shown()[0].style);
  EXPECT_EQ(timeOfDayText(pinned()), shown()[0].title) << "titled with the current time";
  EXPECT_EQ(L"Search Result", shown()[1].title);
  EXPECT_NE(std::wstring::npos, shown()[1].prompt.find(L"\r\nResult found: 2\r\n"));
  EXPECT_NE(std::wstring::npos, shown()[1].prompt.find(L"\r\nKeyword: *.dvk\r\n"));
  EXPECT_EQ(L"Last Drive searched:E:", LastLine(shown()[1].prompt));
  Strings got = Entries(f.List1);
  ASSERT_EQ(2u, got.size());
  EXPECT_EQ(L"e:\\sub\\two.dvk", Lower(got[0]));
  EXPECT_EQ(L"e:\\found.dvk", Lower(got[1]));
  EXPECT_EQ(L"", f.Text3.Text());
  EXPECT_EQ(L"Finish search!", f.Caption());
  EXPECT_EQ(L"2", f.Label4.Caption());
  EXPECT_TRUE(IsWindowEnabled(f.hWnd()));
  EXPECT_FALSE(host.Timer5.Running()) << "the summary stops the clock";
  EXPECT_EQ(timeOfDayText(pinned()), host.Text1.Text());
  // Every folder of C: and of E: (their roots included), once.
  EXPECT_EQ(std::to_wstring(FoldersAWalkEnters(L"C:\\") + 1 + FoldersAWalkEnters(L"E:\\") + 1), f.Label20.Caption());
  EXPECT_EQ(L"e:", f.Drive1.Drive().substr(0, 2)) << "E:, the last drive, stays chosen";
}

TEST_F(OnThreeDrives, NoLeavesEverythingAndShowsNoSummary) {
  Form1& f = form1();
  Form2& host = form2();
  f.List1.AddItem(L"C:\\kept.txt");
  f.Text3.SetText(L"C:\\kept.txt");
  host.Text1.SetText(L"an earlier start");
  f.Text1.SetText(L"*.txt");
  boxes_->Answer(IDNO);
  f.allDrives.Command11.Press();
  ASSERT_EQ(1u, shown().size());
  EXPECT_EQ(L"Are you sure you want to search *.txt" + std::wstring(kConfirmTail), shown()[0].prompt);
  EXPECT_EQ(Strings{L"C:\\kept.txt"}, Entries(f.List1));
  EXPECT_EQ(L"C:\\kept.txt", f.Text3.Text());
  EXPECT_EQ(L"an earlier start", host.Text1.Text());
  EXPECT_TRUE(host.Timer5.Running()) << "the clock stays on";
  EXPECT_EQ(L"00:00:00", f.Label29.Caption());
  host.Timer5.SetEnabled(false);
}

TEST_F(OnThreeDrives, EmptyPatternAsksNothing) {
  Form1& f = form1();
  f.List1.AddItem(L"C:\\kept.txt");
  f.Text1.SetText(L"");
  f.allDrives.Command11.Press();
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(1, f.List1.ListCount());
  EXPECT_TRUE(form2().Timer5.Running());
  form2().Timer5.SetEnabled(false);
}

// Six drives (C:, D: to G:, Z:): confirmed, nothing is searched, and the
// summary reports what the list held.
TEST_F(OnSixDrives, SixDrivesSearchNothingAndStillShowTheSummary) {
  ASSERT_EQ(L"defg", drivesGiven()) << "run by with_drives.sh with the drives defg";
  Form1& f = form1();
  ASSERT_EQ(L"6", f.Label12.Caption());
  ASSERT_TRUE(WriteBytes(L"D:\\would-be-found.dvk", "")) << Narrow(L"D:\\would-be-found.dvk");
  f.List1.AddItem(L"C:\\one.txt");
  f.List1.AddItem(L"C:\\two.txt");
  f.Text1.SetText(L"*.dvk");
  f.Text3.SetText(L"C:\\one.txt");
  const std::wstring caption = f.Caption();
  boxes_->Answer(IDYES);
  f.allDrives.Command11.Press();
  ASSERT_EQ(2u, shown().size());
  EXPECT_EQ(36, shown()[0].style);
  EXPECT_EQ(L"Search Result", shown()[1].title);
  EXPECT_NE(std::wstring::npos, shown()[1].prompt.find(L"\r\nResult found: 2\r\n"));
  EXPECT_NE(std::wstring::npos, shown()[1].prompt.find(L"\r\nKeyword: *.dvk\r\n"));
  EXPECT_EQ((Strings{L"C:\\one.txt", L"C:\\two.txt"}), Entries(f.List1)) << "the list keeps what it held";
  EXPECT_EQ(caption, f.Caption()) << "the caption is not changed";
  EXPECT_EQ(L"", f.Text3.Text());
  EXPECT_EQ(L"0", form2().Label1.Tag()) << "the folder counter is reset";
  window_->clock.Advance(1);
  EXPECT_EQ(L"0", f.Label20.Caption()) << "no folder entered";
}

namespace {
// Where the copy goes: the application-path box when the window has one
// (pointed at a folder of the test), otherwise the program's folder.
std::wstring copyFolder() {
  if (tk::TextBox* text4 = form1().Find<tk::TextBox>(L"Text4")) {
    CreateDirectoryW(L"C:\\dorvane-app", nullptr);
    text4->SetText(L"C:\\dorvane-app");
    return L"C:\\dorvane-app";
  }
  return tk::App::Path();
}
}  // namespace

// The component on D: only (two copies): the first hit in the walk's order is
// selected and copied over an older "Trawl Box.ocx".
TEST_F(Component, FoundOnDOnlyIsSelectedAndCopied) {
  ASSERT_EQ(L"d", drivesGiven()) << "run by with_drives.sh with the drive d";
  if (!needControl()) return;
  Form1& f = form1();
  const std::wstring target = copyFolder() + L"\\Trawl Box.ocx";
  ASSERT_TRUE(WriteBytes(target, "an older copy")) << Narrow(target);
  CreateDirectoryW(L"D:\\a", nullptr);
  CreateDirectoryW(L"D:\\b", nullptr);
  ASSERT_TRUE(WriteBytes(L"D:\\a\\Trawlbox.ocx", "copy in a")) << Narrow(L"D:\\a\\Trawlbox.ocx");
  // subfolders go last to first: b is the first hit
  ASSERT_TRUE(WriteBytes(L"D:\\b\\Trawlbox.ocx", "copy in b")) << Narrow(L"D:\\b\\Trawlbox.ocx");
  f.Text1.SetText(L"*.txt");
  f.allDrives.Command9.Press();
  ASSERT_EQ(1u, shown().size()) << "no summary, no message of the walk";
  EXPECT_EQ(L"File copied!", shown()[0].prompt);
  EXPECT_EQ(64, shown()[0].style);
  EXPECT_EQ(L"KELVARIN", shown()[0].title);
  Strings got = Entries(f.List1);
  ASSERT_EQ(2u, got.size()) << "nothing on C:";
  EXPECT_EQ(L"d:\\b\\trawlbox.ocx", Lower(got[0]));
  EXPECT_EQ(0, f.List1.ListIndex());
  EXPECT_EQ(got[0], f.Text3.Text()) << "the selection's Click fills the selected-path box";
  EXPECT_EQ("copy in b", BytesOrMissing(target));
  EXPECT_EQ(L"Trawlbox.ocx", f.Text1.Text()) << "the pattern box keeps the name";
  EXPECT_EQ(L"Finish search!", f.Caption());
  EXPECT_EQ(L"2", f.Label4.Caption());
  EXPECT_TRUE(IsWindowEnabled(f.hWnd()));
  EXPECT_FALSE(form2().Timer5.Running()) << "no clock";
  DeleteFileW(target.c_str());
  testsupport::RemoveTree(L"D:\\a");
  testsupport::RemoveTree(L"D:\\b");
}

// The first hit lies in a folder whose name ends in "." beside its twin
// without it (made here through the \\?\ form; Linux-side shares hold such
// names): the copy is made of exactly the selected file.
TEST_F(Component, AHitInAFolderEndingInADotIsCopiedExactly) {
  ASSERT_EQ(L"d", drivesGiven()) << "run by with_drives.sh with the drive d";
  if (!needControl()) return;
  Form1& f = form1();
  const std::wstring target = copyFolder() + L"\\Trawl Box.ocx";
  DeleteFileW(target.c_str());
  ASSERT_TRUE(CreateDirectoryW(L"D:\\b", nullptr));
  ASSERT_TRUE(CreateDirectoryW(L"\\\\?\\D:\\b.", nullptr));
  ASSERT_TRUE(WriteBytes(L"D:\\b\\Trawlbox.ocx", "copy in b")) << Narrow(L"D:\\b\\Trawlbox.ocx");
  ASSERT_TRUE(WriteBytes(L"\\\\?\\D:\\b.\\Trawlbox.ocx", "copy in b.")) << Narrow(L"\\\\?\\D:\\b.\\Trawlbox.ocx");
  struct Cleanup {
    std::wstring target;
    ~Cleanup() {
      DeleteFileW(target.c_str());
      DeleteFileW(L"\\\\?\\D:\\b.\\Trawlbox.ocx");
      RemoveDirectoryW(L"\\\\?\\D:\\b.");
      testsupport::RemoveTree(L"D:\\b");
    }
  } cleanup{target};
  f.allDrives.Command9.Press();
  ASSERT_FALSE(shown().empty());
  EXPECT_EQ(L"File copied!", shown().back().prompt);
  ASSERT_LE(1, f.List1.ListCount());
  EXPECT_EQ(f.List1.List(0), f.Text3.Text());
  // Subfolders go last to first: b. comes first, as the walk enters it by its
  // own name.
  EXPECT_EQ(L"d:\\b.\\trawlbox.ocx", Lower(f.List1.List(0)));
  EXPECT_EQ("copy in b.", BytesOrMissing(target)) << "the copy is of b.\\Trawlbox.ocx, not of its twin";
}

TEST_F(Component, NotFoundCopiesNothing) {
  if (!needControl()) return;
  Form1& f = form1();
  const std::wstring target = copyFolder() + L"\\Trawl Box.ocx";
  DeleteFileW(target.c_str());
  f.List1.AddItem(L"C:\\old result");
  f.Text3.SetText(L"C:\\before.txt");
  f.allDrives.Command9.Press();
  ASSERT_EQ(1u, shown().size());
  EXPECT_EQ(L"Error. File not copied!", shown()[0].prompt);
  EXPECT_EQ(64, shown()[0].style);
  EXPECT_EQ(L"KELVARIN", shown()[0].title);
  EXPECT_EQ(0, f.List1.ListCount());
  EXPECT_EQ(L"C:\\before.txt", f.Text3.Text());
  EXPECT_EQ("<missing>", BytesOrMissing(target));
}

// The component search neither resets the folder counter nor starts the
// clock: its walks of C: and D: add to what the search before it counted.
// Search with an empty pattern then sets the count to 0.
TEST_F(Component, FolderCountRunsOnFromTheSearchBefore) {
  ASSERT_EQ(L"d", drivesGiven()) << "run by with_drives.sh with the drive d";
  if (!needControl()) return;
  Form1& f = form1();
  Form2& host = form2();
  const std::wstring copy = copyFolder() + L"\\Trawl Box.ocx";
  CreateDirectoryW(L"D:\\p", nullptr);
  CreateDirectoryW(L"D:\\p\\q", nullptr);
  f.Drive1.SetDrive(L"D:");
  window_->clock.Advance(1);
  f.Text1.SetText(L"*.dvk");
  f.Command1.Press();
  ASSERT_EQ(1u, shown().size()) << "the summary";
  const long onD = FoldersAWalkEnters(L"D:\\") + 1, onC = FoldersAWalkEnters(L"C:\\") + 1;
  ASSERT_EQ(std::to_wstring(onD), f.Label20.Caption());
  host.Label1.SetTag(L"17");  // the counter as the mirror's ticks left it

  f.allDrives.Command9.Press();
  ASSERT_EQ(2u, shown().size()) << "the copy's message, no summary";
  EXPECT_EQ(L"KELVARIN", shown()[1].title);
  const std::wstring total = std::to_wstring(onD + onC + onD);
  EXPECT_EQ(total, f.Label20.Caption()) << "D: before, then C: and D: again";
  EXPECT_EQ(L"17", host.Label1.Tag()) << "the folder counter is not reset";
  EXPECT_FALSE(host.Timer5.Running()) << "no clock";
  window_->clock.Advance(1);
  EXPECT_EQ(total, f.Label20.Caption()) << "the mirror shows the same";

  f.Text1.SetText(L"");
  f.Command1.Press();
  EXPECT_EQ(2u, shown().size());
  window_->clock.Advance(1);
  EXPECT_EQ(L"0", f.Label20.Caption()) << "Search sets the count to 0 before the empty-pattern stop";
  EXPECT_EQ(L"0", host.Label1.Tag());
  host.Timer5.SetEnabled(false);
  DeleteFileW(copy.c_str());
  testsupport::RemoveTree(L"D:\\p");
}

// C:, a CD drive D: without a disc, E: and Z: make four drives: C: to F: are
// searched. D: cannot be read. Its message comes after the last walk and
// after the end time, and the eight seconds it stands open, with every timer
// running, are not in the summary's duration.
TEST_F(UnreadableDrive, ItsMessageIsNotCountedInTheDuration) {
  ASSERT_EQ(L"De", drivesGiven()) << "run by with_drives.sh with the drives De";
  if (!needControl()) return;
  Form1& f = form1();
  Form2& host = form2();
  ASSERT_EQ(L"4", f.Label12.Caption());
  ASSERT_EQ(static_cast<UINT>(DRIVE_CDROM), GetDriveTypeW(L"D:\\"));
  ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(L"D:\\")) << "D: can be read";
  ASSERT_TRUE(WriteBytes(L"E:\\found.dvk", "")) << Narrow(L"E:\\found.dvk");
  // The confirmation's title, the start, then the end of the last walk.
  g_timesOfDay = {TimeAt(9, 41, 7), TimeAt(9, 41, 7), TimeAt(9, 41, 9)};
  setTimeOfDaySource(NextTimeOfDay);
  int resultsWhileOpen = -1;
  std::wstring endWhileOpen;
  boxes_->Answer(IDYES);
  boxes_->Answer(IDOK, [&] {
    resultsWhileOpen = f.List1.ListCount();
    g_timesOfDay = {TimeAt(9, 41, 17)};
    for (int second = 0; second < 8; ++second) window_->clock.Advance(1000);
    endWhileOpen = host.Text2.Text();
  });
  f.Text1.SetText(L"*.dvk");
  f.allDrives.Command11.Press();
  setTimeOfDaySource(pinned);
  ASSERT_EQ(3u, shown().size()) << "the confirmation, D:'s message, the summary";
  EXPECT_EQ(36, shown()[0].style);
  EXPECT_EQ(0u, shown()[1].prompt.find(L"D:\r\n")) << Narrow(shown()[1].prompt);
  EXPECT_EQ(48, shown()[1].style);
  EXPECT_EQ(1, resultsWhileOpen) << "the message comes when every drive is walked";
  EXPECT_EQ(timeOfDayText(TimeAt(9, 41, 9)), endWhileOpen) << "the end time stands while the message is open";
  const std::wstring& text = shown()[2].prompt;
  EXPECT_EQ(L"Search Result", shown()[2].title);
  EXPECT_NE(std::wstring::npos, text.find(L"\r\nStart Time: " + timeOfDayText(TimeAt(9, 41, 7)) + L"\r\n"))
      << Narrow(text);
  EXPECT_NE(std::wstring::npos, text.find(L"\r\nEnd Time: " + timeOfDayText(TimeAt(9, 41, 9)) + L"\r\n"))
      << Narrow(text);
  EXPECT_NE(std::wstring::npos, text.find(L"\r\nDuration: 00:00:02\r\n")) << Narrow(text);
  EXPECT_NE(std::wstring::npos, text.find(L"\r\nResult found: 1\r\n")) << Narrow(text);
  EXPECT_EQ(L"Finish search!", f.Caption());
  EXPECT_TRUE(IsWindowEnabled(f.hWnd()));
  DeleteFileW(L"E:\\found.dvk");
}
