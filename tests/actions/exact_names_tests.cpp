// Exact names: every action on a found file reaches exactly that file, also
// when its name ends in "." or " " or is a device name (such files exist only
// through the \\?\ form, or from the Linux side, as here). The files were made
// by linux_side_twins.sh on the test drive (with_drives.sh) beside their twins,
// each holding its own name; the actions run on the real main window under
// Wine, and afterwards the folders are listed to see exactly what changed.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cwctype>
#include <functional>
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

// The tree linux_side_twins.sh made on the drive of with_drives.sh.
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
    ASSERT_FALSE(twins().empty()) << "run under with_drives.sh and linux_side_twins.sh";
    clock_ = std::make_unique<tk::ManualClock>();
    boxes_ = std::make_unique<tk::MsgBoxScript>();
    form1().SetEnabled(true);
    form1().List1.Clear();
    form1().Text3.SetText(L"");
    tick();
  }
  void TearDown() override {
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
  SoundCall call = [&](const std::wstring& name, HMODULE module, DWORD flags) {
    EXPECT_EQ(nullptr, module);
    EXPECT_EQ(0u, flags);
    calls.push_back(name);
  };
  UseSoundCall useCall(call);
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

// ---------------------------------------------------------------------------
// Case twins: names that differ only in letter case, side by side in a
// case-sensitive Linux folder. Where the exact name is missing the platform
// falls back to such a twin; every action must act on exactly the listed
// file, or on nothing. Each action's folder holds "both" (every pair) and
// "upper" (only the capital one of each, as if the other had gone after the
// search), made by linux_side_twins.sh.

namespace {

// The names of one action's twins: a pair in the folder itself, and a file of
// one name in the folders box and Box.
struct TwinNames {
  const wchar_t* lower;
  const wchar_t* upper;
  const wchar_t* inner;
};
const TwinNames kTextTwins = {L"my notes.txt", L"My Notes.txt", L"in.txt"};
const TwinNames kProgramTwins = {L"mark.exe", L"MARK.EXE", L"mark.exe"};
const TwinNames kPictureTwins = {L"p.bmp", L"P.BMP", L"p.bmp"};
const TwinNames kDatabaseTwins = {L"db.mdb", L"DB.MDB", L"db.mdb"};

enum class Twin { None, Lower, Upper, InLower, InUpper };

std::wstring twinName(const TwinNames& names, Twin t) {
  switch (t) {
    case Twin::Lower: return names.lower;
    case Twin::Upper: return names.upper;
    case Twin::InLower: return std::wstring(L"box\\") + names.inner;
    case Twin::InUpper: return std::wstring(L"Box\\") + names.inner;
    case Twin::None: break;
  }
  return L"";
}

// One action on one listed name: the folder ("both" or "upper"), the name
// picked, and the file the action must reach (None: nothing).
struct CaseRow {
  const wchar_t* folder;
  Twin picked;
  Twin reached;
};

// In order, for the actions that change nothing on the disk.
const CaseRow kCaseRows[] = {
    {L"both", Twin::Lower, Twin::Lower},   {L"both", Twin::Upper, Twin::Upper},
    {L"both", Twin::InLower, Twin::InLower}, {L"both", Twin::InUpper, Twin::InUpper},
    {L"upper", Twin::Lower, Twin::None},   {L"upper", Twin::InLower, Twin::None},
};

std::wstring caseDir(const wchar_t* action) { return twins() + L"\\case\\" + action; }

std::string rowText(const CaseRow& r, const TwinNames& names) {
  return Narrow(std::wstring(r.folder) + L"\\" + twinName(names, r.picked));
}

}  // namespace

TEST_F(ExactNames, CaseTwinsAreListedAsTheLinuxSideMadeThem) {
  Tree both, upper;
  for (Twin t : {Twin::Lower, Twin::Upper, Twin::InLower, Twin::InUpper})
    both[twinName(kTextTwins, t)] = own(twinName(kTextTwins, t));
  for (Twin t : {Twin::Upper, Twin::InUpper}) upper[twinName(kTextTwins, t)] = own(twinName(kTextTwins, t));
  for (const wchar_t* action : {L"delete", L"copy", L"play"}) {
    EXPECT_EQ(both, tree(caseDir(action) + L"\\both")) << Narrow(action);
    EXPECT_EQ(upper, tree(caseDir(action) + L"\\upper")) << Narrow(action);
  }
}

// The helper alone, on the real twins: what opens, and what it reads.
TEST_F(ExactNames, AnExactFileIsTheListedFileOrNone) {
  const std::wstring dir = caseDir(L"copy");
  struct Row {
    std::wstring path;
    const char* bytes;  // nullptr: missing
  };
  const std::wstring lowerDrive = std::wstring(1, wchar_t(towlower(dir[0]))) + dir.substr(1);
  // Files right under a drive's root and a share's root.
  const std::wstring atRoot = dir.substr(0, 3) + L"at-root.txt", atShare = twins() + L"\\at-share.txt";
  ASSERT_TRUE(testsupport::WriteBytes(atRoot, "<at-root.txt>"));
  ASSERT_TRUE(testsupport::WriteBytes(atShare, "<at-share.txt>"));
  const std::wstring share = L"\\\\" + EnvText(L"DORVANE_TWINS_HOST") + L"\\share";
  const Row rows[] = {
      {atRoot, "<at-root.txt>"},
      {share + L"\\at-share.txt", "<at-share.txt>"},
      {share + L"\\AT-SHARE.TXT", nullptr},
      {share + L"\\copy\\report.", "<report.>"},
      {share + L"\\case\\copy\\both\\Box\\in.txt", "<Box\\in.txt>"},
      {share + L"\\case\\copy\\upper\\box\\in.txt", nullptr},
      {dir + L"\\both\\my notes.txt", "<my notes.txt>"},
      {dir + L"\\both\\My Notes.txt", "<My Notes.txt>"},
      {dir + L"\\both\\Box\\in.txt", "<Box\\in.txt>"},
      {exactly(dir + L"\\both\\box\\in.txt"), "<box\\in.txt>"},
      {lowerDrive + L"\\both\\my notes.txt", "<my notes.txt>"},  // the drive letter is no name of the folder
      {dir + L"\\both\\.\\box\\..\\my notes.txt", "<my notes.txt>"},
      {dir + L"/both//box/in.txt", "<box\\in.txt>"},
      {dir + L"\\upper\\my notes.txt", nullptr},  // only My Notes.txt is there
      {dir + L"\\upper\\MY NOTES.TXT", nullptr},
      {dir + L"\\upper\\box\\in.txt", nullptr},   // only Box\in.txt
      {dir + L"\\upper\\BOX\\in.txt", nullptr},
      // Through folder links to "both" and "upper": the same answers.
      {caseDir(L"links") + L"\\both\\my notes.txt", "<my notes.txt>"},
      {caseDir(L"links") + L"\\both\\box\\in.txt", "<box\\in.txt>"},
      {caseDir(L"links") + L"\\upper\\my notes.txt", nullptr},
      {caseDir(L"links") + L"\\upper\\My Notes.txt", "<My Notes.txt>"},
      {caseDir(L"links") + L"\\upper\\box\\in.txt", nullptr},
      {caseDir(L"links") + L"\\upper\\Box\\in.txt", "<Box\\in.txt>"},
      {dir + L"\\both\\box", nullptr},            // a folder
      {dir + L"\\both", nullptr},
      {twins() + L"\\copy\\report.", "<report.>"},  // the other twins stay as they were
      {twins() + L"\\copy\\notes ", "<notes >"},
      {twins() + L"\\copy\\nul.txt", "<nul.txt>"},
      {twins() + L"\\copy\\box.\\inside.txt", "<box.\\inside.txt>"},
      {L"", nullptr},
      {L"   Welcome!", nullptr},
  };
  for (const Row& r : rows) {
    std::vector<uint8_t> bytes;
    DWORD error = 0;
    const bool read = tk::ReadExactFile(r.path, 1 << 20, bytes, error);
    EXPECT_EQ(r.bytes != nullptr, read) << Narrow(r.path) << " error " << error;
    if (r.bytes) {
      EXPECT_EQ(r.bytes, std::string(bytes.begin(), bytes.end())) << Narrow(r.path);
    }
    const tk::ExactFile file(r.path, GENERIC_READ, FILE_SHARE_READ);
    EXPECT_EQ(r.bytes != nullptr, static_cast<bool>(file)) << Narrow(r.path);
  }
  DeleteFileW(atRoot.c_str());
  DeleteFileW(atShare.c_str());
  std::vector<uint8_t> bytes;
  DWORD error = 0;
  EXPECT_FALSE(tk::ReadExactFile(dir + L"\\upper\\my notes.txt", 1 << 20, bytes, error));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), error) << "a missing exact name is a missing file";
  EXPECT_FALSE(tk::ReadExactFile(dir + L"\\both\\my notes.txt", 3, bytes, error));
  EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_TOO_LARGE), error);
  EXPECT_TRUE(tk::ReachesSomeFile(dir + L"\\upper\\my notes.txt")) << "the platform itself reaches the twin";
}

// Delete File, one name after another on the same folders: exactly the named
// file goes, and a second Delete of a name already gone removes no twin.
TEST_F(ExactNames, DeleteRemovesExactlyTheNamedFileAndNeverACaseTwin) {
  const std::wstring dir = caseDir(L"delete");
  const CaseRow rows[] = {
      {L"both", Twin::Lower, Twin::Lower},     {L"both", Twin::Lower, Twin::None},
      {L"both", Twin::Upper, Twin::Upper},     {L"both", Twin::InLower, Twin::InLower},
      {L"both", Twin::InLower, Twin::None},    {L"both", Twin::InUpper, Twin::InUpper},
      {L"upper", Twin::Lower, Twin::None},     {L"upper", Twin::InLower, Twin::None},
  };
  std::map<std::wstring, Tree> left = {{L"both", tree(dir + L"\\both")}, {L"upper", tree(dir + L"\\upper")}};
  ASSERT_EQ(4u, left[L"both"].size());
  ASSERT_EQ(2u, left[L"upper"].size());
  for (const CaseRow& r : rows) {
    const std::wstring path = dir + L"\\" + r.folder + L"\\" + twinName(kTextTwins, r.picked);
    pick(path);
    boxes_->Answer(IDYES);
    form1().fileActions.Command22.Press();
    ASSERT_FALSE(shown().empty());
    EXPECT_EQ(deleteQuestion(path), shown().back().prompt);
    if (r.reached != Twin::None) left[r.folder].erase(twinName(kTextTwins, r.reached));
    EXPECT_EQ(left[r.folder], tree(dir + L"\\" + r.folder)) << "after deleting " << rowText(r, kTextTwins);
  }
  EXPECT_EQ(std::size(rows), shown().size()) << "only the questions";
}

// Copy Selected Filename: the copy holds exactly the selected file; with the
// selected name gone, "Error. File not copied!" and the older copy stays.
TEST_F(ExactNames, CopyCopiesExactlyTheSelectedFileAndNeverACaseTwin) {
  const std::wstring dir = caseDir(L"copy");
  const std::wstring app = twins() + L"\\copies-case";
  CreateDirectoryW(app.c_str(), nullptr);
  tk::TextBox* text4 = form1().Find<tk::TextBox>(L"Text4");
  ASSERT_NE(nullptr, text4);
  const std::wstring before = text4->Text();
  text4->SetText(app);
  const Tree both = tree(dir + L"\\both"), upper = tree(dir + L"\\upper");
  for (const CaseRow& r : kCaseRows) {
    const std::wstring copy = app + L"\\copy.txt";
    ASSERT_TRUE(testsupport::WriteBytes(copy, "an older copy"));
    pick(dir + L"\\" + r.folder + L"\\" + twinName(kTextTwins, r.picked));
    form1().fileActions.Text5.SetText(L"copy.txt");
    form1().fileActions.Command10.Press();
    ASSERT_FALSE(shown().empty());
    if (r.reached == Twin::None) {
      EXPECT_EQ(L"Error. File not copied!", shown().back().prompt) << rowText(r, kTextTwins);
      EXPECT_EQ("an older copy", readExactly(copy)) << rowText(r, kTextTwins);
    } else {
      EXPECT_EQ(L"File copied at " + app + L"/", shown().back().prompt) << rowText(r, kTextTwins);
      EXPECT_EQ(own(twinName(kTextTwins, r.reached)), readExactly(copy)) << rowText(r, kTextTwins);
    }
    EXPECT_EQ((Tree{{L"copy.txt", readExactly(copy)}}), tree(app)) << "nothing else is left beside the copy";
  }
  EXPECT_EQ(both, tree(dir + L"\\both")) << "the sources stay as they were";
  EXPECT_EQ(upper, tree(dir + L"\\upper"));
  text4->SetText(before);
  form1().fileActions.Text5.SetText(L"");
}

// The copy keeps what CopyFile keeps and replaces what it replaces, and a
// copy that fails leaves the older target as it was.
TEST_F(ExactNames, AnExactCopyBehavesAsCopyFile) {
  const std::wstring dir = twins() + L"\\exact-copy";
  CreateDirectoryW(dir.c_str(), nullptr);
  const std::wstring source = dir + L"\\source.txt", target = dir + L"\\target.txt";
  ASSERT_TRUE(testsupport::WriteBytes(source, std::string(300000, 'x') + "end"));
  FILETIME written = {};
  {
    HANDLE h = CreateFileW(source.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, h);
    SYSTEMTIME st = {2001, 2, 0, 3, 4, 5, 6, 0};
    SystemTimeToFileTime(&st, &written);
    SetFileTime(h, nullptr, nullptr, &written);
    CloseHandle(h);
  }
  ASSERT_TRUE(testsupport::WriteBytes(target, "older"));
  ASSERT_TRUE(tk::CopyExactFile(source, target));
  EXPECT_EQ(testsupport::BytesOrMissing(source), testsupport::BytesOrMissing(target)) << "replaced whole";
  WIN32_FILE_ATTRIBUTE_DATA a = {};
  ASSERT_TRUE(GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &a));
  EXPECT_EQ(0, CompareFileTime(&written, &a.ftLastWriteTime)) << "the last-write time is the source's";
  // A read-only source gives a read-only copy, which a later copy cannot
  // replace (as CopyFile refuses it).
  ASSERT_TRUE(SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(tk::CopyExactFile(source, dir + L"\\readonly.txt"));
  EXPECT_TRUE(GetFileAttributesW((dir + L"\\readonly.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
  SetFileAttributesW(source.c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_TRUE(testsupport::WriteBytes(source, "new"));
  EXPECT_FALSE(tk::CopyExactFile(source, dir + L"\\readonly.txt"));
  SetFileAttributesW((dir + L"\\readonly.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(std::string(300000, 'x') + "end", testsupport::BytesOrMissing(dir + L"\\readonly.txt"));
  // Failures leave the target as it was, and no scratch file behind.
  EXPECT_FALSE(tk::CopyExactFile(dir + L"\\missing.txt", target));
  EXPECT_FALSE(tk::CopyExactFile(source, dir));                          // a folder
  EXPECT_FALSE(tk::CopyExactFile(source, dir + L"\\no folder\\x.txt"));  // no such folder
  EXPECT_FALSE(tk::CopyExactFile(source, source)) << "a file is not copied onto itself";
  EXPECT_EQ("new", testsupport::BytesOrMissing(source));
  EXPECT_EQ(std::string(300000, 'x') + "end", testsupport::BytesOrMissing(target));
  EXPECT_EQ((std::vector<std::wstring>{L"readonly.txt", L"source.txt", L"target.txt"}), [&] {
    std::vector<std::wstring> names;
    for (const auto& [name, bytes] : tree(dir)) names.push_back(name);
    return names;
  }());
}

// Play wav Sound hands over a name that opens exactly the selected file (and
// holds it meanwhile); with the selected name gone, the default sound plays
// as for any missing file, never the twin.
TEST_F(ExactNames, PlayPlaysExactlyTheSelectedFileAndNeverACaseTwin) {
  const std::wstring dir = caseDir(L"play");
  std::vector<std::wstring> calls;
  std::vector<std::string> heard;
  std::wstring playing;  // the file the row must reach
  SoundCall call = [&](const std::wstring& name, HMODULE, DWORD flags) {
    EXPECT_EQ(0u, flags);
    calls.push_back(name);
    std::wstring handed = name;
    HMMIO file = mmioOpenW(&handed[0], nullptr, MMIO_READ | MMIO_DENYWRITE);
    char bytes[64] = {};
    const LONG got = file ? mmioRead(file, bytes, sizeof bytes) : 0;
    if (file) mmioClose(file, 0);
    heard.push_back(file ? std::string(bytes, got > 0 ? got : 0) : std::string("<none>"));
    // While it plays, no other program can delete it or write to it.
    if (!playing.empty()) {
      EXPECT_FALSE(DeleteFileW(exactly(playing).c_str())) << Narrow(playing) << " is held while it plays";
      HANDLE w = CreateFileW(exactly(playing).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
      EXPECT_EQ(INVALID_HANDLE_VALUE, w) << Narrow(playing) << " is held while it plays";
      if (w != INVALID_HANDLE_VALUE) CloseHandle(w);
    }
  };
  UseSoundCall useCall(call);
  for (const CaseRow& r : kCaseRows) {
    calls.clear();
    heard.clear();
    playing = r.reached == Twin::None ? L"" : dir + L"\\" + r.folder + L"\\" + twinName(kTextTwins, r.reached);
    pick(dir + L"\\" + r.folder + L"\\" + twinName(kTextTwins, r.picked));
    form1().fileActions.Command4.Press();
    ASSERT_EQ(1u, calls.size()) << rowText(r, kTextTwins);
    if (r.reached == Twin::None) {
      EXPECT_EQ(L"SystemDefault", calls[0]) << rowText(r, kTextTwins) << ": the default sound";
    } else {
      EXPECT_EQ(own(twinName(kTextTwins, r.reached)), heard[0]) << rowText(r, kTextTwins);
    }
  }
  Tree both, upper;
  for (Twin t : {Twin::Lower, Twin::Upper, Twin::InLower, Twin::InUpper})
    both[twinName(kTextTwins, t)] = own(twinName(kTextTwins, t));
  for (Twin t : {Twin::Upper, Twin::InUpper}) upper[twinName(kTextTwins, t)] = own(twinName(kTextTwins, t));
  EXPECT_EQ(both, tree(dir + L"\\both"));
  EXPECT_EQ(upper, tree(dir + L"\\upper"));
  EXPECT_TRUE(shown().empty());
}

// Run starts exactly the selected program: while it is selected, every other
// copy in its folders is held open with no sharing, so that none could start
// in its place. With the selected name gone nothing starts (nothing is held
// then, so the twin could start if the action reached it).
TEST_F(ExactNames, RunStartsExactlyTheSelectedProgramAndNeverACaseTwin) {
  const std::wstring dir = caseDir(L"run");
  const std::wstring marker = twins() + L"\\ran-case.txt";
  SetEnvironmentVariableW(L"DORVANE_RUN_MARKER", marker.c_str());
  auto ran = [&] {
    const std::wstring text = lineText(readExactly(marker));
    return static_cast<size_t>(std::count(text.begin(), text.end(), L'\n'));
  };
  size_t started = 0;
  for (const CaseRow& r : kCaseRows) {
    std::vector<HANDLE> held;
    if (r.reached != Twin::None) {
      for (Twin other : {Twin::Lower, Twin::Upper, Twin::InLower, Twin::InUpper}) {
        if (other == r.reached) continue;
        HANDLE h = CreateFileW(exactly(dir + L"\\both\\" + twinName(kProgramTwins, other)).c_str(), GENERIC_READ, 0,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h) << Narrow(twinName(kProgramTwins, other));
        held.push_back(h);
      }
    }
    pick(dir + L"\\" + r.folder + L"\\" + twinName(kProgramTwins, r.picked));
    form1().fileActions.Command8.Press();
    // A start that must come is waited for; one that must not, for 2 s.
    const size_t expected = started + (r.reached == Twin::None ? 0 : 1);
    size_t now = ran();
    for (int i = 0; i < (r.reached == Twin::None ? 20 : 200) && now <= started; ++i, now = ran()) Sleep(100);
    for (HANDLE h : held) CloseHandle(h);
    EXPECT_EQ(expected, now) << rowText(r, kProgramTwins);
    started = now;
  }
  EXPECT_TRUE(shown().empty());
  Sleep(300);  // the programs have ended before the drive goes
}

// A click on a picture loads exactly that file; with its name gone, the
// boxes keep the picture they had, never the twin's.
TEST_F(ExactNames, ThePictureLoadedIsExactlyTheSelectedFileAndNeverACaseTwin) {
  const std::wstring dir = caseDir(L"pictures");
  const std::map<Twin, long> colours = {
      {Twin::Lower, 0xE02020}, {Twin::Upper, 0x20C040}, {Twin::InLower, 0x808080}, {Twin::InUpper, 0x20E0E0}};
  PictureViewer& v = form1().viewer;
  for (const CaseRow& r : kCaseRows) {
    // A picture of its own first, which a load that fails leaves in place.
    pick(dir + L"\\both\\" + twinName(kPictureTwins, Twin::InLower));
    ASSERT_EQ(0x808080, MiddleColour(v.Image2.GetPicture()));
    pick(dir + L"\\" + r.folder + L"\\" + twinName(kPictureTwins, r.picked));
    const long expected = colours.at(r.reached == Twin::None ? Twin::InLower : r.reached);
    EXPECT_EQ(expected, MiddleColour(v.Image2.GetPicture())) << rowText(r, kPictureTwins);
    EXPECT_EQ(expected, MiddleColour(v.Image1.GetPicture())) << rowText(r, kPictureTwins);
  }
}

// Select lists the tables of exactly the selected database; with its name
// gone, nothing: the list empty, the count 0, no message.
TEST_F(ExactNames, SelectListsExactlyTheSelectedDatabaseAndNeverACaseTwin) {
  const std::wstring dir = caseDir(L"databases");
  if (GetFileAttributesW(dir.c_str()) == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "shared fixtures not found";
  const std::vector<std::wstring> first = database::plain_table_names(twins() + L"\\databases\\reference-1.mdb");
  const std::vector<std::wstring> second = database::plain_table_names(twins() + L"\\databases\\reference-2.mdb");
  ASSERT_FALSE(first.empty());
  ASSERT_NE(first, second);
  const std::map<Twin, std::vector<std::wstring>> tables = {
      {Twin::Lower, first}, {Twin::Upper, second}, {Twin::InLower, first}, {Twin::InUpper, second}, {Twin::None, {}}};
  DatabasePanel& panel = form1().database;
  const Tree both = tree(dir + L"\\both");
  for (const CaseRow& r : kCaseRows) {
    pick(dir + L"\\" + r.folder + L"\\" + twinName(kDatabaseTwins, r.picked));
    panel.Command18.Press();
    std::vector<std::wstring> listed;
    for (int i = 0; i < panel.List2.ListCount(); ++i) listed.push_back(panel.List2.List(i));
    EXPECT_EQ(tables.at(r.reached), listed) << rowText(r, kDatabaseTwins);
    EXPECT_EQ(std::to_wstring(tables.at(r.reached).size()), panel.Label30.Caption()) << rowText(r, kDatabaseTwins);
  }
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(both, tree(dir + L"\\both"));
}

// Search and Copy Trawlbox.ocx finds the component's twins (Trawlbox.ocx and
// TRAWLBOX.OCX, side by side on C:) and copies exactly the first hit; when
// that file goes between the walk and the copy (removed here as the
// selection's Click runs), "Error. File not copied!" and the older copy
// stays: the twin is never copied in its place.
TEST_F(ExactNames, SearchAndCopyCopiesExactlyTheFirstHitAndNeverACaseTwin) {
  const std::wstring folder = EnvText(L"DORVANE_TWINS_COMPONENT");
  ASSERT_FALSE(folder.empty()) << "run under linux_side_twins.sh";
  Form1& f = form1();
  const std::wstring app = twins() + L"\\copies-component";
  CreateDirectoryW(app.c_str(), nullptr);
  tk::TextBox* text4 = f.Find<tk::TextBox>(L"Text4");
  const std::wstring before = text4->Text();
  text4->SetText(app);
  const std::wstring target = app + L"\\Trawl Box.ocx";
  const std::function<void()> click = f.List1.Click;
  for (bool gone : {false, true}) {
    ASSERT_TRUE(testsupport::WriteBytes(target, "an older copy"));
    std::wstring removed;
    if (gone) {
      f.List1.Click = [&] {
        const std::wstring hit = f.List1.List(f.List1.ListIndex());
        if (removed.empty() && DeleteFileW(exactly(hit).c_str())) removed = hit;
        click();
      };
    }
    const size_t boxes = shown().size();
    f.allDrives.Command9.Press();
    f.List1.Click = click;
    ASSERT_EQ(boxes + 1, shown().size());
    ASSERT_LE(2, f.List1.ListCount()) << "both twins found";
    const std::wstring hit = f.List1.List(0);
    ASSERT_EQ(folder + L"\\", hit.substr(0, folder.size() + 1)) << Narrow(hit) << ": the twins' folder is walked first";
    EXPECT_EQ(hit, f.Text3.Text());
    const std::wstring name = hit.substr(folder.size() + 1);
    if (!gone) {
      EXPECT_EQ(L"File copied!", shown().back().prompt);
      EXPECT_EQ(own(name), readExactly(target)) << Narrow(name);
    } else {
      EXPECT_EQ(hit, removed);
      EXPECT_EQ(L"Error. File not copied!", shown().back().prompt);
      EXPECT_EQ("an older copy", readExactly(target));
      const std::wstring twin = name == L"Trawlbox.ocx" ? L"TRAWLBOX.OCX" : L"Trawlbox.ocx";
      EXPECT_EQ((Tree{{twin, own(twin)}}), tree(folder)) << "the twin stays";
    }
  }
  text4->SetText(before);
  f.Text1.SetText(L"");
}
