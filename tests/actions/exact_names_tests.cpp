// Exact names: every action on a found file reaches exactly that file, also
// when its name ends in "." or " " or is a device name (such files exist only
// through the \\?\ form, or from the Linux side, as here). The files were made
// by linux_side_twins.sh on the test drive (with-drive.sh) beside their twins,
// each holding its own name; the actions run on the real main window under
// Wine, and afterwards the folders are listed to see exactly what changed.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dorvane/build_settings.h"
#include "dorvane/database/table_list.h"
#include "dorvane/main_window/forms.h"
#include "tests/support/file_bytes.h"
#include "tests/support/main_window.h"
#include "tests/support/text.h"
#include "tests/support/toolkit_env.h"
#include "toolkit/exact_path.h"

using namespace dorvane;
using namespace dorvane::actions;
using Tree = std::map<std::wstring, std::string>;  // name under a folder -> its bytes

namespace {

using testsupport::EnvText;
using testsupport::MiddleColour;
using testsupport::Narrow;

// The tree linux_side_twins.sh made on the drive of with-drive.sh.
std::wstring twins() {
  const std::wstring letter = EnvText(L"DORVANE_TEST_DRIVE");
  return letter.empty() ? letter : letter + L":\\twins";
}

// The test's own way to a name exactly: the \\?\ form, written out here.
std::wstring exactly(const std::wstring& path) {
  if (path.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + path.substr(2);
  return L"\\\\?\\" + path;
}

std::string readExactly(const std::wstring& path) { return testsupport::BytesOrMissing(exactly(path)); }

// Every file under folder, by its name as the folder lists it, with its bytes.
void listInto(const std::wstring& folder, const std::wstring& under, Tree& tree) {
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW((exactly(folder) + L"\\*").c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = d.cFileName;
    if (name == L"." || name == L"..") continue;
    if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) listInto(folder + L"\\" + name, under + name + L"\\", tree);
    else tree[under + name] = readExactly(folder + L"\\" + name);
  } while (FindNextFileW(h, &d));
  FindClose(h);
}
Tree tree(const std::wstring& folder) {
  Tree t;
  listInto(folder, L"", t);
  return t;
}

std::wstring lineText(const std::string& bytes) {
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

// The family of twins in the folders delete, copy, play and unc: a name
// ending in "." or " " beside the one without, and names the platform takes
// for devices. Each file holds its name in angle brackets.
const wchar_t* const kTwins[] = {
    L"report", L"report.", L"report..", L"report ", L"report. ", L"notes", L"notes ",
    L"nul.txt", L"aux", L"box\\inside.txt", L"box.\\inside.txt", L"box \\inside.txt",
};

std::string own(const std::wstring& name) { return "<" + Narrow(name) + ">"; }

Tree family() {
  Tree t;
  for (const wchar_t* name : kTwins) t[name] = own(name);
  return t;
}

bool namesDevice(const std::wstring& name) { return name == L"nul.txt" || name == L"aux"; }

const auto* const g_env = testsupport::UseToolkitEnvironment(DORVANE_TITLE);

}  // namespace

// ---------------------------------------------------------------------------
// The conversion alone: what the platform would change goes in the \\?\ form,
// resolved as the platform would have resolved it; everything else stays.

TEST(ExactPath, OnlyNamesThePlatformWouldChangeTakeTheExactForm) {
  struct Row {
    const wchar_t* text;
    const wchar_t* exact;  // nullptr: unchanged
  };
  const Row rows[] = {
      {L"C:\\dir\\report", nullptr},
      {L"C:\\dir\\report.", L"\\\\?\\C:\\dir\\report."},
      {L"C:\\dir\\notes ", L"\\\\?\\C:\\dir\\notes "},
      {L"C:\\dir\\report. .", L"\\\\?\\C:\\dir\\report. ."},
      {L"C:\\dir\\...", L"\\\\?\\C:\\dir\\..."},
      {L"C:\\box.\\inside.txt", L"\\\\?\\C:\\box.\\inside.txt"},
      {L"C:\\box \\inside.txt", L"\\\\?\\C:\\box \\inside.txt"},
      {L"c:\\dir\\.\\sub\\..\\report.", L"\\\\?\\c:\\dir\\report."},     // "." and ".." as the platform does
      {L"C:/dir//report.", L"\\\\?\\C:\\dir\\report."},                     // separators too
      {L"C:\\..\\report.", L"\\\\?\\C:\\report."},                          // never above the root
      {L"C:\\dir.\\", L"\\\\?\\C:\\dir.\\"},
      {L"C:\\\\report", nullptr},                                           // a doubled backslash, as from a root
      {L"C:\\dir\\nul.txt", L"\\\\?\\C:\\dir\\nul.txt"},                    // devices, in the last name
      {L"C:\\dir\\AUX", L"\\\\?\\C:\\dir\\AUX"},
      {L"C:\\dir\\Com1.log", L"\\\\?\\C:\\dir\\Com1.log"},
      {L"C:\\dir\\lpt9", L"\\\\?\\C:\\dir\\lpt9"},
      {L"C:\\dir\\con .txt", L"\\\\?\\C:\\dir\\con .txt"},
      {L"C:\\dir\\com10", nullptr},
      {L"C:\\dir\\console", nullptr},
      {L"C:\\nul\\x.txt", nullptr},
      {L"\\\\server\\share\\report.", L"\\\\?\\UNC\\server\\share\\report."},
      {L"\\\\server\\share\\..\\notes ", L"\\\\?\\UNC\\server\\share\\notes "},
      {L"\\\\server\\share\\report", nullptr},
      {L"\\\\server\\share", nullptr},
      {L"\\\\server", nullptr},
      {L"\\\\?\\C:\\dir\\report.", nullptr},                                // exact already
      {L"\\\\.\\pipe\\x.", nullptr},
      {L"report.", nullptr},                                                // relative: as today
      {L"dir\\notes ", nullptr},
      {L"C:report.", nullptr},                                              // drive-relative
      {L"\\dir\\report.", nullptr},                                         // rooted without a drive
      {L"", nullptr},
      {L"   Welcome! Pick a drive, type a pattern such as *.jpg and press Search.", nullptr},
      {L"C:\\Program Files\\tool.exe now .", L"\\\\?\\C:\\Program Files\\tool.exe now ."},
  };
  for (const Row& r : rows) EXPECT_EQ(r.exact ? r.exact : r.text, tk::ExactPath(r.text)) << Narrow(r.text);
}

// ---------------------------------------------------------------------------
// The actions on the real main window.

class ExactNames : public testsupport::MainWindowShownOnce {
 protected:
  void SetUp() override {
    ASSERT_FALSE(twins().empty()) << "run under with-drive.sh and linux_side_twins.sh";
    clock_ = std::make_unique<tk::ManualClock>();
    boxes_ = std::make_unique<tk::MsgBoxScript>();
    form1().SetEnabled(true);
    form1().List1.Clear();
    form1().Text3.SetText(L"");
    tick();
  }
  void TearDown() override {
    setSoundCallForTests(nullptr);
    boxes_.reset();
    clock_.reset();
  }

  void tick() { clock_->Advance(1); }
  // The user clicks the found path (its Click fills Text3; the mirror's tick, Label31).
  void pick(const std::wstring& path) {
    form1().List1.Clear();
    form1().List1.AddItem(path);
    form1().List1.SetListIndex(0);
    tick();
    ASSERT_EQ(path, form1().Text3.Text());
  }
  const std::vector<tk::MsgBoxRecord>& shown() { return boxes_->Shown(); }

  std::unique_ptr<tk::ManualClock> clock_;
  std::unique_ptr<tk::MsgBoxScript> boxes_;
};

TEST_F(ExactNames, TheTwinsAreListedAsTheLinuxSideMadeThem) {
  for (const wchar_t* folder : {L"delete", L"copy", L"play", L"unc"})
    EXPECT_EQ(family(), tree(twins() + L"\\" + folder)) << Narrow(folder);
}

// The name for the calls that parse even the \\?\ form, on the real files:
// the text where the platform reaches the file by it, the \\?\ form of the
// short name where only that reaches it, nothing for a device name.
TEST_F(ExactNames, NamesForTheCallsThatParseEvenTheExactForm) {
  const std::wstring dir = twins() + L"\\play";
  for (const wchar_t* name : kTwins) {
    const std::wstring path = dir + L"\\" + name;
    const std::wstring plain = tk::ExactPlainPath(path);
    if (namesDevice(name)) {
      EXPECT_EQ(L"", plain) << Narrow(name);
    } else if (tk::ExactPath(path) == path || name == std::wstring(L"box \\inside.txt")) {
      EXPECT_EQ(path, plain) << Narrow(name) << ": the platform reaches it as it stands";
    } else {
      EXPECT_EQ(L"\\\\?\\", plain.substr(0, 4)) << Narrow(name) << " as " << Narrow(plain);
      EXPECT_EQ(std::wstring::npos, plain.find_first_of(L" ", 4)) << Narrow(name) << " as " << Narrow(plain);
      EXPECT_EQ(own(name), readExactly(plain.substr(4))) << Narrow(name) << " as " << Narrow(plain);
    }
  }
  // A text in the \\?\ form already: weighed by what the platform makes of it.
  const std::wstring given = exactly(dir + L"\\report.");
  EXPECT_EQ(tk::ExactPlainPath(dir + L"\\report."), tk::ExactPlainPath(given));
  EXPECT_EQ(given, tk::ExactPath(given));
  EXPECT_EQ(exactly(dir + L"\\report"), tk::ExactPlainPath(exactly(dir + L"\\report")));
  EXPECT_EQ(L"", tk::ExactPlainPath(exactly(dir + L"\\nul.txt")));
  for (const wchar_t* text : {L"", L"report.", L"notes ", L"SystemAsterisk"})
    EXPECT_EQ(text, tk::ExactPlainPath(text)) << "no full path: " << Narrow(text);
  EXPECT_EQ(L"", tk::ExactPlainPath(twins() + L"\\run\\con.exe"));
}

// Delete File, one name after another: each time exactly the file named goes,
// and every other file stays as it was.
TEST_F(ExactNames, DeleteRemovesExactlyTheNamedFile) {
  const std::wstring dir = twins() + L"\\delete";
  Tree left = family();
  for (const wchar_t* name : kTwins) {
    const std::wstring path = dir + L"\\" + name;
    pick(path);
    boxes_->Answer(IDYES);
    form1().fileActions.Command22.Press();
    ASSERT_FALSE(shown().empty());
    EXPECT_EQ(deleteQuestion(path), shown().back().prompt);
    left.erase(name);
    EXPECT_EQ(left, tree(dir)) << "after deleting " << Narrow(name);
  }
  EXPECT_EQ(std::size(kTwins), shown().size()) << "only the questions";
}

// Copy Selected Filename copies exactly the selected file, and reports it.
TEST_F(ExactNames, CopyCopiesExactlyTheSelectedFile) {
  const std::wstring dir = twins() + L"\\copy";
  const std::wstring app = twins() + L"\\copies";
  CreateDirectoryW(app.c_str(), nullptr);
  tk::TextBox* text4 = form1().Find<tk::TextBox>(L"Text4");
  ASSERT_NE(nullptr, text4);
  const std::wstring before = text4->Text();
  text4->SetText(app);
  int n = 0;
  for (const wchar_t* name : kTwins) {
    const std::wstring copy = L"copy" + std::to_wstring(++n) + L".txt";
    pick(dir + L"\\" + name);
    form1().fileActions.Text5.SetText(copy);
    form1().fileActions.Command10.Press();
    ASSERT_EQ(static_cast<size_t>(n), shown().size());
    EXPECT_EQ(L"File copied at " + app + L"/", shown().back().prompt) << Narrow(name);
    EXPECT_EQ(own(name), readExactly(app + L"\\" + copy)) << Narrow(name);
  }
  EXPECT_EQ(family(), tree(dir)) << "the sources stay as they were";
  text4->SetText(before);
  form1().fileActions.Text5.SetText(L"");
}

// Delete and Copy on a share (\\HOST\share, through \\?\UNC\).
TEST_F(ExactNames, OnAShareDeleteAndCopyReachExactlyTheNamedFile) {
  const std::wstring host = EnvText(L"DORVANE_TWINS_HOST");
  ASSERT_FALSE(host.empty());
  const std::wstring dir = L"\\\\" + host + L"\\share\\unc";
  ASSERT_EQ(family(), tree(dir)) << "the share shows the drive's folder";
  const std::wstring app = twins() + L"\\copies-unc";
  CreateDirectoryW(app.c_str(), nullptr);
  tk::TextBox* text4 = form1().Find<tk::TextBox>(L"Text4");
  const std::wstring before = text4->Text();
  text4->SetText(app);
  Tree left = family();
  for (const wchar_t* name : {L"report.", L"notes ", L"box.\\inside.txt", L"nul.txt"}) {
    const std::wstring path = dir + L"\\" + name;
    pick(path);
    form1().fileActions.Text5.SetText(L"copied.txt");
    form1().fileActions.Command10.Press();
    EXPECT_EQ(own(name), readExactly(app + L"\\copied.txt")) << Narrow(name);
    boxes_->Answer(IDYES);
    form1().fileActions.Command22.Press();
    left.erase(name);
    EXPECT_EQ(left, tree(dir)) << "after deleting " << Narrow(name);
  }
  text4->SetText(before);
  form1().fileActions.Text5.SetText(L"");
}

// Play wav Sound hands the sound call a name that the sound library's own file
// opener takes to exactly the selected file; a device name, which it could
// only take to the device, is not played at all.
TEST_F(ExactNames, PlayHandsOverANameThatOpensExactlyTheSelectedFile) {
  const std::wstring dir = twins() + L"\\play";
  std::vector<std::wstring> calls;
  setSoundCallForTests([&](const std::wstring& name, HMODULE module, DWORD flags) {
    EXPECT_EQ(nullptr, module);
    EXPECT_EQ(0u, flags);
    calls.push_back(name);
  });
  for (const wchar_t* name : kTwins) {
    calls.clear();
    pick(dir + L"\\" + name);
    form1().fileActions.Command4.Press();
    if (namesDevice(name)) {
      EXPECT_TRUE(calls.empty()) << Narrow(name);
      continue;
    }
    ASSERT_EQ(1u, calls.size()) << Narrow(name);
    std::wstring handed = calls[0];
    HMMIO file = mmioOpenW(&handed[0], nullptr, MMIO_READ | MMIO_DENYWRITE);
    ASSERT_NE(nullptr, file) << Narrow(name) << " as " << Narrow(calls[0]);
    char bytes[64] = {};
    const LONG got = mmioRead(file, bytes, sizeof bytes);
    mmioClose(file, 0);
    EXPECT_EQ(own(name), std::string(bytes, got > 0 ? got : 0)) << Narrow(name) << " as " << Narrow(calls[0]);
  }
  EXPECT_EQ(family(), tree(dir));
  EXPECT_TRUE(shown().empty());
}

// Run starts exactly the selected program. The programs are copies of a tiny
// program that notes it was started; while one is selected, every other copy
// is held open with no sharing, so that none of them could be started in its
// place. A device name starts nothing.
TEST_F(ExactNames, RunStartsExactlyTheSelectedProgram) {
  const std::wstring dir = twins() + L"\\run";
  const std::wstring marker = twins() + L"\\ran.txt";
  SetEnvironmentVariableW(L"DORVANE_RUN_MARKER", marker.c_str());
  auto ran = [&] {
    std::vector<std::wstring> lines;
    const std::wstring text = lineText(readExactly(marker));
    size_t start = 0;
    for (size_t at; (at = text.find(L'\n', start)) != std::wstring::npos; start = at + 1)
      lines.push_back(text.substr(start, at - start));
    return lines;
  };
  const std::vector<std::wstring> programs = {L"mark.exe",      L"mark.exe.",      L"mark.exe ",
                                              L"box\\mark.exe", L"box.\\mark.exe", L"box \\mark.exe"};
  size_t started = 0;
  for (const std::wstring& name : programs) {
    std::vector<HANDLE> held;
    for (const std::wstring& other : programs) {
      if (other == name) continue;
      HANDLE h = CreateFileW(exactly(dir + L"\\" + other).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                             nullptr);
      ASSERT_NE(INVALID_HANDLE_VALUE, h) << Narrow(other);
      held.push_back(h);
    }
    pick(dir + L"\\" + name);
    form1().fileActions.Command8.Press();
    std::vector<std::wstring> lines;
    for (int i = 0; i < 200 && (lines = ran()).size() <= started; ++i) Sleep(100);
    for (HANDLE h : held) CloseHandle(h);
    ASSERT_EQ(++started, lines.size()) << Narrow(name) << " started once";
  }
  pick(dir + L"\\con.exe");
  form1().fileActions.Command8.Press();
  Sleep(2000);
  EXPECT_EQ(started, ran().size()) << "a device name starts nothing";
  EXPECT_TRUE(shown().empty());
  Sleep(300);  // the programs have ended before the drive goes
}

// A click on a found picture loads exactly that file into the image boxes.
TEST_F(ExactNames, ThePictureLoadedIsExactlyTheSelectedFile) {
  const std::wstring dir = twins() + L"\\pictures";
  struct Row {
    const wchar_t* name;
    long colour;
  };
  const Row rows[] = {
      {L"pic.bmp", 0xE02020}, {L"pic.bmp.", 0x20C040},  {L"pic.bmp ", 0x2040E0},
      {L"pic.bmp..", 0xE0E020}, {L"box\\p.bmp", 0x808080}, {L"box.\\p.bmp", 0x20E0E0},
  };
  PictureViewer& v = form1().viewer;
  for (const Row& r : rows) {
    v.Image1.SetPicture(nullptr);
    v.Image2.SetPicture(nullptr);
    pick(dir + L"\\" + r.name);
    EXPECT_EQ(r.colour, MiddleColour(v.Image2.GetPicture())) << Narrow(r.name);
    EXPECT_EQ(r.colour, MiddleColour(v.Image1.GetPicture())) << Narrow(r.name);
  }
}

// Select lists the tables of exactly the selected database.
TEST_F(ExactNames, SelectListsTheTablesOfExactlyTheSelectedDatabase) {
  const std::wstring dir = twins() + L"\\databases";
  if (GetFileAttributesW(dir.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "shared fixtures not found";
  DatabasePanel& panel = form1().database;
  std::vector<std::vector<std::wstring>> seen;
  int n = 0;
  for (const wchar_t* name : {L"db.mdb", L"db.mdb.", L"db.mdb "}) {
    const std::vector<std::wstring> expected =
        database::plain_table_names(dir + L"\\reference-" + std::to_wstring(++n) + L".mdb");
    ASSERT_FALSE(expected.empty());
    for (const auto& other : seen) ASSERT_NE(other, expected) << "the fixtures differ in their tables";
    seen.push_back(expected);
    pick(dir + L"\\" + name);
    ASSERT_EQ(dir + L"\\" + name, form1().Label31.Caption());
    panel.Command18.Press();
    std::vector<std::wstring> listed;
    for (int i = 0; i < panel.List2.ListCount(); ++i) listed.push_back(panel.List2.List(i));
    EXPECT_EQ(expected, listed) << Narrow(name);
    EXPECT_EQ(std::to_wstring(expected.size()), panel.Label30.Caption()) << Narrow(name);
  }
  EXPECT_TRUE(shown().empty());
}
