// The main window and its timer host, driven in-process: real windows, real
// files on a drive of the Wine prefix mapped for this run (with_drives.sh), the
// real search control when it is registered, a hand-advanced clock and
// scripted answers for the summary box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dorvane/build_settings.h"
#include "dorvane/main_window/forms.h"
#include "dorvane/main_window/search_times.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_tree.h"
#include "tests/support/text.h"
#include "tests/support/times_of_day.h"
#include "tests/support/toolkit_env.h"
#include "trawlbox/trawler.h"

using namespace dorvane;

namespace {

using testsupport::Entries;
using testsupport::FoldersAWalkEnters;
using testsupport::LastLine;
using testsupport::Lower;
using testsupport::EnvText;
using testsupport::g_timesOfDay;
using testsupport::Narrow;
using testsupport::NextTimeOfDay;
using testsupport::TimeAt;
using testsupport::TestDrive;
using testsupport::ViaDriveZ;
using testsupport::WriteBytes;

bool german() { return EnvText(L"DORVANE_TEST_LOCALE") == L"de_DE"; }

std::wstring driveFolderUnix() { return EnvText(L"DORVANE_TEST_DRIVE_UNIX"); }

const auto* const g_env = testsupport::UseToolkitEnvironment(DORVANE_TITLE, testsupport::TestDriveUse::kAnnounced);

// Each test starts with Form1 loaded and shown (drive C: chosen, Form2 loaded
// hidden) and ends with both forms unloaded, back to their design state.
class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    g_timesOfDay = {TimeAt(10, 15, 30)};
    setTimeOfDaySource(NextTimeOfDay);
    if (manualClock_) clock_ = std::make_unique<tk::ManualClock>();
    boxes_ = std::make_unique<tk::MsgBoxScript>();
    form1().Show();
  }
  void TearDown() override {
    form1().Unload();
    form2().Unload();
    boxes_.reset();
    clock_.reset();
    setTimeOfDaySource(nullptr);
    TrawlerHost::setClassId(CLSID_Trawler);
  }

  // Chooses the test's drive, as the user would in the drive box.
  void chooseTestDrive() {
    ASSERT_FALSE(TestDrive().empty()) << "run under with_drives.sh";
    try {
      form1().Drive1.SetDrive(TestDrive());
    } catch (...) {
      tk::Error e = tk::CurrentError();
      std::wstring listed;
      for (int i = 0; i < form1().Drive1.ListCount(); ++i) listed += L" [" + form1().Drive1.List(i) + L"]";
      FAIL() << "drive " << Narrow(TestDrive()) << ": error " << e.number << " " << Narrow(e.description)
             << "; listed:" << Narrow(listed);
    }
    tick();
  }
  void tick(unsigned ms = 1) {
    if (clock_) clock_->Advance(ms);
  }
  // Skips a test that needs the search control when it is not registered.
  bool needControl() {
    if (form1().Trawler1.created()) return true;
    std::printf("[  SKIPPED ] the search control is not registered in this prefix\n");
    return false;
  }
  const std::vector<tk::MsgBoxRecord>& summaries() { return boxes_->Shown(); }

  bool manualClock_ = true;
  std::unique_ptr<tk::ManualClock> clock_;
  std::unique_ptr<tk::MsgBoxScript> boxes_;
};

// The system's window with the control's name, for what only the window shows.
bool windowEnabled(tk::Form& f) { return IsWindowEnabled(f.RawWindow()) != FALSE; }

}  // namespace

TEST_F(MainWindow, OpensAsDesigned) {
  Form1& f = form1();
  EXPECT_EQ(L"Not Set", f.Caption());
  LONG style = GetWindowLongW(f.hWnd(), GWL_STYLE);
  EXPECT_EQ(0, style & WS_CAPTION) << "no title bar";
  EXPECT_EQ(0, style & WS_THICKFRAME) << "no border";
  RECT r;
  GetWindowRect(f.hWnd(), &r);
  EXPECT_EQ(tk::TwipsToPixelsX(12765), r.right - r.left);
  EXPECT_EQ(tk::TwipsToPixelsY(8520), r.bottom - r.top);
  EXPECT_TRUE(IsWindowVisible(f.hWnd()));
  EXPECT_TRUE(f.Command1.IsDefault());
  const wchar_t* patterns[] = {L"*.bat", L"*.bmp", L"*.dll", L"*.doc", L"*.exe", L"*.gif", L"*.inf",
                               L"*.jpg", L"*.mdb", L"*.png", L"*.txt", L"*.vbp", L"*.vbs", L"*.wav"};
  ASSERT_EQ(14, f.Text1.ListCount());
  for (int i = 0; i < 14; ++i) EXPECT_EQ(patterns[i], f.Text1.List(i)) << "pattern " << i;
  // Form2 is loaded, hidden, with its mirror and duration timers running.
  Form2& host = form2();
  EXPECT_TRUE(host.IsLoaded());
  EXPECT_FALSE(IsWindowVisible(host.RawWindow()));
  EXPECT_TRUE(host.Timer1.Running());
  EXPECT_TRUE(host.Timer4.Running());
  EXPECT_FALSE(host.Timer5.Running());
  // Drive C: is chosen; at the first tick the look-in box follows it and the
  // status box takes the caption. No search has entered a folder yet, however
  // often the mirror ticks.
  EXPECT_EQ(L"c:", f.Drive1.Drive().substr(0, 2));
  tick();
  EXPECT_EQ(f.Drive1.Drive().substr(0, 3), f.Text2.Text());
  EXPECT_EQ(L"Not Set", f.Label6.Caption());
  EXPECT_EQ(L"0", f.Label20.Caption());
  tick(50);
  EXPECT_EQ(L"0", f.Label20.Caption());
  EXPECT_EQ(std::to_wstring(f.Drive1.ListCount()), f.Label12.Caption());
}

TEST_F(MainWindow, OpensWithoutTheSearchControl) {
  form1().Unload();
  const CLSID unregistered = {0x6b1c0d2e, 0x0f3a, 0x4c55, {0x9e, 0x11, 0x72, 0x3d, 0x44, 0x18, 0xa0, 0x5c}};
  TrawlerHost::setClassId(unregistered);
  form1().Show();
  Form1& f = form1();
  EXPECT_FALSE(f.Trawler1.created());
  EXPECT_TRUE(IsWindowVisible(f.hWnd()));
  chooseTestDrive();
  f.List1.AddItem(L"old entry");
  f.Text1.SetText(L"*.txt");
  f.Command1.Press();
  ASSERT_EQ(1u, summaries().size());
  EXPECT_EQ(0, f.List1.ListCount());
  EXPECT_EQ(L"Finish search!", f.Caption());
  EXPECT_TRUE(windowEnabled(f));
  EXPECT_NE(std::wstring::npos, summaries()[0].prompt.find(L"\r\nResult found: 0\r\n"));
}

TEST_F(MainWindow, EmptyPatternStopsAfterTheFolderCounterReset) {
  Form1& f = form1();
  Form2& host = form2();
  tick(20);
  f.List1.Clear();  // the results of an earlier search in place of the welcome lines
  f.List1.AddItem(L"C:\\kept\\one.txt");
  f.List1.AddItem(L"C:\\kept\\two.txt");
  f.Text3.SetText(L"C:\\kept\\one.txt");
  host.Text2.SetText(L"an earlier end");
  host.Label1.SetTag(L"17");
  f.Text1.SetText(L"");
  f.Command1.Press();
  EXPECT_TRUE(summaries().empty()) << "no summary";
  EXPECT_EQ((std::vector<std::wstring>{L"C:\\kept\\one.txt", L"C:\\kept\\two.txt"}), Entries(f.List1));
  EXPECT_EQ(L"C:\\kept\\one.txt", f.Text3.Text());
  EXPECT_EQ(L"Not Set", f.Caption());
  EXPECT_TRUE(windowEnabled(f));
  // Steps 1 to 4 stay done.
  EXPECT_TRUE(host.Timer5.Running()) << "the clock runs on";
  EXPECT_EQ(L"00:00:00", f.Label29.Caption());
  EXPECT_EQ(timeOfDayText(TimeAt(10, 15, 30)), host.Text1.Text());
  EXPECT_EQ(L"0", host.Label1.Tag());
  tick();
  EXPECT_EQ(L"0", f.Label20.Caption()) << "folder count at the next tick";
  g_timesOfDay = {TimeAt(10, 15, 41)};
  tick(100);
  EXPECT_EQ(timeOfDayText(TimeAt(10, 15, 41)), host.Text2.Text()) << "the clock writes the end time";
}

TEST_F(MainWindow, EnterInThePatternBoxStartsExactlyOneSearch) {
  Form1& f = form1();
  chooseTestDrive();
  f.Text1.SetText(L"*.none");
  f.Text1.SetFocus();
  HWND focus = GetFocus();
  ASSERT_TRUE(focus == f.Text1.hWnd() || IsChild(f.Text1.hWnd(), focus));
  // A real key press, through the system's input queue.
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = VK_RETURN;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(2u, SendInput(2, in, sizeof(INPUT)));
  for (int i = 0; i < 10; ++i) {
    tk::DoEvents();
    Sleep(10);
  }
  ASSERT_EQ(1u, summaries().size()) << "one Enter, one search";
  EXPECT_EQ(L"Search Result", summaries()[0].title);
  EXPECT_EQ(64, summaries()[0].style);
}

TEST_F(MainWindow, OtherKeysInThePatternBoxPassUnchanged) {
  Form1& f = form1();
  struct Case { int key; } cases[] = {{'a'}, {'*'}, {8}, {10}, {27}};
  for (const Case& c : cases) {
    int key = c.key;
    f.Text1.RaiseKeyPress(key);
    EXPECT_EQ(c.key, key) << "key " << c.key;
  }
  EXPECT_TRUE(summaries().empty());
}

TEST_F(MainWindow, ChoosingADriveFocusesThePatternAndTheLookInBoxFollows) {
  Form1& f = form1();
  ASSERT_FALSE(TestDrive().empty()) << "run under with_drives.sh";
  const std::wstring test = TestDrive();
  struct Case { std::wstring drive; const wchar_t* writtenByCode; } cases[] = {
      {test, nullptr},
      {L"c:", L"Z:\\elsewhere"},
      {test, L""},
      {L"c:", nullptr},
  };
  for (int i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    f.Command1.SetFocus();
    f.Drive1.SetDrive(c.drive);
    HWND focus = GetFocus();
    EXPECT_TRUE(focus == f.Text1.hWnd() || IsChild(f.Text1.hWnd(), focus)) << "case " << i;
    if (c.writtenByCode) f.Text2.SetText(c.writtenByCode);
    tick();
    std::wstring want = f.Drive1.Drive().substr(0, 3);
    EXPECT_EQ(Narrow(c.drive), Narrow(want.substr(0, 2))) << "case " << i;
    EXPECT_EQ(Narrow(want), Narrow(f.Text2.Text())) << "case " << i;
  }
}

TEST_F(MainWindow, Label31FollowsTheSelection) {
  Form1& f = form1();
  f.List1.Clear();
  f.List1.AddItem(L"C:\\a.txt");
  f.List1.AddItem(L"C:\\Data\\b.txt");
  tick();
  EXPECT_EQ(L"", f.Label31.Caption()) << "no selection";
  struct Case { int index; const wchar_t* want; } cases[] = {
      {1, L"C:\\Data\\b.txt"}, {0, L"C:\\a.txt"}, {-1, L""}, {1, L"C:\\Data\\b.txt"}};
  for (const Case& c : cases) {
    f.List1.SetListIndex(c.index);
    if (c.index >= 0) {
      EXPECT_EQ(c.want, f.Text3.Text()) << "Click puts the entry in Text3, index " << c.index;
    }
    tick();
    EXPECT_EQ(c.want, f.Label31.Caption()) << "index " << c.index;
  }
  f.List1.Clear();
  tick();
  EXPECT_EQ(L"", f.Label31.Caption()) << "after Clear";
}

TEST_F(MainWindow, DurationsOfWholeSearches) {
  Form1& f = form1();
  chooseTestDrive();
  struct Case { SYSTEMTIME from, to; const wchar_t* want; } cases[] = {
      {TimeAt(10, 15, 30), TimeAt(10, 17, 5), L"00:01:35"},
      {TimeAt(10, 15, 30), TimeAt(10, 15, 30), L"00:00:00"},
      {TimeAt(9, 59, 59), TimeAt(11, 0, 0), L"01:00:01"},
  };
  for (const Case& c : cases) {
    g_timesOfDay = {c.from, c.to};
    f.Text1.SetText(L"*.none");
    f.Command1.Press();
    std::wstring name = timeOfDayText(c.from) + L" to " + timeOfDayText(c.to);
    ASSERT_FALSE(summaries().empty()) << Narrow(name);
    const std::wstring& text = summaries().back().prompt;
    EXPECT_NE(std::wstring::npos, text.find(L"\r\nStart Time: " + timeOfDayText(c.from) + L"\r\n")) << Narrow(name);
    EXPECT_NE(std::wstring::npos, text.find(L"\r\nEnd Time: " + timeOfDayText(c.to) + L"\r\n")) << Narrow(name);
    EXPECT_NE(std::wstring::npos, text.find(std::wstring(L"\r\nDuration: ") + c.want + L"\r\n")) << Narrow(name);
    EXPECT_EQ(c.want, form2().Label2.Caption()) << Narrow(name);
    EXPECT_EQ(c.want, f.Label29.Caption()) << Narrow(name);
    EXPECT_FALSE(form2().Timer5.Running()) << "compu stops the clock";
  }
}

TEST_F(MainWindow, SummaryOfASearchWithoutResults) {
  Form1& f = form1();
  chooseTestDrive();
  ASSERT_TRUE(WriteBytes(TestDrive() + L"\\other.dat", "")) << Narrow(TestDrive() + L"\\other.dat");
  g_timesOfDay = {TimeAt(10, 15, 30), TimeAt(10, 17, 5)};
  f.Text1.SetText(L"*.zzz");
  f.Command1.Press();
  ASSERT_EQ(1u, summaries().size());
  std::wstring lookIn = f.Text2.Text();
  EXPECT_EQ(f.Drive1.Drive().substr(0, 3), lookIn);
  SearchSummary want;
  want.startTime = timeOfDayText(TimeAt(10, 15, 30));
  want.endTime = timeOfDayText(TimeAt(10, 17, 5));
  want.duration = L"00:01:35";
  want.keyword = L"*.zzz";
  want.resultCount = 0;
  want.lookIn = lookIn;
  EXPECT_EQ(Narrow(summaryText(want)), Narrow(summaries()[0].prompt));
  EXPECT_EQ(L"Last Drive searched:" + lookIn, LastLine(summaries()[0].prompt));
  EXPECT_EQ(L"Search Result", summaries()[0].title);
  EXPECT_EQ(64, summaries()[0].style);
  EXPECT_EQ(L"0", f.Label4.Caption());
  // The times stand in the user's format.
  EXPECT_NE(std::wstring::npos, summaries()[0].prompt.find(german() ? L"Start Time: 10:15:30\r\n"
                                                                    : L"Start Time: 10:15:30 AM\r\n"));
}

// The platform's own text for a system error code, as the user reads it.
std::wstring systemText(DWORD code) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring s = n ? std::wstring(text, n) : std::wstring();
  if (text) LocalFree(text);
  while (!s.empty() && (s.back() == L'\r' || s.back() == L'\n' || s.back() == L' ')) s.pop_back();
  return s;
}

// A drive whose folder is gone must not pass for an empty drive: the user is
// told why it could not be read, in the platform's words, and the summary
// follows as for any search.
TEST_F(MainWindow, UnreadableStartFolderIsReportedBeforeTheSummary) {
  if (!needControl()) return;
  Form1& f = form1();
  chooseTestDrive();
  std::wstring folder = ViaDriveZ(driveFolderUnix());
  std::wstring away = folder + L"-away";
  ASSERT_TRUE(MoveFileW(folder.c_str(), away.c_str())) << Narrow(folder);
  const DWORD attributes = GetFileAttributesW(f.Text2.Text().c_str());
  const DWORD why = GetLastError();
  f.List1.AddItem(L"from before");
  f.Text1.SetText(L"*.txt");
  f.Command1.Press();
  EXPECT_TRUE(MoveFileW(away.c_str(), folder.c_str())) << "drive folder put back";
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, attributes) << "the drive could still be read";
  EXPECT_TRUE(why == ERROR_PATH_NOT_FOUND || why == ERROR_FILE_NOT_FOUND) << why;
  ASSERT_EQ(2u, summaries().size());
  const tk::MsgBoxRecord& failure = summaries()[0];
  EXPECT_EQ(f.Text2.Text() + L"\r\n" + systemText(why), failure.prompt) << Narrow(failure.prompt);
  EXPECT_FALSE(systemText(why).empty());
  EXPECT_EQ(48, failure.style);
  EXPECT_EQ(DORVANE_TITLE, failure.title.empty() ? std::wstring(DORVANE_TITLE) : failure.title);
  EXPECT_EQ(L"Search Result", summaries()[1].title);
  EXPECT_NE(std::wstring::npos, summaries()[1].prompt.find(L"\r\nResult found: 0\r\n"));
  EXPECT_EQ(0, f.List1.ListCount());
  EXPECT_EQ(L"0", f.Label20.Caption()) << "no folder was entered";
  EXPECT_EQ(L"Finish search!", f.Caption());
  EXPECT_TRUE(windowEnabled(f));
  tick();
  EXPECT_EQ(L"Finish search!", f.Label6.Caption());
  EXPECT_EQ(L"0", f.Label20.Caption());
}

// A start folder the platform reads but the control refuses (deeper than the
// walk's path limit) is reported with the control's own text, not a generic
// one rebuilt from the call's status.
TEST_F(MainWindow, AStartFolderTheControlRefusesIsReportedInTheControlsWords) {
  if (!needControl()) return;
  Form1& f = form1();
  chooseTestDrive();
  std::wstring deep = f.Text2.Text();
  if (!deep.empty() && deep.back() == L'\\') deep.pop_back();
  struct Made {  // the folders made, removed again deepest first
    std::vector<std::wstring> folders;
    ~Made() {
      for (auto it = folders.rbegin(); it != folders.rend(); ++it) RemoveDirectoryW(it->c_str());
    }
  } made;
  while (deep.size() < MAX_PATH - 2) {
    deep += L'\\' + std::wstring(std::min<size_t>(40, MAX_PATH - 3 - deep.size()), L'd');
    made.folders.push_back(L"\\\\?\\" + deep);
    ASSERT_TRUE(CreateDirectoryW(made.folders.back().c_str(), nullptr)) << Narrow(deep);
  }
  ASSERT_EQ(size_t(MAX_PATH - 2), deep.size());
  ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(deep.c_str())) << "the platform reads it";
  f.Text2.SetText(deep);
  f.Text1.SetText(L"*.txt");
  f.Command1.Press();
  ASSERT_EQ(2u, summaries().size());
  EXPECT_EQ(deep + L"\r\nPath too long", summaries()[0].prompt) << Narrow(summaries()[0].prompt);
  EXPECT_EQ(48, summaries()[0].style);
  EXPECT_EQ(L"Search Result", summaries()[1].title);
  EXPECT_EQ(0, f.List1.ListCount());
}

// The end time is taken when the walk ends: while the message about the
// unreadable folder stands open (eight seconds here, with every timer
// running) the clock writes no later time, and the summary's duration is
// the walk's alone.
TEST_F(MainWindow, TheFailureMessageIsNotCountedInTheDuration) {
  if (!needControl()) return;
  Form1& f = form1();
  Form2& host = form2();
  chooseTestDrive();
  std::wstring folder = ViaDriveZ(driveFolderUnix());
  std::wstring away = folder + L"-away";
  ASSERT_TRUE(MoveFileW(folder.c_str(), away.c_str())) << Narrow(folder);
  g_timesOfDay = {TimeAt(10, 15, 30), TimeAt(10, 15, 32)};  // the start, then the end of the walk
  std::wstring endWhileOpen, durationWhileOpen;
  bool clockWhileOpen = true;
  boxes_->Answer(IDOK, [&] {
    g_timesOfDay = {TimeAt(10, 15, 40)};
    for (int second = 0; second < 8; ++second) tick(1000);
    endWhileOpen = host.Text2.Text();
    durationWhileOpen = host.Label2.Caption();
    clockWhileOpen = host.Timer5.Running();
  });
  f.Text1.SetText(L"*.txt");
  f.Command1.Press();
  EXPECT_TRUE(MoveFileW(away.c_str(), folder.c_str())) << "drive folder put back";
  ASSERT_EQ(2u, summaries().size()) << "the failure, then the summary";
  EXPECT_EQ(48, summaries()[0].style);
  EXPECT_EQ(timeOfDayText(TimeAt(10, 15, 32)), endWhileOpen) << "the end time stands while the message is open";
  EXPECT_EQ(L"00:00:02", durationWhileOpen) << "the running duration stands too";
  EXPECT_FALSE(clockWhileOpen) << "the clock has stopped";
  const std::wstring& text = summaries()[1].prompt;
  EXPECT_NE(std::wstring::npos, text.find(L"\r\nStart Time: " + timeOfDayText(TimeAt(10, 15, 30)) + L"\r\n"))
      << Narrow(text);
  EXPECT_NE(std::wstring::npos, text.find(L"\r\nEnd Time: " + timeOfDayText(TimeAt(10, 15, 32)) + L"\r\n"))
      << Narrow(text);
  EXPECT_NE(std::wstring::npos, text.find(L"\r\nDuration: 00:00:02\r\n")) << Narrow(text);
  EXPECT_EQ(L"00:00:02", host.Label2.Caption());
  EXPECT_EQ(L"00:00:02", f.Label29.Caption());
}

// An empty drive is no failure: one folder entered, no message, the summary.
TEST_F(MainWindow, EmptyStartFolderIsNoFailure) {
  if (!needControl()) return;
  Form1& f = form1();
  chooseTestDrive();
  f.Text1.SetText(L"*.nothing-has-this");
  f.Command1.Press();
  ASSERT_EQ(1u, summaries().size());
  EXPECT_EQ(L"Search Result", summaries()[0].title);
}

TEST_F(MainWindow, SearchFillsTheResultsAndTheCounts) {
  if (!needControl()) return;
  Form1& f = form1();
  chooseTestDrive();
  std::wstring root = TestDrive();
  CreateDirectoryW((root + L"\\Data").c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(root + L"\\a.txt", "")) << Narrow(root + L"\\a.txt");
  ASSERT_TRUE(WriteBytes(root + L"\\Data\\b.txt", "")) << Narrow(root + L"\\Data\\b.txt");
  ASSERT_TRUE(WriteBytes(root + L"\\Data\\c.bin", "")) << Narrow(root + L"\\Data\\c.bin");
  f.Text3.SetText(L"stale");
  f.Text1.SetText(L"*.txt");
  boxes_->Answer(IDOK, [&] {
    // While the summary stands open the timers run on.
    tick(5);
    EXPECT_EQ(L"Finish search!", f.Label6.Caption());
    EXPECT_EQ(L"2", f.Label4.Caption());
  });
  f.Command1.Press();
  ASSERT_EQ(1u, summaries().size());
  std::vector<std::wstring> got = Entries(f.List1);
  ASSERT_EQ(2u, got.size());
  // The subfolder's match first, the start folder's own files last.
  EXPECT_EQ(Lower(root + L"\\Data\\b.txt"), Lower(got[0]));
  EXPECT_EQ(Lower(root + L"\\a.txt"), Lower(got[1]));
  EXPECT_EQ(L"", f.Text3.Text());
  EXPECT_NE(std::wstring::npos, summaries()[0].prompt.find(L"\r\nResult found: 2\r\n"));
  EXPECT_NE(std::wstring::npos, summaries()[0].prompt.find(L"\r\nKeyword: *.txt\r\n"));
}

namespace {

// What a thread timer saw while the walk ran, and the input it sent then.
struct WalkWatch {
  int ticksDuringWalk = 0;
  int enabledDuringWalk = 0;
  int statusShowedSearching = 0;
  bool inputSent = false;
  HWND form = nullptr;
  HWND button = nullptr;
};
WalkWatch g_watch;

void clickAt(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  INPUT in[3] = {};
  for (INPUT& i : in) {
    i.type = INPUT_MOUSE;
    i.mi.dx = ((r.left + r.right) / 2) * 65535 / (cx - 1);
    i.mi.dy = ((r.top + r.bottom) / 2) * 65535 / (cy - 1);
  }
  in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
  in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
  SendInput(3, in, sizeof(INPUT));
}

void pressKey(WORD vk) {
  INPUT in[2] = {};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = vk;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof(INPUT));
}

void CALLBACK watchWalk(HWND, UINT, UINT_PTR, DWORD) {
  Form1& f = form1();
  if (f.Caption().rfind(L"Searching ", 0) != 0) return;
  ++g_watch.ticksDuringWalk;
  if (IsWindowEnabled(g_watch.form)) ++g_watch.enabledDuringWalk;
  if (f.Label6.Caption().rfind(L"Searching ", 0) == 0) ++g_watch.statusShowedSearching;
  if (!g_watch.inputSent) {
    g_watch.inputSent = true;
    clickAt(g_watch.button);
    pressKey('X');
    pressKey(VK_RETURN);
  }
}

class MainWindowRealTimers : public MainWindow {
 protected:
  MainWindowRealTimers() { manualClock_ = false; }
};

}  // namespace

// While nothing changes the mirror rests; a drive the user picks with the
// keyboard (the drive box tells its form, nothing in code touches a value)
// still reaches the look-in box, and a result added reaches the count.
TEST_F(MainWindowRealTimers, TheMirrorRestsWhileIdleAndFollowsTheUser) {
  Form1& f = form1();
  Form2& host = form2();
  // The pulse and the readout change values of their own every 110 ms,
  // which would wake the mirror and hide a change it missed.
  host.Timer2.SetEnabled(false);
  if (auto* readout = host.Find<tk::Timer>(L"Timer3")) readout->SetEnabled(false);
  // Turns the event loop until done, for at most a second.
  auto pumpUntil = [](const std::function<bool()>& done) {
    for (const DWORD until = GetTickCount() + 1000; !done() && GetTickCount() < until; Sleep(1)) tk::DoEvents();
    return done();
  };
  ASSERT_TRUE(pumpUntil([&] { return !f.Timer2.Enabled(); })) << "the fade-in (its counter wakes the mirror) ends";
  ASSERT_TRUE(pumpUntil([&] { return host.Timer1.Resting(); })) << "the mirror never rests";
  for (const DWORD until = GetTickCount() + 150; GetTickCount() < until; Sleep(1)) tk::DoEvents();
  EXPECT_TRUE(host.Timer1.Resting());

  ASSERT_GE(f.Drive1.ListCount(), 2) << "needs a second drive";
  const std::wstring before = f.Drive1.Drive();
  const WPARAM key = f.Drive1.ListIndex() + 1 < f.Drive1.ListCount() ? VK_DOWN : VK_UP;
  SendMessageW(f.Drive1.hWnd(), WM_KEYDOWN, key, 0);
  SendMessageW(f.Drive1.hWnd(), WM_KEYUP, key, 0);
  const std::wstring picked = f.Drive1.Drive();
  ASSERT_NE(Narrow(before), Narrow(picked)) << "the key chose another drive";
  EXPECT_TRUE(pumpUntil([&] { return f.Text2.Text() == picked.substr(0, 3); }))
      << "look-in box shows " << Narrow(f.Text2.Text()) << " for " << Narrow(picked);
  EXPECT_TRUE(pumpUntil([&] { return host.Timer1.Resting(); }));

  f.List1.AddItem(L"C:\\found.txt");
  EXPECT_TRUE(pumpUntil([&] { return f.Label4.Caption() == std::to_wstring(f.List1.ListCount()); }));
  host.Timer2.SetEnabled(true);
}

TEST_F(MainWindowRealTimers, NoControlReactsDuringTheWalk) {
  if (!needControl()) return;
  Form1& f = form1();
  ASSERT_FALSE(TestDrive().empty()) << "run under with_drives.sh";
  f.Drive1.SetDrive(TestDrive());
  std::wstring root = TestDrive() + L"\\walk";
  CreateDirectoryW(root.c_str(), nullptr);
  for (int i = 0; i < 20; ++i) {
    std::wstring a = root + L"\\d" + std::to_wstring(i);
    CreateDirectoryW(a.c_str(), nullptr);
    for (int j = 0; j < 20; ++j) {
      std::wstring b = a + L"\\e" + std::to_wstring(j);
      CreateDirectoryW(b.c_str(), nullptr);
      ASSERT_TRUE(WriteBytes(b + L"\\hit.txt", "")) << Narrow(b + L"\\hit.txt");
    }
  }
  DWORD until = GetTickCount() + 2000;
  while (f.Text2.Text() != f.Drive1.Drive().substr(0, 3) && GetTickCount() < until) tk::DoEvents();
  SetForegroundWindow(f.hWnd());
  f.Text1.SetFocus();
  f.Text1.SetText(L"hit.txt");
  g_watch = WalkWatch();
  g_watch.form = f.hWnd();
  g_watch.button = f.Command1.hWnd();
  UINT_PTR watch = SetTimer(nullptr, 0, 1, watchWalk);
  boxes_->Answer(IDOK, [&] {
    DWORD end = GetTickCount() + 300;  // the summary stands open a while
    while (GetTickCount() < end) tk::DoEvents();
  });
  f.Command1.Press();
  KillTimer(nullptr, watch);
  for (int i = 0; i < 20; ++i) tk::DoEvents();  // input sent late is handled now

  std::printf("[   INFO   ] %d ticks during the walk, folder count %ls\n", g_watch.ticksDuringWalk,
              f.Label20.Caption().c_str());
  ASSERT_GT(g_watch.ticksDuringWalk, 0) << "the walk yields to timers";
  EXPECT_EQ(0, g_watch.enabledDuringWalk) << "Form1 is disabled while the walk runs";
  EXPECT_GT(g_watch.statusShowedSearching, 0) << "the status box mirrors the caption";
  EXPECT_EQ(1u, summaries().size()) << "the click and the Enter sent during the walk started nothing";
  EXPECT_EQ(L"hit.txt", f.Text1.Text()) << "a key typed during the walk reached nothing";
  HWND focus = GetFocus();
  EXPECT_TRUE(focus == f.Text1.hWnd() || IsChild(f.Text1.hWnd(), focus)) << "the focus is given back";
  EXPECT_EQ(400, f.List1.ListCount());
  EXPECT_EQ(L"Finish search!", f.Caption());
  EXPECT_EQ(L"Finish search!", f.Label6.Caption());
  EXPECT_EQ(std::to_wstring(FoldersAWalkEnters(TestDrive() + L"\\") + 1), f.Label20.Caption())
      << "every folder of the drive, its root included, entered once";
  EXPECT_TRUE(windowEnabled(f));
}

// Label20 counts the folders the walk entered, not the mirror's ticks: with
// the clock held, the mirror does not tick during the walk at all, and the
// count is still exact, and the same on every search of the same tree.
TEST_F(MainWindow, FolderCountIsTheFoldersTheWalkEntered) {
  if (!needControl()) return;
  Form1& f = form1();
  chooseTestDrive();
  const std::wstring root = TestDrive() + L"\\count";
  CreateDirectoryW(root.c_str(), nullptr);
  for (const wchar_t* d : {L"\\a", L"\\a\\b", L"\\a\\b\\c", L"\\d", L"\\d\\e", L"\\f"})
    CreateDirectoryW((root + d).c_str(), nullptr);
  // A hidden folder is not searched, so it is not counted.
  CreateDirectoryW((root + L"\\hidden").c_str(), nullptr);
  SetFileAttributesW((root + L"\\hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
  ASSERT_TRUE(WriteBytes(root + L"\\a\\b\\c\\leaf.txt", "")) << Narrow(root + L"\\a\\b\\c\\leaf.txt");
  const long below = FoldersAWalkEnters(TestDrive() + L"\\");
  ASSERT_GE(below, 7);
  const std::wstring want = std::to_wstring(below + 1);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE("search " + std::to_string(round + 1));
    f.Text1.SetText(L"*.txt");
    f.Command1.Press();
    EXPECT_EQ(want, f.Label20.Caption());
    tick(25);
    EXPECT_EQ(want, f.Label20.Caption()) << "the mirror keeps showing it";
  }
}

// The folder count is set to 0 before the empty-pattern stop: after a search
// that entered folders, Search with an empty pattern leaves the results and
// shows FOLDERS 0 from the next tick, and the next search counts afresh.
TEST_F(MainWindow, EmptyPatternAfterASearchSetsTheFolderCountTo0) {
  if (!needControl()) return;
  Form1& f = form1();
  chooseTestDrive();
  const std::wstring root = TestDrive() + L"\\again";
  CreateDirectoryW(root.c_str(), nullptr);
  CreateDirectoryW((root + L"\\x").c_str(), nullptr);
  ASSERT_TRUE(WriteBytes(root + L"\\x\\one.txt", "")) << Narrow(root + L"\\x\\one.txt");
  const std::wstring entered = std::to_wstring(FoldersAWalkEnters(TestDrive() + L"\\") + 1);
  f.Text1.SetText(L"*.txt");
  f.Command1.Press();
  tick();
  ASSERT_EQ(entered, f.Label20.Caption());
  const std::vector<std::wstring> found = Entries(f.List1);
  ASSERT_FALSE(found.empty());

  f.Text1.SetText(L"");
  f.Command1.Press();
  EXPECT_EQ(1u, summaries().size()) << "no summary for the empty pattern";
  EXPECT_EQ(found, Entries(f.List1)) << "the results stay";
  tick();
  EXPECT_EQ(L"0", f.Label20.Caption()) << "folder count at the next tick";
  tick(25);
  EXPECT_EQ(L"0", f.Label20.Caption());

  f.Text1.SetText(L"*.txt");
  f.Command1.Press();
  tick();
  EXPECT_EQ(entered, f.Label20.Caption()) << "the next search counts from 0";
}
