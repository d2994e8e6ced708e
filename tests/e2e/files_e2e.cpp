// The found-file chain end to end: starts Dorvane.exe and uses it as a user
// through its real windows. It searches a drive made for the test for
// pictures, clicks one and reads the viewer's boxes off the screen, runs the
// slideshow to a stop name, saves the path it stopped at, opens the saved
// list and deletes the path from it again, checking save.txt beside
// Dorvane.exe at each step.
//
//   files_e2e_test.exe --dorvane=PATH --drive=P:
//
// The drive must be empty but for a link "zlink" (with_drives.sh makes it so);
// the test writes its pictures there with WIC. save.txt and Temp.txt beside
// Dorvane.exe are put back as they were afterwards.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/driver/driver.h"
#include "tests/support/file_bytes.h"
#include "tests/support/memory_bitmap.h"
#include "tests/support/picture_files.h"
#include "tests/support/text.h"

using namespace driver;
using Strings = std::vector<std::wstring>;

namespace {

using testsupport::Joined;
using testsupport::MakeParentFolders;
using testsupport::ReadBytes;
using testsupport::TryReadBytes;
using testsupport::WriteBytes;

std::wstring g_dorvane;  // Windows path of Dorvane.exe
std::wstring g_drive;    // "P:"

const Millis kStartWait(60000);
const Millis kWait(20000);

// The pictures, each in a folder of its own, so that the walk (subfolders
// last to first by name) lists them in the order of this table. A JPEG that
// is no picture lies between them, and a stop name of "home.gif" must pass
// LAKEHOME.GIF (letter case counts) and stop at myhome.gif, before the end.
struct Picture {
  const wchar_t* path;  // relative to the drive's root
  GUID format;          // GUID_NULL: not a picture, but text
  uint32_t rgb;
};
const Picture kPictures[] = {
    {L"e\\sunset.png", GUID_ContainerFormatPng, 0xD02010},
    {L"d\\broken.jpg", GUID_NULL, 0},
    {L"c\\LAKEHOME.GIF", GUID_ContainerFormatGif, 0x1030D0},
    {L"b\\myhome.gif", GUID_ContainerFormatGif, 0x10A030},
    {L"a\\tail.bmp", GUID_ContainerFormatBmp, 0xE0C010},
};
constexpr int kStopAt = 3;  // myhome.gif
const wchar_t kStopName[] = L"home.gif";
const wchar_t kPattern[] = L"*.bmp;*.gif;*.jpg;*.png";

std::wstring OnDrive(const wchar_t* relative) { return g_drive + L"\\" + relative; }

// A path as one record of the saved-paths file: in double quotes, CR LF.
std::string Record(const std::wstring& path) { return "\"" + Narrow(path) + "\"\r\n"; }

// Keeps a file's content (or its absence) and puts it back on destruction.
class KeepFile {
 public:
  explicit KeepFile(std::wstring path) : path_(std::move(path)), bytes_(TryReadBytes(path_)) {}
  ~KeepFile() {
    if (bytes_) WriteBytes(path_, *bytes_);
    else DeleteFileW(path_.c_str());
  }
  KeepFile(const KeepFile&) = delete;
  KeepFile& operator=(const KeepFile&) = delete;

 private:
  std::wstring path_;
  std::optional<std::string> bytes_;
};

// --- what the screen shows --------------------------------------------------

// The share of the pixels of the window's inside, as it stands on the screen,
// that lie within `tolerance` of `rgb` in each channel. An image box keeps its
// picture to itself, so what it shows is read off the screen.
double ShareOfColour(HWND window, uint32_t rgb, int tolerance = 40) {
  const testsupport::MemoryBitmap copy(window, testsupport::MemoryBitmap::Source::kScreen);
  if (!copy.copied() || copy.count() == 0) return 0;
  const uint32_t* px = copy.pixels();
  size_t matching = 0;
  for (int i = 0; i < copy.count(); ++i) {
    const uint32_t c = px[i] & 0xFFFFFF;  // 0x00RRGGBB in a 32-bit DIB
    bool close = true;
    for (int shift : {0, 8, 16})
      close = close &&
              std::abs(static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) <= tolerance;
    matching += close;
  }
  return static_cast<double>(matching) / copy.count();
}

// Waits until the window stands visible and nearly all of it shows `rgb`.
bool ShowsColour(HWND window, uint32_t rgb, double* share) {
  return WaitUntil([&] {
    *share = IsWindowVisible(window) ? ShareOfColour(window, rgb) : 0;
    return *share >= 0.9;
  }, kWait, Millis(50));
}

// --- message boxes ------------------------------------------------------------

// The standard dialog that a message box of `pid` is, whatever its title.
HWND WaitAnyMessageBox(DWORD pid, Millis timeout) {
  HWND found = nullptr;
  WaitUntil([&] {
    for (HWND w : TopWindows(pid))
      if (IsWindowVisible(w) && ClassName(w) == L"#32770") return (found = w) != nullptr;
    return false;
  }, timeout, Millis(5));
  return found;
}

std::wstring TimeText(const SYSTEMTIME& when) {
  wchar_t buf[128];
  const int n = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &when, nullptr, buf, 128);
  return n > 0 ? std::wstring(buf, n - 1) : std::wstring();
}

// Whether `title` is the time of day, in the user's format, of a second
// between `from` and `to` (local times taken around the box's coming).
bool IsTimeBetween(const std::wstring& title, const SYSTEMTIME& from, const SYSTEMTIME& to) {
  FILETIME a, b;
  SystemTimeToFileTime(&from, &a);
  SystemTimeToFileTime(&to, &b);
  ULARGE_INTEGER t{{a.dwLowDateTime, a.dwHighDateTime}}, end{{b.dwLowDateTime, b.dwHighDateTime}};
  const ULONGLONG second = 10000000ull;
  t.QuadPart -= t.QuadPart % second;
  for (; t.QuadPart <= end.QuadPart; t.QuadPart += second) {
    FILETIME f{t.LowPart, t.HighPart};
    SYSTEMTIME s;
    FileTimeToSystemTime(&f, &s);
    if (TimeText(s) == title) return true;
  }
  return false;
}

// Which of the buttons OK, Yes and No the box has.
std::string Buttons(HWND box) {
  std::string out;
  if (GetDlgItem(box, IDOK)) out += "OK ";
  if (GetDlgItem(box, IDYES)) out += "Yes ";
  if (GetDlgItem(box, IDNO)) out += "No ";
  return out;
}

class FilesEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (const Picture& p : kPictures) {
      const std::wstring path = OnDrive(p.path);
      MakeParentFolders(path);
      if (IsEqualGUID(p.format, GUID_NULL)) {
        ASSERT_TRUE(WriteBytes(path, "this is a note, not a picture\r\n")) << Narrow(path);
      } else {
        ASSERT_TRUE(testsupport::WriteSolidPicture(path, p.format, 64, 48, p.rgb)) << Narrow(path);
      }
    }
    // A file that is no picture and that the pattern leaves out.
    ASSERT_TRUE(WriteBytes(OnDrive(L"notes.txt"), "notes\r\n"));
  }

  void SetUp() override {
    ASSERT_FALSE(g_dorvane.empty()) << "pass --dorvane=PATH";
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((g_drive + L"\\zlink").c_str()))
        << "the test drive " << Narrow(g_drive) << " is not there";
    const std::wstring folder = g_dorvane.substr(0, g_dorvane.find_last_of(L'\\'));
    saveTxt = folder + L"\\save.txt";
    keepSave = std::make_unique<KeepFile>(saveTxt);
    keepTemp = std::make_unique<KeepFile>(folder + L"\\Temp.txt");
    std::string why;
    form1 = StartAtMainWindow(dorvane, g_dorvane, kStartWait, FirstStart::WriteRecord, &why);
    ASSERT_NE(form1, nullptr) << why;
    for (const wchar_t* name : {L"Text1", L"Text2", L"Text3", L"Drive1", L"List1", L"Label4", L"Command5",
                                L"Picture1", L"Option1", L"Option2", L"Check1", L"Combo1", L"Label19", L"Text7",
                                L"Command3", L"Image1", L"Image2", L"Command12", L"Command13", L"Picture2",
                                L"lstEmployee", L"Text6", L"Label18", L"Command16", L"Command14"}) {
      ASSERT_NE(FindControl(form1, name), nullptr) << "Form1 has no control " << Narrow(name);
    }
  }

  void TearDown() override {
    // A box left standing by a failed step: the process goes with it.
    dorvane.Close(Millis(5000));
    keepSave.reset();
    keepTemp.reset();
  }

  HWND Control(const wchar_t* name) { return FindControl(form1, name); }
  bool Checked(const wchar_t* name) { return SendMessageW(Control(name), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  int Selected(const wchar_t* list) { return static_cast<int>(SendMessageW(Control(list), LB_GETCURSEL, 0, 0)); }

  void Search(const std::wstring& pattern) {
    const int drive = PickComboEntry(Control(L"Drive1"), g_drive);
    ASSERT_GE(drive, 0) << "Drive1 does not list " << Narrow(g_drive) << ":"
                        << Joined(ComboEntries(Control(L"Drive1")));
    const std::wstring lookIn = ComboSelection(Control(L"Drive1")).substr(0, 3);
    ASSERT_TRUE(WaitUntil([&] { return WindowText(Control(L"Text2")) == lookIn; }, kWait));
    SetText(Control(L"Text1"), L"");
    TypeChars(Control(L"Text1"), pattern);
    ASSERT_TRUE(WaitUntil([&] { return WindowText(Control(L"Text1")) == pattern; }, kWait));
    PressEnter(Control(L"Text1"));
    HWND box = WaitMessageBox(dorvane.pid(), L"Search Result", kWait * 3);
    ASSERT_NE(box, nullptr) << "no summary box";
    const Strings lines = SplitLines(MessageBoxText(box));
    ASSERT_EQ(lines.size(), 10u) << "summary:" << Joined(lines);
    EXPECT_EQ(L"Result found: " + std::to_wstring(std::size(kPictures)), lines[8]);
    ASSERT_TRUE(AnswerMessageBox(box, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(form1) != 0; }, kWait));
  }

  // Waits for a message box of any title and checks its text and buttons;
  // returns it, standing, for the caller to answer.
  HWND ExpectBox(const std::wstring& text, const std::string& buttons) {
    HWND box = WaitAnyMessageBox(dorvane.pid(), kWait);
    EXPECT_NE(box, nullptr) << "no message box; expected [" << Narrow(text) << "]";
    if (!box) return nullptr;
    EXPECT_EQ(text, MessageBoxText(box));
    EXPECT_EQ(buttons, Buttons(box)) << "buttons of [" << Narrow(text) << "]";
    return box;
  }

  Process dorvane;
  HWND form1 = nullptr;
  std::wstring saveTxt;
  std::unique_ptr<KeepFile> keepSave, keepTemp;
};

TEST_F(FilesEndToEnd, FindViewShowToAStopNameSaveReopenAndDelete) {
  // Two records saved earlier: another path, and this test's path in other
  // letter case, which the deletion takes away too.
  const std::wstring stopPath = OnDrive(kPictures[kStopAt].path);
  const std::wstring kept = g_drive + L"\\kept, with a comma.png";
  std::wstring otherCase = stopPath;
  CharUpperBuffW(otherCase.data(), static_cast<DWORD>(otherCase.size()));
  ASSERT_TRUE(WriteBytes(saveTxt, Record(kept) + Record(otherCase)));

  // --- find the pictures ----------------------------------------------------
  Search(kPattern);
  ASSERT_FALSE(HasFailure());
  Strings want;
  for (const Picture& p : kPictures) want.push_back(OnDrive(p.path));
  const Strings results = ListEntries(Control(L"List1"));
  ASSERT_EQ(want, results) << "results:" << Joined(results);
  const std::wstring count = std::to_wstring(want.size());
  ASSERT_TRUE(WaitUntil([&] { return WindowText(Control(L"Label4")) == count; }, kWait))
      << "Label4 reads " << Narrow(WindowText(Control(L"Label4")));

  // --- view one -------------------------------------------------------------
  // A click with the panel hidden loads both boxes; opening the panel shows it.
  HWND panel = Control(L"Picture1"), portrait = Control(L"Image1"), landscape = Control(L"Image2");
  ASSERT_FALSE(IsWindowVisible(panel)) << "the viewer is hidden at start";
  ASSERT_TRUE(PickListEntry(Control(L"List1"), 0));
  ASSERT_TRUE(WaitUntil([&] { return WindowText(Control(L"Text3")) == want[0]; }, kWait))
      << "Text3 reads " << Narrow(WindowText(Control(L"Text3")));
  ClickButton(Control(L"Command5"));
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(panel) != 0; }, kWait)) << "Picture Viewer shows the panel";
  EXPECT_TRUE(Checked(L"Option2")) << "landscape at start";
  EXPECT_FALSE(IsWindowVisible(portrait));
  double share = 0;
  EXPECT_TRUE(ShowsColour(landscape, kPictures[0].rgb, &share)) << "the landscape box shows " << share
                                                                << " of the picture's colour";
  ClickButton(Control(L"Option1"));
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(portrait) && !IsWindowVisible(landscape); }, kWait))
      << "Portrait shows the portrait box alone";
  EXPECT_TRUE(ShowsColour(portrait, kPictures[0].rgb, &share)) << "the portrait box shows " << share
                                                               << " of the picture's colour";
  ClickButton(Control(L"Option2"));
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(landscape) && !IsWindowVisible(portrait); }, kWait))
      << "Lanscape shows the landscape box alone";

  // --- the slideshow to a stop name -----------------------------------------
  SetText(Control(L"Text7"), kStopName);
  ASSERT_TRUE(WaitUntil([&] { return WindowText(Control(L"Text7")) == kStopName; }, kWait));
  ASSERT_GE(PickComboEntry(Control(L"Combo1"), L".1"), 0)
      << "interval list:" << Joined(ComboEntries(Control(L"Combo1")));
  ASSERT_EQ(L".1", ComboSelection(Control(L"Combo1")));
  ClickButton(Control(L"Check1"));
  // Playing: the first step comes one interval of 3 s later, and the user
  // cannot click the results meanwhile.
  ASSERT_TRUE(WaitUntil([&] { return Checked(L"Check1") && !IsWindowEnabled(Control(L"List1")); }, kWait))
      << "AutoPlay does not start the show";
  const std::wstring position = std::to_wstring(kStopAt) + L" of " + count;
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(Control(L"List1")) != 0; }, kWait * 2))
      << "the show did not stop; Label19 reads " << Narrow(WindowText(Control(L"Label19")));
  EXPECT_EQ(kStopAt, Selected(L"List1")) << "stopped at the wrong entry";
  EXPECT_EQ(stopPath, WindowText(Control(L"Text3")));
  EXPECT_EQ(position, WindowText(Control(L"Label19")));
  EXPECT_TRUE(Checked(L"Check1")) << "AutoPlay stays checked at a stop name";
  EXPECT_TRUE(ShowsColour(landscape, kPictures[kStopAt].rgb, &share)) << "the stop's picture covers " << share
                                                                      << " of the landscape box";
  // Stopped for good: ten intervals later it stands where it stopped.
  Sleep(1000);
  EXPECT_EQ(kStopAt, Selected(L"List1")) << "the show went on after its stop";
  EXPECT_EQ(position, WindowText(Control(L"Label19")));
  EXPECT_TRUE(IsWindowEnabled(Control(L"List1")));

  // Close hides the panel and unchecks AutoPlay.
  ClickButton(Control(L"Command3"));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(panel) && !Checked(L"Check1"); }, kWait))
      << "Close leaves the viewer standing or AutoPlay checked";
  EXPECT_TRUE(IsWindowEnabled(Control(L"List1")));
  ASSERT_FALSE(HasFailure());

  // --- save the path it stopped at ------------------------------------------
  SYSTEMTIME before, after;
  GetLocalTime(&before);
  ClickButton(Control(L"Command12"));
  HWND box = ExpectBox(stopPath + L" has been saved!", "OK ");
  ASSERT_NE(box, nullptr);
  GetLocalTime(&after);
  const std::wstring title = WindowText(box);
  EXPECT_TRUE(IsTimeBetween(title, before, after)) << "the title [" << Narrow(title) << "] is not the time";
  ASSERT_TRUE(AnswerMessageBox(box, IDOK));
  const std::string saved = Record(kept) + Record(otherCase) + Record(stopPath);
  EXPECT_TRUE(WaitUntil([&] { return ReadBytes(saveTxt, "<no file>") == saved; }, kWait)) << "save.txt holds:\n"
                                                                            << ReadBytes(saveTxt, "<no file>");

  // --- reopen the saved list ------------------------------------------------
  HWND savedPanel = Control(L"Picture2"), savedList = Control(L"lstEmployee");
  ClickButton(Control(L"Command13"));
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(savedPanel) != 0; }, kWait)) << "Open shows the saved list";
  const Strings listed = {kept, otherCase, stopPath};
  EXPECT_EQ(listed, ListEntries(savedList)) << "saved list:" << Joined(ListEntries(savedList));
  EXPECT_EQ(L"3", WindowText(Control(L"Label18")));

  // --- delete it ------------------------------------------------------------
  ASSERT_TRUE(PickListEntry(savedList, 2));
  ASSERT_TRUE(WaitUntil([&] { return WindowText(Control(L"Text6")) == stopPath; }, kWait))
      << "the click shows " << Narrow(WindowText(Control(L"Text6")));
  ClickButton(Control(L"Command16"));
  box = ExpectBox(L"Delete selected item?", "Yes No ");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(L"Delete", WindowText(box));
  ASSERT_TRUE(AnswerMessageBox(box, IDYES));
  box = ExpectBox(L"item has been Deleted!", "OK ");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(L"Deleted", WindowText(box));
  // The file is rewritten before the message; the main window's path box is
  // emptied.
  EXPECT_EQ(Record(kept), ReadBytes(saveTxt, "<no file>")) << "every record of the path, in any letter case, goes";
  EXPECT_EQ(L"", WindowText(Control(L"Text3")));
  ASSERT_TRUE(AnswerMessageBox(box, IDOK));
  // The list is read again, and the panel stays.
  EXPECT_TRUE(WaitUntil([&] {
    return ListEntries(savedList) == Strings{kept} && WindowText(Control(L"Label18")) == L"1";
  }, kWait)) << "saved list:" << Joined(ListEntries(savedList)) << "\n  Label18 reads "
             << Narrow(WindowText(Control(L"Label18")));
  EXPECT_EQ(L"", WindowText(Control(L"Text6")));
  EXPECT_TRUE(IsWindowVisible(savedPanel));
  EXPECT_EQ(Record(kept), ReadBytes(saveTxt, "<no file>"));

  ClickButton(Control(L"Command14"));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(savedPanel); }, kWait)) << "Close hides the saved list";
  EXPECT_EQ(nullptr, WaitAnyMessageBox(dorvane.pid(), Millis(300))) << "a message box too many";
  EXPECT_TRUE(dorvane.Running());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!ReadEndToEndArgs("files_e2e_test", g_dorvane, g_drive)) return 2;
  return RUN_ALL_TESTS();
}
