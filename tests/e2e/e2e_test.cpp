// Dorvane end to end: starts Dorvane.exe and acts as a user through its real
// windows. It picks a drive made for the test, types a pattern, presses Enter,
// waits for the summary, reads the summary and the results list, answers the
// summary and checks both against the files on the drive.
//
//   e2e_test.exe --dorvane=PATH --drive=M:
//
// The drive must be empty but for a link "zlink" to a folder outside it (the
// script with_drives.sh makes it so); the test lays out its own files on it.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "tests/driver/driver.h"

using namespace driver;

namespace {

std::wstring g_dorvane;  // Windows path of Dorvane.exe
std::wstring g_drive;    // "M:"

std::string Join(const std::vector<std::wstring>& lines) {
  std::string out;
  for (const auto& l : lines) out += "\n    [" + Narrow(l) + "]";
  return out;
}

// The files laid out on the test drive, relative to its root. Folders come
// from the paths. Names sort without regard to case as alpha, beta, Gamma.
const wchar_t* const kFiles[] = {
    L"alpha\\one.txt",
    L"alpha\\two.TXT",
    L"alpha\\notes.doc",
    L"alpha\\deep\\deeper\\bottom.txt",
    L"beta\\beta.txt",
    L"Gamma\\\u03A9mega \u00FC.txt",
    L"root.txt",
    L"readme.md",
};
const wchar_t* const kEmptyFolders[] = {L"beta\\empty"};
// The root, alpha, alpha\deep, alpha\deep\deeper, beta, beta\empty, Gamma.
constexpr int kFoldersOnTheDrive = 7;

bool MakeFile(const std::wstring& path) {
  for (size_t slash = path.find(L'\\', 3); slash != std::wstring::npos; slash = path.find(L'\\', slash + 1))
    CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  WriteFile(h, "x", 1, &written, nullptr);
  CloseHandle(h);
  return true;
}

const Millis kStartWait(30000);
const Millis kSearchWait(60000);

class DorvaneEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const wchar_t* f : kFiles) ASSERT_TRUE(MakeFile(g_drive + L"\\" + f)) << Narrow(f);
    for (const wchar_t* d : kEmptyFolders) CreateDirectoryW((g_drive + L"\\" + d).c_str(), nullptr);
  }

  void SetUp() override {
    ASSERT_FALSE(g_dorvane.empty()) << "pass --dorvane=PATH";
    ASSERT_EQ(GetFileAttributesW((g_drive + L"\\zlink").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY))
        << "the test drive " << Narrow(g_drive) << " is not there";
    // Through the splash to the main window; the first-use record is written
    // beforehand, so that the agreement does not stand in the way.
    std::string why;
    form1 = StartAtMainWindow(dorvane, g_dorvane, kStartWait, FirstStart::WriteRecord, &why);
    ASSERT_NE(form1, nullptr) << why;
    for (const wchar_t* name : {L"Text1", L"Text2", L"Drive1", L"List1"}) {
      HWND h = FindControl(form1, name);
      ASSERT_NE(h, nullptr) << "Form1 has no control " << Narrow(name);
    }
    text1 = FindControl(form1, L"Text1");
    text2 = FindControl(form1, L"Text2");
    drive1 = FindControl(form1, L"Drive1");
    list1 = FindControl(form1, L"List1");
  }

  void TearDown() override {
    if (HWND box = FindMessageBox(dorvane.pid(), L"Search Result")) AnswerMessageBox(box, IDOK);
    // Form1 has no close of its own yet: WM_CLOSE, and the end of the process
    // if that does not end it.
    dorvane.Close(Millis(5000));
  }

  // Chooses the test drive in Drive1 as a user does and waits for the
  // look-in box to follow it. Returns the look-in text.
  std::wstring ChooseTestDrive() {
    const int index = PickComboEntry(drive1, g_drive);
    EXPECT_GE(index, 0) << "Drive1 does not list " << Narrow(g_drive) << ":" << Join(ComboEntries(drive1));
    const std::wstring lookIn = ComboSelection(drive1).substr(0, 3);
    EXPECT_TRUE(WaitUntil([&] { return WindowText(text2) == lookIn; }, Millis(3000)))
        << "look-in box reads [" << Narrow(WindowText(text2)) << "], expected [" << Narrow(lookIn) << "]";
    EXPECT_TRUE(WaitUntil([&] { return FocusOf(form1) == EditOf(text1); }, Millis(3000)))
        << "choosing a drive moves the focus to the pattern box";
    return lookIn;
  }

  void TypePattern(const std::wstring& pattern) {
    SetText(text1, L"");
    TypeChars(text1, pattern);
    ASSERT_TRUE(WaitUntil([&] { return WindowText(text1) == pattern; }, Millis(5000)))
        << "pattern box reads [" << Narrow(WindowText(text1)) << "]";
  }

  // Presses Enter in the pattern box and waits for the summary box.
  HWND SearchAndWait() {
    PressEnter(text1);
    return WaitMessageBox(dorvane.pid(), L"Search Result", kSearchWait);
  }

  Process dorvane;
  HWND form1 = nullptr, text1 = nullptr, text2 = nullptr, drive1 = nullptr, list1 = nullptr;
};

TEST_F(DorvaneEndToEnd, SearchOfADriveListsItsMatchesInWalkOrderAndSumsThemUp) {
  const std::wstring d = g_drive + L"\\";
  struct Case {
    const wchar_t* pattern;
    std::vector<std::wstring> results;  // in the walk's order: subfolders last to first, then own files
  };
  const Case cases[] = {
      {L"*.txt",
       {d + L"Gamma\\\u03A9mega \u00FC.txt", d + L"beta\\beta.txt", d + L"alpha\\deep\\deeper\\bottom.txt",
        d + L"alpha\\one.txt", d + L"alpha\\two.TXT", d + L"root.txt"}},
      {L"*.doc;*.md", {d + L"alpha\\notes.doc", d + L"readme.md"}},
      {L"bottom.txt", {d + L"alpha\\deep\\deeper\\bottom.txt"}},
      {L"*.zzz", {}},
  };
  const std::wstring lookIn = ChooseTestDrive();
  ASSERT_FALSE(HasFailure());
  for (const Case& c : cases) {
    SCOPED_TRACE("pattern " + Narrow(c.pattern));
    TypePattern(c.pattern);
    HWND box = SearchAndWait();
    ASSERT_NE(box, nullptr) << "no summary box";

    // While the summary stands, the walk is over and the window shows it.
    const std::vector<std::wstring> results = ListEntries(list1);
    EXPECT_EQ(results, c.results) << "results:" << Join(results);
    EXPECT_EQ(WindowText(form1), L"Finish search!");
    if (HWND label4 = FindControl(form1, L"Label4")) {
      EXPECT_EQ(WindowText(label4), std::to_wstring(c.results.size()));
    }
    // FOLDERS: the root and its six folders, whatever the pattern; the link
    // "zlink" is not entered.
    HWND label20 = FindControl(form1, L"Label20");
    ASSERT_NE(label20, nullptr);
    EXPECT_EQ(WindowText(label20), std::to_wstring(kFoldersOnTheDrive));

    const std::vector<std::wstring> lines = SplitLines(MessageBoxText(box));
    ASSERT_EQ(lines.size(), 10u) << "summary:" << Join(lines);
    EXPECT_EQ(lines[0], L"TRAWL BOX FINISHED!");
    EXPECT_EQ(lines[1], L"");
    EXPECT_EQ(lines[2], L"Overview" + std::wstring(22, L' '));
    EXPECT_EQ(lines[3], L"");
    EXPECT_EQ(lines[4].rfind(L"Start Time: ", 0), 0u) << Narrow(lines[4]);
    EXPECT_EQ(lines[5].rfind(L"End Time: ", 0), 0u) << Narrow(lines[5]);
    if (HWND form2 = FindTopByName(dorvane.pid(), L"Form2")) {
      // The times are those the timer host holds.
      if (HWND start = FindControl(form2, L"Text1")) {
        EXPECT_EQ(lines[4], L"Start Time: " + WindowText(start));
      }
      if (HWND end = FindControl(form2, L"Text2")) {
        EXPECT_EQ(lines[5], L"End Time: " + WindowText(end));
      }
      EXPECT_FALSE(IsWindowVisible(form2)) << "Form2 is never shown";
    }
    // A search of a few folders takes well under a minute: "00:00:SS".
    ASSERT_EQ(lines[6].size(), 18u) << Narrow(lines[6]);
    EXPECT_EQ(lines[6].substr(0, 15), L"Duration: 00:00") << Narrow(lines[6]);
    EXPECT_EQ(lines[7], std::wstring(L"Keyword: ") + c.pattern);
    EXPECT_EQ(lines[8], L"Result found: " + std::to_wstring(c.results.size()));
    EXPECT_EQ(lines[9], L"Last Drive searched:" + lookIn);
    EXPECT_EQ(WindowText(text2), lookIn);

    ASSERT_TRUE(AnswerMessageBox(box, IDOK));
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(form1) != 0; }, Millis(3000))) << "Form1 stays disabled";
    // One Enter, one search.
    EXPECT_EQ(WaitMessageBox(dorvane.pid(), L"Search Result", Millis(1000)), nullptr) << "a second search ran";
    EXPECT_EQ(ListEntries(list1), c.results) << "the results stay after the summary";
  }
}

TEST_F(DorvaneEndToEnd, EmptyPatternRefusesSilentlyAndLeavesTheResults) {
  ChooseTestDrive();
  ASSERT_FALSE(HasFailure());
  TypePattern(L"root.txt");
  HWND box = SearchAndWait();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(AnswerMessageBox(box, IDOK));
  const std::vector<std::wstring> before = ListEntries(list1);
  ASSERT_EQ(before, std::vector<std::wstring>{g_drive + L"\\root.txt"});

  TypePattern(L"");
  PressEnter(text1);
  EXPECT_EQ(WaitMessageBox(dorvane.pid(), L"Search Result", Millis(2000)), nullptr)
      << "an empty pattern shows no summary";
  EXPECT_EQ(ListEntries(list1), before) << "an empty pattern leaves the results";
  EXPECT_TRUE(IsWindowEnabled(form1));
}

TEST_F(DorvaneEndToEnd, TheWindowOpensWithItsWelcomeLinesAndFadesInToTwoHundredThirty) {
  const std::vector<std::wstring> lines = ListEntries(list1);
  ASSERT_EQ(lines.size(), 12u) << "welcome lines:" << Join(lines);
  EXPECT_EQ(lines[0].rfind(L"WELCOME ", 0), 0u) << Narrow(lines[0]);
  EXPECT_EQ(lines[0].back(), L'!') << Narrow(lines[0]);
  EXPECT_EQ(lines[1], L"RUN THIS FILE IN ANY DRIVE");
  EXPECT_TRUE(GetWindowLongW(form1, GWL_EXSTYLE) & WS_EX_LAYERED) << "a layered window";
  BYTE alpha = 0;
  auto opacity = [&] {
    COLORREF key = 0;
    DWORD flags = 0;
    return GetLayeredWindowAttributes(form1, &key, &alpha, &flags) && (flags & LWA_ALPHA) ? alpha : -1;
  };
  EXPECT_TRUE(WaitUntil([&] { return opacity() == 230; }, Millis(10000))) << "opacity " << opacity();
  Sleep(200);
  EXPECT_EQ(opacity(), 230) << "and stays there";
}

TEST_F(DorvaneEndToEnd, ExitAsksForConfirmationAndYesEndsTheProgram) {
  HWND exitButton = FindControl(form1, L"Command2");
  ASSERT_NE(exitButton, nullptr);
  ClickButton(exitButton);
  HWND box = WaitMessageBox(dorvane.pid(), L"Confirm", Millis(10000));
  ASSERT_NE(box, nullptr) << "no confirmation";
  EXPECT_EQ(MessageBoxText(box), L"Exit now?");
  ASSERT_TRUE(AnswerMessageBox(box, IDNO));
  EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), dorvane.WaitExit(Millis(1000))) << "No ended the program";
  EXPECT_TRUE(IsWindowVisible(form1));
  ClickButton(exitButton);
  box = WaitMessageBox(dorvane.pid(), L"Confirm", Millis(10000));
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(AnswerMessageBox(box, IDYES));
  EXPECT_EQ(0u, dorvane.WaitExit(Millis(15000))) << "Yes ends the program at once";
}

TEST_F(DorvaneEndToEnd, ClosingTheMainWindowFromOutsideEndsTheProgram) {
  // As the task bar's Close or Alt+F4 does: WM_CLOSE to Form1 alone, while
  // the hidden timer host stays loaded.
  PostMessageW(form1, WM_CLOSE, 0, 0);
  EXPECT_NE(static_cast<DWORD>(STILL_ACTIVE), dorvane.WaitExit(Millis(15000)))
      << "Dorvane kept running without a window after its main window was closed";
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!ReadEndToEndArgs("e2e_test", g_dorvane, g_drive)) return 2;
  return RUN_ALL_TESTS();
}
