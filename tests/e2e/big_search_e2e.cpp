// A search of 33,000 files end to end, over and over: the stress run's
// program for the two moments where Dorvane was seen to stop answering (in
// the middle of a search of 33,000 files and right after its summary). It
// starts Dorvane.exe, picks the drive, and searches it in turns for "*.txt"
// (every file: the results list fills at 32,767 entries and the control says
// so before the summary) and for "*7.txt" (3,300 files), answering each box
// as a user does. In one folder the same holds: the 33,000 matches arrive
// between two of the walk's yields, the list fills at 32,767 and the control
// says so, while "*7.txt" lists its 3,300. The driver's hang watch turns a
// stall into stacks.
//
//   big_search_e2e.exe --dorvane=PATH --drive=Q: [--flat-drive=R:] [--rounds=N]
//
// The drive holds folders d00 to d32 of 1,000 files f000.txt to f999.txt each;
// the flat drive, when given, one folder "flat" of 33,000 files f00000.txt to
// f32999.txt, whose matches all arrive between two of the walk's yields
// (scripts/stress-e2e.sh lays both out from the Linux side). Not part of
// ./test: scripts/stress-e2e.sh runs it.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "tests/driver/driver.h"

using namespace driver;

namespace {

std::wstring g_dorvane;
std::wstring g_drive;
std::wstring g_flatDrive;  // empty: no flat drive
int g_rounds = 1;

constexpr int kFolders = 33, kFilesPerFolder = 1000;
constexpr int kListCapacity = 32767;
const Millis kStartWait(60000);
const Millis kSearchWait(600000);  // a loaded machine: the watch tells a stall from slowness

TEST(BigSearch, SearchesOf33000FilesEndInTheirSummaryAndTheWindowAnswersThroughout) {
  ASSERT_NE(GetFileAttributesW((g_drive + L"\\d32\\f999.txt").c_str()), INVALID_FILE_ATTRIBUTES)
      << "the drive " << Narrow(g_drive) << " does not hold the 33,000 files";
  if (!g_flatDrive.empty()) {
    ASSERT_NE(GetFileAttributesW((g_flatDrive + L"\\flat\\f32999.txt").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the drive " << Narrow(g_flatDrive) << " does not hold the 33,000 files in one folder";
  }
  Process dorvane;
  std::string why;
  HWND form1 = StartAtMainWindow(dorvane, g_dorvane, kStartWait, FirstStart::WriteRecord, &why);
  ASSERT_NE(form1, nullptr) << why;
  HWND text1 = FindControl(form1, L"Text1"), drive1 = FindControl(form1, L"Drive1");
  HWND list1 = FindControl(form1, L"List1");
  ASSERT_TRUE(text1 && drive1 && list1);
  // The control's message before the summary, if any.
  const wchar_t kListFull[] = L"You've filled the list box. Abandoning search...";
  struct Search { const std::wstring* drive; const wchar_t* pattern; int results; const wchar_t* message; };
  std::vector<Search> searches = {
      {&g_drive, L"*.txt", kListCapacity, kListFull},
      {&g_drive, L"*7.txt", kFolders * kFilesPerFolder / 10, nullptr},
  };
  if (!g_flatDrive.empty()) {
    searches.push_back({&g_flatDrive, L"*.txt", kListCapacity, kListFull});
    searches.push_back({&g_flatDrive, L"*7.txt", kFolders * kFilesPerFolder / 10, nullptr});
  }
  for (int round = 0; round < g_rounds; ++round) {
    for (const Search& s : searches) {
      SCOPED_TRACE("round " + std::to_string(round + 1) + ", drive " + Narrow(*s.drive) + ", pattern " +
                   Narrow(s.pattern));
      if (_wcsnicmp(ComboSelection(drive1).c_str(), s.drive->c_str(), 2) != 0) {
        ASSERT_GE(PickComboEntry(drive1, *s.drive), 0) << "Drive1 does not list " << Narrow(*s.drive);
        ASSERT_TRUE(WaitUntil([&] { return _wcsnicmp(WindowText(FindControl(form1, L"Text2")).c_str(),
                                                     s.drive->c_str(), 2) == 0; }, Millis(10000)));
      }
      SetText(text1, s.pattern);
      ASSERT_TRUE(WaitUntil([&] { return WindowText(text1) == s.pattern; }, Millis(10000)));
      const auto started = Clock::now();
      PressEnter(text1);
      std::wstring message;
      HWND summary = nullptr;
      WaitUntil(
          [&] {
            if (HWND box = FindMessageBox(dorvane.pid(), L"Trawl Box")) {
              EXPECT_TRUE(message.empty()) << "a second message: " << Narrow(MessageBoxText(box));
              message = MessageBoxText(box);
              AnswerMessageBox(box, IDOK);
            }
            summary = FindMessageBox(dorvane.pid(), L"Search Result");
            return summary != nullptr || !dorvane.Running();
          },
          kSearchWait, Millis(20));
      ASSERT_NE(summary, nullptr) << "no summary";
      const auto lines = SplitLines(MessageBoxText(summary));
      ASSERT_EQ(lines.size(), 10u);
      EXPECT_EQ(lines[8], L"Result found: " + std::to_wstring(s.results));
      EXPECT_EQ(message, s.message ? s.message : L"");
      EXPECT_EQ(ListCount(list1), s.results);
      std::printf("round %d %s %s: %d results in %.1f s\n", round + 1, Narrow(*s.drive).c_str(),
                  Narrow(s.pattern).c_str(), ListCount(list1),
                  std::chrono::duration<double>(Clock::now() - started).count());
      std::fflush(stdout);
      // The summary stands a moment, with every timer ticking inside it.
      Sleep(300);
      ASSERT_TRUE(AnswerMessageBox(summary, IDOK));
      ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(form1) != 0; }, Millis(10000)));
    }
  }
  dorvane.Close(Millis(5000));
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!ReadEndToEndArgs("big_search_e2e", g_dorvane, g_drive)) return 2;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]).rfind("--rounds=", 0) == 0) g_rounds = std::max(1, std::atoi(argv[i] + 9));
    else if (std::string(argv[i]).rfind("--flat-drive=", 0) == 0) g_flatDrive = testsupport::Widen(argv[i] + 13);
  return RUN_ALL_TESTS();
}
