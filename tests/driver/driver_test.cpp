// The driver against a real window program of ours in another process.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "tests/driver/driver.h"
#include "tests/support/file_bytes.h"

using namespace driver;

namespace {

// The test window program is expected beside the test's own executable, whatever the current
// directory is.
std::wstring OwnFolder() {
  wchar_t buf[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  std::wstring path(buf, n);
  return path.substr(0, path.find_last_of(L"\\/"));
}

const Millis kWindowWait(15000);

// GoogleTest builds a new fixture for each test, so each gets its own process and counters start
// afresh. Destroying `app` ends the program even when an assertion left the test early.
class DriverTest : public ::testing::Test {
 protected:
  // The return type must be void because the ASSERT macros leave with a plain return. The form can
  // be found by name before it is shown, hence the second wait.
  void StartWindow(const std::wstring& args = L"") {
    ASSERT_TRUE(app.Start(OwnFolder() + L"\\driver_testwin.exe", args)) << Narrow(app.error());
    form = WaitTopByName(app.pid(), L"Form1", kWindowWait);
    ASSERT_NE(form, nullptr) << "the test window did not appear";
    ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(form) != 0; }, kWindowWait));
  }
  HWND Control(const wchar_t* name) {
    HWND h = FindControl(form, name);
    // EXPECT rather than ASSERT, since this function returns a value; after a failure the caller
    // gets nullptr.
    EXPECT_NE(h, nullptr) << "no control " << Narrow(name);
    return h;
  }
  // Waits for the window's caption to read `caption`.
  bool CaptionBecomes(const std::wstring& caption) {
    return WaitUntil([&] { return WindowText(form) == caption; }, Millis(5000));
  }

  Process app;
  HWND form = nullptr;
};

TEST_F(DriverTest, FindsFormAndControlsByToolkitName) {
  StartWindow();
  EXPECT_EQ(ControlName(form), L"Form1");
  EXPECT_EQ(WindowText(form), L"Driver Test Window");
  struct Case { const wchar_t* name; const wchar_t* cls; };
  const Case cases[] = {
      {L"Text1", L"ComboBox"}, {L"Text2", L"Edit"},     {L"Text3", L"Edit"},
      {L"Drive1", L"ComboBox"}, {L"List1", L"ListBox"}, {L"Command1", L"Button"},
      {L"Label1", L"Static"},
  };
  for (const Case& c : cases) {
    HWND h = FindControl(form, c.name);
    ASSERT_NE(h, nullptr) << Narrow(c.name);
    EXPECT_EQ(ControlName(h), c.name);
    EXPECT_EQ(ClassName(h), c.cls) << Narrow(c.name);
  }
  EXPECT_EQ(FindControl(form, L"List2"), nullptr);
  EXPECT_EQ(FindControl(form, L"List"), nullptr) << "a name must match whole";
  EXPECT_EQ(FindTopByName(app.pid(), L"Form2"), nullptr);
  EXPECT_EQ(FindTopByTitle(app.pid(), L"Driver Test Window"), form);
  EXPECT_NE(EditOf(Control(L"Text1")), Control(L"Text1")) << "an editable combo box has an edit field";
  EXPECT_EQ(EditOf(Control(L"Text2")), Control(L"Text2"));
}

TEST_F(DriverTest, ReadsListEntriesAcrossProcesses) {
  StartWindow();
  HWND list = Control(L"List1");
  // 3 + 300 + 4 = 307 characters, longer than MAX_PATH (260), so a reader with a buffer of that
  // size would fail here. The empty entry before it must keep its place in the list.
  const std::wstring longEntry = L"C:\\" + std::wstring(300, L'x') + L".txt";
  const std::vector<std::wstring> expected = {L"C:\\a.txt", L"C:\\Data\\\u03A9mega \u00FC.txt", L"", longEntry};
  EXPECT_EQ(ListCount(list), 4);
  EXPECT_EQ(ListEntries(list), expected);
  EXPECT_EQ(ComboEntries(Control(L"Text1")), (std::vector<std::wstring>{L"*.bat", L"*.mdb", L"*.txt"}));
}

TEST_F(DriverTest, TypedPatternAndEnterGiveOneMessageBox) {
  StartWindow();
  HWND pattern = Control(L"Text1");
  TypeChars(pattern, L"*.txt");
  // The characters are posted, so their arrival is awaited before Enter is pressed.
  ASSERT_TRUE(WaitUntil([&] { return WindowText(pattern) == L"*.txt"; }, Millis(5000)))
      << "typed text did not arrive: " << Narrow(WindowText(pattern));
  PressEnter(pattern);
  HWND box = WaitMessageBox(app.pid(), L"Search Result", Millis(10000));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), L"Keyword: *.txt\r\nEnter presses: 1");
  EXPECT_EQ(SplitLines(MessageBoxText(box)), (std::vector<std::wstring>{L"Keyword: *.txt", L"Enter presses: 1"}));
  ASSERT_TRUE(AnswerMessageBox(box, IDOK));
  EXPECT_TRUE(CaptionBecomes(L"Answered 1")) << Narrow(WindowText(form));
  // Gives a second box, wrongly caused by the same Enter, time to appear before its absence is
  // checked.
  Sleep(300);
  EXPECT_EQ(FindMessageBox(app.pid(), L"Search Result"), nullptr) << "one Enter, one box";
  EXPECT_EQ(WindowText(Control(L"Label3")), L"enter: 1");
}

TEST_F(DriverTest, SetTextReplacesTextAndTellsTheOwner) {
  StartWindow();
  struct Case { const wchar_t* control; const wchar_t* text; const wchar_t* label; const wchar_t* counted; };
  // The rows share one window, so their order matters: the second change of Text2 must read 2.
  // Exact counts also catch a double notification; for Text1 the single edit comes from the
  // notification that SetText sends itself.
  const Case cases[] = {
      {L"Text2", L"abc", L"Label1", L"changes: 1"},
      {L"Text2", L"m:\\", L"Label1", L"changes: 2"},
      {L"Text1", L"*.doc", L"Label2", L"edits: 1"},
  };
  for (const Case& c : cases) {
    SetText(Control(c.control), c.text);
    // WM_SETTEXT is sent and has taken effect on return, so this needs no wait, unlike the label
    // below.
    EXPECT_EQ(WindowText(Control(c.control)), c.text) << Narrow(c.control);
    EXPECT_TRUE(WaitUntil([&] { return WindowText(Control(c.label)) == c.counted; }, Millis(3000)))
        << Narrow(c.control) << " " << Narrow(c.text) << ": " << Narrow(WindowText(Control(c.label)));
  }
}

TEST_F(DriverTest, PickingADriveNotifiesAndMovesTheFocus) {
  StartWindow();
  HWND drive = Control(L"Drive1");
  struct Case { const wchar_t* prefix; int index; const wchar_t* lookIn; };
  // The prefixes mix upper and lower case to show that case does not matter. The row for "c:" must
  // stay last, because the check after the loop expects that drive to be still selected.
  const Case cases[] = {
      {L"M:", 1, L"m: "}, {L"z", 2, L"z:"}, {L"c:", 0, L"c: "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PickComboEntry(drive, c.prefix), c.index) << Narrow(c.prefix);
    // Only the letter and colon are compared; what follows them in the entry is left out.
    EXPECT_EQ(ComboSelection(drive).substr(0, 2), std::wstring(c.lookIn).substr(0, 2)) << Narrow(c.prefix);
    EXPECT_TRUE(WaitUntil([&] { return WindowText(Control(L"Text2")) == c.lookIn; }, Millis(3000)))
        << Narrow(c.prefix) << ": " << Narrow(WindowText(Control(L"Text2")));
    EXPECT_EQ(FocusOf(form), EditOf(Control(L"Text1"))) << Narrow(c.prefix);
  }
  EXPECT_EQ(PickComboEntry(drive, L"q:"), -1);
  EXPECT_EQ(ComboSelection(drive), L"c: [system]") << "a missing entry leaves the selection";
}

TEST_F(DriverTest, PickingAListEntryAndClickingAButton) {
  StartWindow();
  HWND list = Control(L"List1");
  // Index 1 is the second entry, counted from zero.
  ASSERT_TRUE(PickListEntry(list, 1));
  EXPECT_TRUE(WaitUntil([&] { return WindowText(Control(L"Text3")) == L"C:\\Data\\\u03A9mega \u00FC.txt"; },
                        Millis(3000)));
  EXPECT_FALSE(PickListEntry(list, 99));

  SetText(Control(L"Text1"), L"*.wav");
  ClickButton(Control(L"Command1"));
  // The list starts with four entries, so five means that the click was handled. ASSERT stops the
  // test before back() could be called on a list that was not filled.
  ASSERT_TRUE(WaitUntil([&] { return ListCount(list) == 5; }, Millis(3000)));
  EXPECT_EQ(ListEntries(list).back(), L"*.wav");
}

TEST_F(DriverTest, AnswersAMessageBoxByItsButtons) {
  struct Case { int button; const wchar_t* caption; };
  // IDYES is 6 and IDNO is 7. The captions differ, so the second row cannot pass on the caption
  // left by the first.
  const Case cases[] = {{IDYES, L"Answered 6"}, {IDNO, L"Answered 7"}};
  StartWindow();
  for (const Case& c : cases) {
    ClickButton(Control(L"Command2"));
    HWND box = WaitMessageBox(app.pid(), L"Question", Millis(10000));
    ASSERT_NE(box, nullptr) << c.button;
    EXPECT_EQ(MessageBoxText(box), L"Line one\r\nLine two");
    ASSERT_TRUE(AnswerMessageBox(box, c.button)) << c.button;
    EXPECT_TRUE(CaptionBecomes(c.caption)) << c.button << ": " << Narrow(WindowText(form));
  }
  EXPECT_EQ(WaitMessageBox(app.pid(), L"No Such Box", Millis(200)), nullptr);
}

TEST_F(DriverTest, ClosesCleanlyOrTerminates) {
  StartWindow();
  EXPECT_TRUE(app.Close());
  // The process object keeps its handle after Close, so the exit code can still be read; a wait of
  // zero is enough because the process has ended.
  EXPECT_EQ(app.WaitExit(Millis(0)), 0u);
  EXPECT_FALSE(app.Running());

  // The same object is used again: Start releases the old handle first.
  StartWindow(L"--ignore-close");
  EXPECT_FALSE(app.Close(Millis(500))) << "the window refuses WM_CLOSE, so it is terminated";
  EXPECT_FALSE(app.Running());
}

// The hang watch on a program of ours that blocks its window's thread: after
// 10 s unanswered the report names the program, the window and its thread,
// and holds every thread's stack with the blocking function named in it, and
// the same text lies in the file it names.
TEST_F(DriverTest, AWindowLeftUnansweredIsReportedWithEveryThreadsStack) {
  std::mutex mutex;
  std::condition_variable reported;
  bool got = false;
  HangReport report;
  SetHangHandler([&](const HangReport& r) {
    std::lock_guard<std::mutex> lock(mutex);
    report = r;
    got = true;
    reported.notify_all();
  });
  StartWindow();
  const DWORD guiThread = GetWindowThreadProcessId(form, nullptr);
  const auto clicked = Clock::now();
  ClickButton(Control(L"Command3"));
  {
    std::unique_lock<std::mutex> lock(mutex);
    reported.wait_for(lock, std::chrono::seconds(150), [&] { return got; });
  }
  SetHangHandler(nullptr);
  ASSERT_TRUE(got) << "no report of the blocked window";
  EXPECT_GE(Clock::now() - clicked, kHangThreshold);
  EXPECT_EQ(report.pid, app.pid());
  EXPECT_EQ(report.program, L"driver_testwin.exe");
  EXPECT_EQ(report.thread, guiThread);
  EXPECT_GE(report.seconds, 10u);
  EXPECT_EQ(report.window, L"Form1");
  EXPECT_NE(report.stacks.find("Backtracing for thread"), std::string::npos) << report.stacks;
  EXPECT_NE(report.stacks.find("BlockThisThreadOnPurpose"), std::string::npos)
      << "the blocking frame is not named:\n" << report.stacks;
  EXPECT_NE(report.stacks.find("WaitForSingleObject"), std::string::npos) << report.stacks;
  ASSERT_FALSE(report.file.empty()) << "the stacks were not saved";
  const std::string saved = testsupport::ReadBytes(report.file);
  EXPECT_NE(saved.find(report.stacks), std::string::npos) << Narrow(report.file);
  EXPECT_NE(saved.find("driver_testwin.exe (pid " + std::to_string(app.pid()) + ")"), std::string::npos) << saved;
  DeleteFileW(report.file.c_str());
  app.Terminate();
}

TEST(DriverSymbols, FunctionsOfAModuleWithASymbolTableAreNamed) {
  // This test program keeps its symbol table: the address of one of its own
  // functions reads back as that function.
  wchar_t path[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  const auto base = reinterpret_cast<const char*>(GetModuleHandleW(nullptr));
  const auto at = static_cast<DWORD>(reinterpret_cast<const char*>(&OwnFolder) - base);
  const std::string name = SymbolAt(std::wstring(path, n), at + 3);
  EXPECT_EQ(name.rfind("(anonymous namespace)::OwnFolder", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 6), "()+0x3") << name;
  EXPECT_EQ(SymbolAt(L"C:\\no\\such\\module.dll", 0x1000), "");
}

TEST(DriverSymbols, AStrippedControlIsNamedFromItsUnstrippedTwin) {
  // The build's Trawlbox.ocx has no symbol table; its twin in symbols\ has.
  const std::wstring ocx = OwnFolder() + L"\\..\\bin\\Trawlbox.ocx";
  HMODULE m = LoadLibraryExW(ocx.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  if (!m) GTEST_SKIP() << "no " << Narrow(ocx);
  const auto entry = reinterpret_cast<const char*>(GetProcAddress(m, "DllGetClassObject"));
  ASSERT_NE(entry, nullptr);
  const auto rva = static_cast<DWORD>(entry - reinterpret_cast<const char*>(m));
  FreeLibrary(m);
  const std::string name = SymbolAt(ocx, rva + 1);
  EXPECT_EQ(name.rfind("DllGetClassObject", 0), 0u) << name;
  EXPECT_EQ(name.substr(name.size() - 4), "+0x1") << name;
}

// Needs no window and therefore no fixture. After the failed start there is no process handle, so
// Running() gives false.
TEST(DriverProcess, MissingProgramGivesAClearError) {
  Process p;
  EXPECT_FALSE(p.Start(L"C:\\no\\such\\program.exe"));
  EXPECT_NE(p.error().find(L"cannot start C:\\no\\such\\program.exe"), std::wstring::npos);
  EXPECT_FALSE(p.Running());
}

}  // namespace
