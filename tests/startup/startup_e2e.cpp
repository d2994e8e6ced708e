// The start-up chain end to end: the real Dorvane.exe started by a driver
// that watches and uses its windows as a user would.
//
//   startup_e2e.exe --dorvane=PATH [--read-only-dorvane=PATH]
//
// The first-use record is the prefix's C:\SAVE\KV\kv001.txt; the web pages
// the program opens are read from the prefix's recording handler's file.
// --read-only-dorvane names a copy of the program in a folder that cannot
// be written (read_only_start.sh makes one); without it that case is skipped.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/driver/driver.h"
#include "tests/support/file_bytes.h"

using namespace driver;

namespace {

using testsupport::FileExists;
using testsupport::ReadBytes;

std::wstring g_dorvane;          // Windows path of Dorvane.exe
std::wstring g_readOnlyDorvane;  // a copy in a read-only folder, or empty

const Millis kStartWait(40000);
const wchar_t kOpenedUrls[] = L"C:\\opened-urls.txt";
const wchar_t kToday[] = L"You are using this about 0 Year(s) , And 0 Day(s) (Total: 0 Days)";

// A top-level window of `pid` named `name` that is visible, or nullptr.
HWND visibleTop(DWORD pid, const wchar_t* name) {
  HWND w = FindTopByName(pid, name);
  return w && IsWindowVisible(w) ? w : nullptr;
}

HWND waitVisible(DWORD pid, const wchar_t* name, Millis timeout = kStartWait) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = visibleTop(pid, name)) != nullptr; }, timeout, Millis(10));
  return found;
}

class StartupEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(g_dorvane.empty()) << "pass --dorvane=PATH";
    DeleteFileW(kOpenedUrls);
  }
  void TearDown() override {
    second.Close(Millis(5000));
    first.Close(Millis(5000));
  }
  void startFirst(const std::wstring& exe = {}) {
    const std::wstring path = exe.empty() ? g_dorvane : exe;
    ASSERT_TRUE(first.Start(path, L"", path.substr(0, path.find_last_of(L'\\')))) << Narrow(first.error());
  }
  // A second copy: its only window is the refusal; OK ends it, and the first
  // copy runs on with the window it stood on.
  void expectSecondCopyRefused(const wchar_t* firstStandsOn) {
    ASSERT_TRUE(second.Start(g_dorvane, L"", g_dorvane.substr(0, g_dorvane.find_last_of(L'\\'))));
    HWND box = WaitMessageBox(second.pid(), L"Kelvarin", kStartWait);
    ASSERT_NE(nullptr, box) << "no refusal while the first copy stands on " << Narrow(firstStandsOn);
    EXPECT_EQ("This application is already running!", Narrow(MessageBoxText(box)));
    for (const wchar_t* form : {L"kvLoad", L"kvTerms", L"Form1"})
      EXPECT_EQ(nullptr, visibleTop(second.pid(), form)) << "the second copy shows " << Narrow(form);
    ASSERT_TRUE(AnswerMessageBox(box, IDOK));
    EXPECT_EQ(0u, second.WaitExit(Millis(10000))) << "the second copy ends after the message";
    EXPECT_TRUE(first.Running());
    // The splash may have handed over meanwhile; the later windows stay.
    if (std::wstring(firstStandsOn) != L"kvLoad") {
      EXPECT_NE(nullptr, visibleTop(first.pid(), firstStandsOn)) << "the first copy still stands on it";
    }
  }
  Process first, second;
};

TEST_F(StartupEndToEnd, FirstStartShowsTheAgreementAndAcceptOpensTheMainWindow) {
  DeleteFileW(kFirstUseRecord);
  startFirst();
  HWND splash = waitVisible(first.pid(), L"kvLoad");
  ASSERT_NE(nullptr, splash) << "the program opens at its splash";
  expectSecondCopyRefused(L"kvLoad");

  HWND terms = waitVisible(first.pid(), L"kvTerms");
  ASSERT_NE(nullptr, terms) << "a first start shows the agreement";
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(splash) || !IsWindowVisible(splash); }, Millis(5000)))
      << "the splash is gone";
  EXPECT_TRUE(FileExists(kFirstUseRecord)) << "the record is written before the user decides";
  HWND button = FindControl(terms, L"Command1");
  EXPECT_EQ("E&xit", Narrow(WindowText(button)));
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(terms) == button; }, Millis(3000))) << "the button has the focus";
  expectSecondCopyRefused(L"kvTerms");

  ASSERT_TRUE(AcceptAgreement(terms, Millis(5000)));
  HWND form1 = waitVisible(first.pid(), L"Form1");
  ASSERT_NE(nullptr, form1) << "Accept opens the main window";
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(terms); }, Millis(5000))) << "the agreement is unloaded";
  EXPECT_TRUE(WaitUntil([&] { return ReadBytes(kOpenedUrls) == "https://social.kelvarin.example/quennick/terms\r\n"; },
                        Millis(10000)))
      << "opened: [" << ReadBytes(kOpenedUrls) << "]";
  expectSecondCopyRefused(L"Form1");

  // About, in the run that began with a first start: an empty usage line.
  ClickButton(FindControl(form1, L"Command6"));
  HWND about = waitVisible(first.pid(), L"kvAbout", Millis(10000));
  ASSERT_NE(nullptr, about);
  EXPECT_EQ("", Narrow(WindowText(FindControl(about, L"Label1"))));
}

TEST_F(StartupEndToEnd, LaterStartGoesStraightToTheMainWindowAndAboutShowsTheUsage) {
  ASSERT_TRUE(EnsureFirstUseRecord());
  startFirst();
  bool agreementSeen = false;
  HWND form1 = nullptr;
  WaitUntil(
      [&] {
        agreementSeen = agreementSeen || visibleTop(first.pid(), L"kvTerms");
        return (form1 = visibleTop(first.pid(), L"Form1")) != nullptr;
      },
      kStartWait, Millis(5));
  ASSERT_NE(nullptr, form1);
  EXPECT_FALSE(agreementSeen) << "the agreement is never seen on a later start";
  ClickButton(FindControl(form1, L"Command6"));
  HWND about = waitVisible(first.pid(), L"kvAbout", Millis(10000));
  ASSERT_NE(nullptr, about);
  EXPECT_TRUE(WaitUntil([&] { return WindowText(FindControl(about, L"Label1")) == kToday; }, Millis(3000)))
      << "usage line [" << Narrow(WindowText(FindControl(about, L"Label1"))) << "]";
  ClickButton(FindControl(form1, L"Command6"));
  Sleep(300);
  int boxes = 0;
  for (HWND w : TopWindows(first.pid())) boxes += ControlName(w) == L"kvAbout" && IsWindowVisible(w);
  EXPECT_EQ(1, boxes) << "one box however often About is clicked";
  ClickButton(FindControl(about, L"Command1"));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(about); }, Millis(5000))) << "Close unloads the box";
}

// A second copy does nothing while its box stands, however long: for ten
// seconds (longer than its splash would run) no form of it shows and no Logs
// folder is made beside it, and the first copy keeps its one main window.
// OK then ends the second copy only.
TEST_F(StartupEndToEnd, SecondCopyDoesNothingWhileItsBoxStands) {
  ASSERT_TRUE(EnsureFirstUseRecord());
  startFirst();
  HWND form1 = waitVisible(first.pid(), L"Form1");
  ASSERT_NE(nullptr, form1) << "the first copy reaches its main window";
  // The second copy runs from a folder of its own, where a Logs folder it
  // made would show.
  const std::wstring folder = L"C:\\second-copy", exe = folder + L"\\Dorvane.exe";
  RemoveDirectoryW((folder + L"\\Logs").c_str());
  CreateDirectoryW(folder.c_str(), nullptr);
  ASSERT_TRUE(CopyFileW(g_dorvane.c_str(), exe.c_str(), FALSE)) << GetLastError();
  ASSERT_TRUE(second.Start(exe, L"", folder)) << Narrow(second.error());
  HWND box = WaitMessageBox(second.pid(), L"Kelvarin", kStartWait);
  ASSERT_NE(nullptr, box) << "no refusal";
  EXPECT_EQ("This application is already running!", Narrow(MessageBoxText(box)));

  std::vector<std::string> shown;  // what else of the second copy showed, once each
  const auto until = Clock::now() + Millis(10000);
  while (Clock::now() < until && IsWindow(box)) {
    for (HWND w : TopWindows(second.pid())) {
      if (w == box || !IsWindowVisible(w)) continue;
      const std::wstring name = ControlName(w);
      if (name.empty() && ClassName(w) != L"#32770") continue;  // none of the program's windows
      const std::string what = Narrow(name.empty() ? L"a box titled " + WindowText(w) : name);
      if (std::find(shown.begin(), shown.end(), what) == shown.end()) shown.push_back(what);
    }
    Sleep(20);
  }
  ASSERT_TRUE(IsWindow(box) && IsWindowVisible(box)) << "the box stands for the ten seconds";
  for (const std::string& what : shown) ADD_FAILURE() << "the second copy showed " << what << " behind its box";
  EXPECT_FALSE(FileExists(folder + L"\\Logs")) << "the second copy made its Logs folder";
  int mainWindows = 0;
  for (HWND w : TopWindows(first.pid())) mainWindows += ControlName(w) == L"Form1" && IsWindowVisible(w);
  EXPECT_EQ(1, mainWindows) << "the first copy's main window";

  ASSERT_TRUE(AnswerMessageBox(box, IDOK));
  EXPECT_EQ(0u, second.WaitExit(Millis(10000))) << "the second copy ends after the message";
  EXPECT_TRUE(first.Running());
  EXPECT_TRUE(IsWindowVisible(form1)) << "the first copy stands on its main window";
  DeleteFileW(exe.c_str());
  RemoveDirectoryW((folder + L"\\Logs").c_str());
  RemoveDirectoryW(folder.c_str());
}

TEST_F(StartupEndToEnd, TickUntickAndExitEndsTheProgramAndDeletesTheRecord) {
  DeleteFileW(kFirstUseRecord);
  startFirst();
  HWND terms = waitVisible(first.pid(), L"kvTerms");
  ASSERT_NE(nullptr, terms);
  HWND check = FindControl(terms, L"Check1"), button = FindControl(terms, L"Command1");
  ClickButton(check);
  EXPECT_TRUE(WaitUntil([&] { return WindowText(button) == L"Ac&cept"; }, Millis(3000)));
  ClickButton(check);
  EXPECT_TRUE(WaitUntil([&] { return WindowText(button) == L"E&xit"; }, Millis(3000)));
  ClickButton(button);
  EXPECT_EQ(0u, first.WaitExit(Millis(10000))) << "Exit ends the program";
  EXPECT_FALSE(FileExists(kFirstUseRecord)) << "Exit deletes the record";
  EXPECT_EQ("", ReadBytes(kOpenedUrls)) << "Exit opens no page";
}

// A close from outside (task bar, Alt+F4, a close request to the process)
// accepts nothing: the program ends as on Exit, and the next start asks again.
TEST_F(StartupEndToEnd, ClosingTheAgreementFromOutsideEndsLikeExit) {
  DeleteFileW(kFirstUseRecord);
  startFirst();
  HWND terms = waitVisible(first.pid(), L"kvTerms");
  ASSERT_NE(nullptr, terms);
  ASSERT_TRUE(FileExists(kFirstUseRecord));
  PostMessageW(terms, WM_CLOSE, 0, 0);
  EXPECT_EQ(0u, first.WaitExit(Millis(10000))) << "the program ends";
  EXPECT_FALSE(FileExists(kFirstUseRecord)) << "the record goes as on Exit";
}

TEST_F(StartupEndToEnd, StartFromAReadOnlyFolderRunsWithoutLogs) {
  if (g_readOnlyDorvane.empty()) GTEST_SKIP() << "no read-only copy given (read_only_start.sh makes one)";
  const std::wstring folder = g_readOnlyDorvane.substr(0, g_readOnlyDorvane.find_last_of(L'\\'));
  ASSERT_TRUE(EnsureFirstUseRecord());
  startFirst(g_readOnlyDorvane);
  HWND splash = waitVisible(first.pid(), L"kvLoad");
  ASSERT_NE(nullptr, splash);
  EXPECT_EQ(nullptr, FindMessageBox(first.pid(), L"Kelvarin")) << "no message";
  ASSERT_NE(nullptr, waitVisible(first.pid(), L"Form1")) << "the chain runs on to the main window";
  EXPECT_FALSE(FileExists(folder + L"\\Logs"));
  EXPECT_EQ(nullptr, FindMessageBox(first.pid(), L"Kelvarin")) << "no message";
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int wargc = 0;
  wchar_t** wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
  for (int i = 1; i < wargc; ++i) {
    const std::wstring a = wargv[i];
    if (a.rfind(L"--dorvane=", 0) == 0) g_dorvane = WindowsPath(a.substr(10));
    if (a.rfind(L"--read-only-dorvane=", 0) == 0) g_readOnlyDorvane = WindowsPath(a.substr(20));
  }
  LocalFree(wargv);
  return RUN_ALL_TESTS();
}
