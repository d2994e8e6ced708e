// The actions on the selected file and the picture viewer, on the real main
// window under Wine: real files on a drive of the prefix mapped for the run
// (with_drives.sh), pictures written by the imaging component, programs of our
// own started by Run, a hand-advanced clock for the slideshow and scripted
// answers for the message boxes. The form is shown once for the whole run
// (each show and hide of a window costs seconds under Wine); every test puts
// the controls it uses back first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dorvane/build_settings.h"
#include "dorvane/main_window/forms.h"
#include "tests/support/file_bytes.h"
#include "tests/support/main_window.h"
#include "tests/support/picture_files.h"
#include "tests/support/remove_tree.h"
#include "tests/support/text.h"
#include "tests/support/toolkit_env.h"

using namespace dorvane;
using namespace dorvane::actions;

namespace {

using testsupport::EnvText;
using testsupport::FileExists;
using testsupport::MiddleColour;
using testsupport::Narrow;
using testsupport::ReadBytes;
using testsupport::TestDrive;
using testsupport::WriteBytes;

// Colours within a small distance per channel (JPEG is lossy).
bool alike(long a, long b) {
  if (a < 0 || b < 0) return a == b;
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(((a >> shift) & 0xFF) - ((b >> shift) & 0xFF)) > 12) return false;
  return true;
}

constexpr long kRed = 0xE02020, kBlue = 0x2040E0, kGreen = 0x20C040;

const GUID& containerFor(const std::wstring& name) {
  const std::wstring ext = name.substr(name.rfind(L'.') + 1);
  if (ext == L"jpg") return GUID_ContainerFormatJpeg;
  if (ext == L"bmp") return GUID_ContainerFormatBmp;
  if (ext == L"gif") return GUID_ContainerFormatGif;
  return GUID_ContainerFormatPng;
}

const auto* const g_env = testsupport::UseToolkitEnvironment(DORVANE_TITLE, testsupport::TestDriveUse::kAnnounced);

// What Play wav Sound handed to the sound call.
struct SoundCallRecord {
  std::wstring name;
  HMODULE module;
  DWORD flags;
};

class Actions : public testsupport::MainWindowShownOnce {
 protected:
  void SetUp() override {
    clock_ = std::make_unique<tk::ManualClock>();
    boxes_ = std::make_unique<tk::MsgBoxScript>();
    Form1& f = form1();
    PictureViewer& v = f.viewer;
    v.Check1.SetValue(0);
    v.Picture1.SetVisible(false);
    v.Option2.SetValue(true);
    v.Text7.SetText(L"");
    v.Combo1.SetText(L"3");
    v.Label19.SetCaption(L"");
    v.Image1.SetPicture(nullptr);
    v.Image2.SetPicture(nullptr);
    f.SetEnabled(true);
    f.List1.Clear();
    f.Text3.SetText(L"");
    f.fileActions.Text5.SetText(L"");
    tick();
    ASSERT_FALSE(TestDrive().empty()) << "run under with_drives.sh";
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = TestDrive() + L"\\" + std::wstring(test.begin(), test.end());
    testsupport::RemoveTree(dir_);
    ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr)) << Narrow(dir_);
  }
  void TearDown() override {
    form1().viewer.Check1.SetValue(0);
    boxes_.reset();
    clock_.reset();
    testsupport::RemoveTree(dir_);
  }

  void tick(unsigned ms = 1) { clock_->Advance(ms); }
  std::wstring file(const std::wstring& name) { return dir_ + L"\\" + name; }
  // Lists the entries in List1 (the mirror's count follows at the tick).
  void list(const std::vector<std::wstring>& entries) {
    form1().List1.Clear();
    for (const auto& e : entries) form1().List1.AddItem(e);
    tick();
  }
  void select(int index) { form1().List1.SetListIndex(index); }
  // A picture of one colour, named by its format's extension.
  std::wstring picture(const std::wstring& name, long rgb, UINT w = 120, UINT h = 90) {
    const std::wstring path = file(name);
    EXPECT_TRUE(testsupport::WriteSolidPicture(path, containerFor(name), w, h, static_cast<uint32_t>(rgb)))
        << Narrow(path);
    return path;
  }
  // The application folder the copy goes to: Form1's application-path box,
  // pointed at a folder of this test, or the program's folder on a Form1
  // without one.
  std::wstring useApplicationFolder() {
    if (tk::TextBox* text4 = form1().Find<tk::TextBox>(L"Text4")) {
      const std::wstring app = file(L"app");
      CreateDirectoryW(app.c_str(), nullptr);
      text4->SetText(app);
      return app;
    }
    return tk::App::Path();
  }
  const std::vector<tk::MsgBoxRecord>& shown() { return boxes_->Shown(); }

  std::unique_ptr<tk::ManualClock> clock_;
  std::unique_ptr<tk::MsgBoxScript> boxes_;
  std::wstring dir_;
};

const std::wstring kGreeting = L"   Welcome! Pick a drive, type a pattern such as *.jpg and press Search.";

// Waits until the marker file of the Run tests has n lines (started programs
// write one each), at most about 20 s; returns its lines.
std::vector<std::wstring> waitForMarker(const std::wstring& marker, size_t n) {
  std::vector<std::wstring> lines;
  for (int i = 0; i < 200; ++i) {
    std::string bytes = ReadBytes(marker);
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    lines.clear();
    size_t start = 0;
    for (size_t at; (at = text.find(L'\n', start)) != std::wstring::npos; start = at + 1)
      lines.push_back(text.substr(start, at - start));
    if (lines.size() >= n) break;
    Sleep(100);
  }
  return lines;
}

}  // namespace

// ---------------------------------------------------------------------------
// The actions on the selected file.

TEST_F(Actions, ControlsStandWhereDesigned) {
  Form1& f = form1();
  struct Row {
    const wchar_t* name;
    const wchar_t* caption;
    int left, top, width, height;
  };
  const Row rows[] = {
      {L"Command4", L"Play wav Sound", 360, 6720, 2055, 735},
      {L"Command8", L"Run (.exe .bat)", 2400, 6720, 2055, 735},
      {L"Command22", L"Delete File", 8400, 6720, 2055, 735},
      {L"Command10", L"Copy Selected Filename", 5760, 4080, 1935, 495},
      {L"Command5", L"Picture Viewer", 4440, 6720, 1935, 735},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Narrow(r.name));
    auto* b = f.Find<tk::CommandButton>(r.name);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(r.caption, b->Caption());
    EXPECT_EQ(r.left, b->Left());
    EXPECT_EQ(r.top, b->Top());
    EXPECT_EQ(r.width, b->Width());
    EXPECT_EQ(r.height, b->Height());
  }
  EXPECT_EQ(L"Input Selected Filename from above:", f.Get<tk::Label>(L"Label9").Caption());
  EXPECT_EQ(L"Ex. tolvek_it.jpg ", f.Get<tk::Label>(L"Label11").Caption());
  EXPECT_FALSE(f.fileActions.Text5.Locked());
  // The copy-name box lies above the labels that reach under it.
  POINT inBox = {tk::TwipsToPixelsX(3360 + 100), tk::TwipsToPixelsY(4320 + 100)};
  EXPECT_EQ(f.fileActions.Text5.hWnd(), ChildWindowFromPointEx(f.hWnd(), inBox, CWP_SKIPINVISIBLE));
}

// Before a search the results list holds greeting lines; a click on one
// makes each action take it as a path.
TEST_F(Actions, GreetingLineTakenAsAPathByEachAction) {
  Form1& f = form1();
  const std::wstring app = useApplicationFolder();
  list({L"", kGreeting});
  select(1);
  ASSERT_EQ(kGreeting, f.Text3.Text());

  // Run: the line names no file, so it goes unchanged and nothing starts.
  EXPECT_EQ(kGreeting, runCommandLine(kGreeting));
  try {
    startProgram(kGreeting);
    ADD_FAILURE() << "a greeting line started a program";
  } catch (const tk::Error& e) {
    EXPECT_EQ(53, e.number);
  }
  f.fileActions.Command8.Press();
  EXPECT_TRUE(shown().empty()) << "Run reports nothing";

  // Delete File asks about the line, and Yes deletes nothing.
  boxes_->Answer(IDYES);
  f.fileActions.Command22.Press();
  ASSERT_EQ(1u, shown().size());
  EXPECT_EQ(deleteQuestion(kGreeting), shown()[0].prompt);

  // Play wav Sound hands the line to the real sound call, which plays the
  // default sound (or none, without a sound device) and returns.
  f.fileActions.Command4.Press();
  EXPECT_EQ(1u, shown().size()) << "Play reports nothing";

  // Copy Selected Filename cannot copy it.
  f.fileActions.Text5.SetText(L"greeting.txt");
  f.fileActions.Command10.Press();
  ASSERT_EQ(2u, shown().size());
  EXPECT_EQ(L"Error. File not copied!", shown()[1].prompt);
  EXPECT_EQ(64, shown()[1].style);
  EXPECT_EQ(L"KELVARIN", shown()[1].title);
  EXPECT_FALSE(FileExists(app + L"\\greeting.txt"));
  EXPECT_EQ(kGreeting, f.Text3.Text());
  EXPECT_EQ(2, f.List1.ListCount());
}

TEST_F(Actions, DeleteAsksThenRemovesTheFileForGood) {
  Form1& f = form1();
  // A name outside the ANSI code page: the calls are the wide ones.
  const std::wstring target = file(L"фото отпуск.txt"), other = file(L"keep.txt");
  ASSERT_TRUE(WriteBytes(target, "x")) << Narrow(target);
  ASSERT_TRUE(WriteBytes(other, "y")) << Narrow(other);

  // An empty selected-path box: the question ends in an empty line; Yes
  // deletes nothing.
  list({target, other});
  f.Text3.SetText(L"");
  boxes_->Answer(IDYES);
  f.fileActions.Command22.Press();
  ASSERT_EQ(1u, shown().size());
  EXPECT_EQ(L"Are you sure you want to delete this file?\r\n\r\nFile path and Filename:\r\n", shown()[0].prompt);
  EXPECT_EQ(84, shown()[0].style);
  EXPECT_EQ(L"Confirm", shown()[0].title);
  EXPECT_TRUE(FileExists(target));
  EXPECT_TRUE(FileExists(other));

  // No keeps the file.
  select(0);
  boxes_->Answer(IDNO);
  f.fileActions.Command22.Press();
  ASSERT_EQ(2u, shown().size());
  EXPECT_EQ(deleteQuestion(target), shown()[1].prompt);
  EXPECT_TRUE(FileExists(target));

  // Yes removes it, not to a recycle bin, and says nothing more; the list,
  // the selected path and the count stay as they were.
  boxes_->Answer(IDYES);
  f.fileActions.Command22.Press();
  EXPECT_EQ(3u, shown().size());
  EXPECT_FALSE(FileExists(target));
  EXPECT_TRUE(FileExists(other));
  EXPECT_EQ(target, f.Text3.Text());
  EXPECT_EQ(target, f.List1.List(0));
  tick();
  EXPECT_EQ(L"2", f.Label4.Caption());

  // A second Delete File asks again, then fails without a message.
  boxes_->Answer(IDYES);
  f.fileActions.Command22.Press();
  ASSERT_EQ(4u, shown().size());
  EXPECT_EQ(deleteQuestion(target), shown()[3].prompt);
}

// While the question stands open a slideshow may move the selection on; the
// file removed is the one the question named.
TEST_F(Actions, DeleteRemovesTheFileTheQuestionNamed) {
  Form1& f = form1();
  const std::wstring first = file(L"first.txt"), second = file(L"second.txt");
  ASSERT_TRUE(WriteBytes(first, "1")) << Narrow(first);
  ASSERT_TRUE(WriteBytes(second, "2")) << Narrow(second);
  list({first, second});
  select(0);
  f.viewer.Text7.SetText(L"nothing ends so");
  f.viewer.Check1.SetValue(1);
  boxes_->Answer(IDYES, [&] { clock_->Advance(f.viewer.Timer1.Interval()); });
  f.fileActions.Command22.Press();
  ASSERT_EQ(1u, shown().size());
  EXPECT_EQ(deleteQuestion(first), shown()[0].prompt);
  EXPECT_EQ(second, f.Text3.Text()) << "the show stepped while the question stood open";
  EXPECT_FALSE(FileExists(first));
  EXPECT_TRUE(FileExists(second));
}

// The selected path emptied while a result stays selected (as deleting a
// saved path leaves it): Run and Delete File act on the empty text, Play and
// Copy still take the selected entry.
TEST_F(Actions, PlayAndCopyUseTheSelectedEntryWhenTheSelectedPathIsEmpty) {
  Form1& f = form1();
  const std::wstring app = useApplicationFolder();
  std::vector<SoundCallRecord> calls;
  SoundCall call = [&](const std::wstring& name, HMODULE module, DWORD flags) {
    calls.push_back({name, module, flags});
  };
  UseSoundCall useCall(call);
  const std::wstring wav = file(L"chime.wav");
  ASSERT_TRUE(WriteBytes(wav, "RIFF")) << Narrow(wav);
  list({file(L"a.wav"), wav});
  select(1);
  f.Text3.SetText(L"");
  f.fileActions.Command4.Press();
  ASSERT_EQ(1u, calls.size());
  EXPECT_EQ(wav, calls[0].name);
  EXPECT_EQ(nullptr, calls[0].module);
  EXPECT_EQ(0u, calls[0].flags);

  const std::wstring name = L"actions-test-chime-" + std::to_wstring(GetCurrentProcessId()) + L".wav";
  f.fileActions.Text5.SetText(name);
  f.fileActions.Command10.Press();
  ASSERT_EQ(1u, shown().size());
  EXPECT_EQ(L"File copied at " + app + L"/", shown()[0].prompt);
  EXPECT_EQ("RIFF", ReadBytes(app + L"\\" + name));
  DeleteFileW((app + L"\\" + name).c_str());

  boxes_->Answer(IDYES);
  f.fileActions.Command22.Press();
  ASSERT_EQ(2u, shown().size());
  EXPECT_EQ(deleteQuestion(L""), shown()[1].prompt);
  EXPECT_TRUE(FileExists(wav));
  f.fileActions.Command8.Press();
  EXPECT_EQ(2u, shown().size()) << "Run of an empty text starts nothing and says nothing";

  // Nothing selected: an empty name.
  select(-1);
  f.fileActions.Command4.Press();
  ASSERT_EQ(2u, calls.size());
  EXPECT_EQ(L"", calls[1].name);
}

TEST_F(Actions, CopyTwiceUnderOneNameReplacesTheFirstCopy) {
  Form1& f = form1();
  const std::wstring app = useApplicationFolder();
  const std::wstring a = file(L"a.txt"), b = file(L"b.txt");
  ASSERT_TRUE(WriteBytes(a, "first source")) << Narrow(a);
  ASSERT_TRUE(WriteBytes(b, "second source")) << Narrow(b);
  const std::wstring name = L"actions-test-copy-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  const std::wstring copy = app + L"\\" + name;
  list({a, b});
  f.fileActions.Text5.SetText(name);
  select(0);
  f.fileActions.Command10.Press();
  EXPECT_EQ("first source", ReadBytes(copy));
  select(1);
  f.fileActions.Command10.Press();
  EXPECT_EQ("second source", ReadBytes(copy));
  DeleteFileW(copy.c_str());
  ASSERT_EQ(2u, shown().size());
  for (const auto& box : shown()) {
    // The folder only, then a forward slash: never the copy's name.
    EXPECT_EQ(L"File copied at " + app + L"/", box.prompt);
    EXPECT_EQ(64, box.style);
    EXPECT_EQ(L"KELVARIN", box.title);
  }
}

TEST_F(Actions, CopyNamesAndTheirOutcomes) {
  Form1& f = form1();
  const std::wstring app = useApplicationFolder();
  const std::wstring source = file(L"картинка.jpg");
  ASSERT_TRUE(WriteBytes(source, "picture bytes")) << Narrow(source);
  const std::wstring sub = app + L"\\actions-test-pics-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring subName = sub.substr(app.size() + 1);
  struct Row {
    std::wstring copyName;
    bool makeSubfolder;
    bool selected;
    bool copied;
  };
  const Row rows[] = {
      {subName + L"\\a.jpg", false, true, false},  // a folder part that does not exist
      {subName + L"\\a.jpg", true, true, true},    // lands in the subfolder
      {subName + L"\\снимок.jpg", true, true, true},
      {L"", true, true, false},                    // empty copy name
      {subName + L"\\b.jpg", true, false, false},  // nothing selected
  };
  list({source});
  for (const Row& r : rows) {
    SCOPED_TRACE(Narrow(r.copyName));
    if (r.makeSubfolder) CreateDirectoryW(sub.c_str(), nullptr);
    select(r.selected ? 0 : -1);
    f.fileActions.Text5.SetText(r.copyName);
    const size_t before = shown().size();
    f.fileActions.Command10.Press();
    ASSERT_EQ(before + 1, shown().size());
    EXPECT_EQ(r.copied ? L"File copied at " + app + L"/" : L"Error. File not copied!", shown().back().prompt);
    if (r.copied) {
      EXPECT_EQ("picture bytes", ReadBytes(app + L"\\" + r.copyName));
    }
  }
  testsupport::RemoveTree(sub);
}

TEST_F(Actions, RunHandsOverAWholeFileNameQuoted) {
  const std::wstring exe = file(L"tool.exe");
  ASSERT_TRUE(WriteBytes(exe, "MZ")) << Narrow(exe);
  struct Row {
    std::wstring text, line;
  };
  const Row rows[] = {
      {exe, L"\"" + exe + L"\""},                    // an existing file, whole
      {exe + L" /x", exe + L" /x"},                  // a command line with arguments
      {L"\"" + exe + L"\"", L"\"" + exe + L"\""},    // quoted already
      {dir_, dir_},                                  // a folder is no file
      {file(L"missing.exe"), file(L"missing.exe")},  // nothing of that name
      {L"", L""},
  };
  for (const Row& r : rows) EXPECT_EQ(r.line, runCommandLine(r.text)) << Narrow(r.text);
}

// A found program under a folder with blanks starts, and not C:\Program.exe,
// which the system would try first with the path unquoted. A batch file runs
// too. All of them are copies of a tiny program of ours that notes its path.
TEST_F(Actions, RunStartsThatFileWhenADecoyProgramExists) {
  Form1& f = form1();
  const std::wstring marker = file(L"ran.txt");
  SetEnvironmentVariableW(L"DORVANE_RUN_MARKER", marker.c_str());
  const std::wstring helper = tk::App::Path() + L"\\run_marker.exe";
  ASSERT_TRUE(FileExists(helper)) << Narrow(helper);
  const std::wstring folder = L"C:\\Program Files\\Dorvane Run Test " + std::to_wstring(GetCurrentProcessId());
  const std::wstring decoy = L"C:\\Program.exe";
  // One left by an earlier run of this test that did not finish goes first;
  // any other is not ours to touch.
  if (FileExists(decoy) && ReadBytes(decoy) == ReadBytes(helper)) DeleteFileW(decoy.c_str());
  ASSERT_FALSE(FileExists(decoy)) << "a C:\\Program.exe of someone else's";
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  struct Cleanup {
    std::wstring decoy, folder;
    ~Cleanup() {
      DeleteFileW(decoy.c_str());
      testsupport::RemoveTree(folder);
    }
  } cleanup{decoy, folder};
  const std::wstring tool = folder + L"\\пуск tool.exe";
  ASSERT_TRUE(CopyFileW(helper.c_str(), tool.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW(helper.c_str(), decoy.c_str(), FALSE));
  const std::wstring batch = folder + L"\\note it.bat";
  ASSERT_TRUE(WriteBytes(batch, "@echo batch> \"%DORVANE_RUN_MARKER%.bat.txt\"\r\n")) << Narrow(batch);

  list({tool, batch});
  select(0);
  f.fileActions.Command8.Press();
  std::vector<std::wstring> ran = waitForMarker(marker, 1);
  ASSERT_EQ(1u, ran.size());
  EXPECT_EQ(lstrcmpiW(tool.c_str(), ran[0].c_str()), 0) << Narrow(ran[0]);

  select(1);
  f.fileActions.Command8.Press();
  for (int i = 0; i < 200 && ReadBytes(marker + L".bat.txt").empty(); ++i) Sleep(100);
  EXPECT_EQ("batch\r\n", ReadBytes(marker + L".bat.txt"));

  // The same path with an argument is no file name: it goes unchanged, and
  // the system starts the decoy, as it would have for the bare path.
  startProgram(tool + L" now");
  ran = waitForMarker(marker, 2);
  ASSERT_EQ(2u, ran.size());
  EXPECT_EQ(lstrcmpiW(decoy.c_str(), ran[1].c_str()), 0) << Narrow(ran[1]);
  EXPECT_TRUE(shown().empty());
  Sleep(300);  // the programs have ended before their files go
}

// ---------------------------------------------------------------------------
// The picture viewer.

TEST_F(Actions, ViewerPanelAsDesigned) {
  Form1& f = form1();
  PictureViewer& v = f.viewer;
  EXPECT_FALSE(v.Picture1.Visible());
  EXPECT_FALSE(v.Option1.Value());
  EXPECT_TRUE(v.Option2.Value());
  EXPECT_EQ(L"Lanscape", v.Option2.Caption());
  EXPECT_EQ(0, v.Check1.Value());
  EXPECT_EQ(L"3", v.Combo1.Text());
  std::vector<std::wstring> items;
  for (int i = 0; i < v.Combo1.ListCount(); ++i) items.push_back(v.Combo1.List(i));
  EXPECT_EQ((std::vector<std::wstring>{L".1", L".3", L".5", L".7", L"1", L"2", L"3", L"4", L"5"}), items);
  EXPECT_FALSE(v.Image1.Visible());
  EXPECT_TRUE(v.Image2.Visible());
  EXPECT_TRUE(v.Image1.Stretch());
  EXPECT_TRUE(v.Image2.Stretch());
  EXPECT_FALSE(v.Timer1.Enabled());

  // Picture Viewer shows the panel above the controls it overlaps, the copy
  // controls, the Picture Viewer button and Open MDB among them.
  v.Command5.Press();
  EXPECT_TRUE(v.Picture1.Visible());
  for (tk::Control* c : std::vector<tk::Control*>{&v.Command5, &f.fileActions.Command10, &f.fileActions.Text5,
                                                  &f.Get<tk::Control>(L"Command17")}) {
    POINT middle = {tk::TwipsToPixelsX(c->Left() + c->Width() / 2), tk::TwipsToPixelsY(c->Top() + c->Height() / 2)};
    EXPECT_EQ(v.Picture1.hWnd(), ChildWindowFromPointEx(f.hWnd(), middle, CWP_SKIPINVISIBLE)) << Narrow(c->Name());
  }
  // The orientation options switch the boxes; the choice outlives a close.
  v.Option1.SetValue(true);
  EXPECT_TRUE(v.Image1.Visible());
  EXPECT_FALSE(v.Image2.Visible());
  EXPECT_FALSE(v.Option2.Value());
  v.Command3.Press();
  EXPECT_FALSE(v.Picture1.Visible());
  v.Command5.Press();
  EXPECT_TRUE(v.Image1.Visible());
  EXPECT_FALSE(v.Image2.Visible());
  v.Option2.SetValue(true);
  EXPECT_FALSE(v.Image1.Visible());
  EXPECT_TRUE(v.Image2.Visible());
}

TEST_F(Actions, TypedKeysNeverReachTheIntervalBox) {
  PictureViewer& v = form1().viewer;
  HWND edit = v.Combo1.FocusWindow();
  ASSERT_NE(nullptr, edit);
  for (wchar_t c : std::wstring(L"7x.\b"))
    SendMessageW(edit, WM_CHAR, c, 0);
  EXPECT_EQ(L"3", v.Combo1.Text());
}

// Every click loads the entry into both boxes, with one decode, whether the
// panel is shown or not; what cannot be read leaves both as they were.
TEST_F(Actions, EveryClickLoadsBothBoxes) {
  Form1& f = form1();
  PictureViewer& v = f.viewer;
  const std::wstring png = picture(L"red.png", kRed), jpg = picture(L"blue.jpg", kBlue),
                     bmp = picture(L"green.bmp", kGreen), gif = picture(L"red.gif", kRed);
  const std::wstring damaged = file(L"damaged.jpg"), empty = file(L"empty.png"), text = file(L"notes.txt");
  std::string jpeg = ReadBytes(jpg);
  ASSERT_GT(jpeg.size(), 40u);
  // cut off halfway, as by a broken download
  ASSERT_TRUE(WriteBytes(damaged, jpeg.substr(0, jpeg.size() / 2))) << Narrow(damaged);
  ASSERT_TRUE(WriteBytes(empty, "")) << Narrow(empty);
  ASSERT_TRUE(WriteBytes(text, "not a picture")) << Narrow(text);
  struct Row {
    std::wstring entry;
    long colour;  // expected in both boxes afterwards; -1 none
    bool loads;   // a new picture (otherwise the boxes keep theirs)
  };
  const Row rows[] = {
      {png, kRed, true},
      {jpg, kBlue, true},
      {text, kBlue, false},
      {bmp, kGreen, true},
      {damaged, kGreen, false},
      {gif, kRed, true},
      {empty, kRed, false},
      {file(L"gone.png"), kRed, false},
      {dir_, kRed, false},
      {L"", -1, true},  // an empty entry clears both
      {png, kRed, true},
  };
  std::vector<std::wstring> entries;
  for (const Row& r : rows) entries.push_back(r.entry);
  list(entries);
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    SCOPED_TRACE(Narrow(r.entry));
    const tk::PicturePtr before = v.Image2.GetPicture();
    select(static_cast<int>(i));
    EXPECT_EQ(r.entry, f.Text3.Text());
    EXPECT_EQ(v.Image1.GetPicture(), v.Image2.GetPicture()) << "one decode serves both boxes";
    EXPECT_TRUE(alike(r.colour, MiddleColour(v.Image2.GetPicture())))
        << std::hex << MiddleColour(v.Image2.GetPicture());
    if (!r.loads) {
      EXPECT_EQ(before, v.Image2.GetPicture());
    }
    EXPECT_FALSE(v.Picture1.Visible());
  }
  EXPECT_TRUE(shown().empty());
}

// Pictures are decoded at the size of the larger box, and a smaller picture
// keeps its own size; errors name what went wrong.
TEST_F(Actions, DecodedPictureSizesAndErrors) {
  const std::wstring big = picture(L"big.png", kGreen, 2000, 1500), small = picture(L"small.gif", kBlue, 16, 12);
  tk::PicturePtr p = tk::DecodePicture(big, 369, 273);
  ASSERT_TRUE(p);
  EXPECT_EQ(369, p->WidthPixels());
  EXPECT_EQ(273, p->HeightPixels());
  p = tk::DecodePicture(small, 369, 273);
  ASSERT_TRUE(p);
  EXPECT_EQ(16, p->WidthPixels());
  EXPECT_EQ(12, p->HeightPixels());
  const std::wstring tall = picture(L"tall.jpg", kRed, 100, 900);
  p = tk::DecodePicture(tall, 369, 273);
  ASSERT_TRUE(p);
  EXPECT_EQ(100, p->WidthPixels());
  EXPECT_EQ(273, p->HeightPixels());
  EXPECT_FALSE(tk::DecodePicture(L"", 369, 273));
  ASSERT_TRUE(WriteBytes(file(L"zero.png"), "")) << Narrow(file(L"zero.png"));
  struct Row {
    std::wstring path;
    long number;
  };
  const Row errors[] = {
      {file(L"missing.png"), 53},
      {file(L"no folder\\x.png"), 76},
      {file(L"zero.png"), 481},
      {dir_, 481},
  };
  for (const Row& r : errors) {
    try {
      tk::DecodePicture(r.path, 369, 273);
      ADD_FAILURE() << Narrow(r.path) << " decoded";
    } catch (const tk::Error& e) {
      EXPECT_EQ(r.number, e.number) << Narrow(r.path);
    }
  }
}

TEST(ShowInterval, LeadingNumberOfSecondsInMilliseconds) {
  struct Row {
    const wchar_t* text;
    unsigned ms;
  };
  const Row rows[] = {
      {L".1", 100}, {L".3", 300}, {L".5", 500}, {L".7", 700}, {L"1", 1000}, {L"2", 2000},
      {L"3", 3000}, {L"4", 4000}, {L"5", 5000}, {L" 2 s", 2000}, {L"1.25x", 1250}, {L"", 0}, {L"abc", 0},
  };
  for (const Row& r : rows) EXPECT_EQ(r.ms, showInterval(r.text)) << Narrow(r.text);
}

TEST(StopName, EndOfThePathWithLetterCaseCounting) {
  EXPECT_TRUE(endsWithStopName(L"C:\\a\\myhome.jpg", L"home.jpg"));
  EXPECT_TRUE(endsWithStopName(L"C:\\a\\x.gif", L".gif"));
  EXPECT_TRUE(endsWithStopName(L"C:\\a\\x.gif", L""));
  EXPECT_TRUE(endsWithStopName(L"", L""));
  EXPECT_FALSE(endsWithStopName(L"C:\\a\\home.jpg", L"HOME.JPG"));
  EXPECT_FALSE(endsWithStopName(L"C:\\a\\home.jpg", L"home.jp"));
  EXPECT_FALSE(endsWithStopName(L"g", L"long.jpg"));
}

// Shows: the list, the stop name, and where the show stops. Each step shows
// "i of n"; a stop leaves AutoPlay checked and the results list enabled.
TEST_F(Actions, SlideshowStopsWhereTheStopNameSays) {
  Form1& f = form1();
  PictureViewer& v = f.viewer;
  struct Row {
    const char* what;
    std::vector<std::wstring> entries;
    std::wstring stopName;
    int stopsAt;
  };
  const std::vector<Row> rows = {
      {"an empty stop name stops after one step", {L"C:\\a.jpg", L"C:\\b.jpg", L"C:\\c.jpg"}, L"", 0},
      {"home.jpg stops at myhome.jpg", {L"C:\\x.jpg", L"C:\\myhome.jpg", L"C:\\home.jpg"}, L"home.jpg", 1},
      {"capitals do not stop at small letters", {L"C:\\home.jpg", L"C:\\p\\HOME.JPG", L"C:\\z.jpg"}, L"HOME.JPG", 1},
      {".gif stops at the first entry ending so", {L"C:\\a.jpg", L"C:\\b.gif", L"C:\\c.gif"}, L".gif", 1},
      {"no match stops at the last entry", {L"C:\\a.jpg", L"C:\\b.jpg", L"C:\\c.jpg"}, L"none.png", 2},
      {"one entry", {L"C:\\a.jpg"}, L"none.png", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    list(r.entries);
    v.Text7.SetText(r.stopName);
    v.Combo1.SetText(L".5");
    v.Check1.SetValue(1);
    EXPECT_TRUE(v.Timer1.Enabled());
    EXPECT_FALSE(f.List1.Enabled()) << "no clicks on the list while the show plays";
    int steps = 0;
    while (v.Timer1.Enabled() && steps < 20) {
      clock_->Advance(v.Timer1.Interval());
      ++steps;
      EXPECT_EQ(std::to_wstring(f.List1.ListIndex()) + L" of " + std::to_wstring(r.entries.size()),
                v.Label19.Caption());
    }
    EXPECT_EQ(r.stopsAt + 1, steps);
    EXPECT_EQ(r.stopsAt, f.List1.ListIndex());
    EXPECT_EQ(r.entries[r.stopsAt], f.Text3.Text());
    EXPECT_EQ(1, v.Check1.Value()) << "AutoPlay stays checked";
    EXPECT_TRUE(f.List1.Enabled());
    EXPECT_EQ(500u, v.Timer1.Interval());
    v.Check1.SetValue(0);
  }
  EXPECT_TRUE(shown().empty()) << "no message at a stop or at the end";
}

// The first step comes one interval after AutoPlay, with the interval the
// timer has; the interval box rules from the second on. Entries that are no
// pictures move the position on while the boxes keep the last picture.
TEST_F(Actions, SlideshowStepsOverNonPictures) {
  Form1& f = form1();
  PictureViewer& v = f.viewer;
  const std::wstring red = picture(L"red.png", kRed), blue = picture(L"blue.jpg", kBlue);
  const std::wstring text = file(L"notes.txt");
  ASSERT_TRUE(WriteBytes(text, "not a picture")) << Narrow(text);
  list({red, text, file(L"gone.bmp"), blue, L""});
  v.Text7.SetText(L"no such end");
  v.Combo1.SetText(L"3");
  v.Check1.SetValue(1);
  clock_->Advance(v.Timer1.Interval());  // from an earlier show, or 3000 at design
  EXPECT_EQ(L"0 of 5", v.Label19.Caption());
  v.Combo1.SetListIndex(1);  // ".3"
  EXPECT_EQ(L".3", v.Combo1.Text());
  clock_->Advance(2999);
  EXPECT_EQ(L"0 of 5", v.Label19.Caption()) << "the interval set at the first step counts";
  clock_->Advance(1);
  EXPECT_EQ(L"1 of 5", v.Label19.Caption());
  EXPECT_TRUE(alike(kRed, MiddleColour(v.Image1.GetPicture())));
  EXPECT_TRUE(alike(kRed, MiddleColour(v.Image2.GetPicture())));
  clock_->Advance(299);
  EXPECT_EQ(L"1 of 5", v.Label19.Caption());
  clock_->Advance(1);
  EXPECT_EQ(L"2 of 5", v.Label19.Caption());
  EXPECT_TRUE(alike(kRed, MiddleColour(v.Image2.GetPicture())));
  // Switching orientation during the show changes only which box is shown.
  v.Option1.SetValue(true);
  clock_->Advance(300);
  EXPECT_EQ(L"3 of 5", v.Label19.Caption());
  EXPECT_TRUE(v.Image1.Visible());
  EXPECT_FALSE(v.Image2.Visible());
  EXPECT_TRUE(alike(kBlue, MiddleColour(v.Image1.GetPicture())));
  EXPECT_TRUE(alike(kBlue, MiddleColour(v.Image2.GetPicture())));
  // The blank last entry clears both boxes; the show stops there.
  clock_->Advance(300);
  EXPECT_EQ(L"4 of 5", v.Label19.Caption());
  EXPECT_FALSE(v.Image1.GetPicture());
  EXPECT_FALSE(v.Image2.GetPicture());
  EXPECT_FALSE(v.Timer1.Enabled());
  v.Option2.SetValue(true);
}

TEST_F(Actions, CloseDuringAShowStopsIt) {
  Form1& f = form1();
  PictureViewer& v = f.viewer;
  list({L"C:\\a.jpg", L"C:\\b.jpg", L"C:\\c.jpg"});
  v.Text7.SetText(L"none");
  v.Command5.Press();
  v.Check1.SetValue(1);
  clock_->Advance(v.Timer1.Interval());
  ASSERT_EQ(0, f.List1.ListIndex());
  v.Command3.Press();
  EXPECT_FALSE(v.Picture1.Visible());
  EXPECT_EQ(0, v.Check1.Value());
  EXPECT_FALSE(v.Timer1.Enabled());
  EXPECT_TRUE(f.List1.Enabled());
  clock_->Advance(10000);
  EXPECT_EQ(0, f.List1.ListIndex());

  // From a stop at a name, one click on AutoPlay unchecks it and a second
  // starts a new show from the current selection.
  v.Text7.SetText(L"b.jpg");
  v.Check1.SetValue(1);
  clock_->Advance(v.Timer1.Interval());
  ASSERT_EQ(1, f.List1.ListIndex());
  ASSERT_FALSE(v.Timer1.Enabled());
  v.Check1.SetValue(0);
  v.Text7.SetText(L"none");
  v.Check1.SetValue(1);
  clock_->Advance(v.Timer1.Interval());
  EXPECT_EQ(2, f.List1.ListIndex());
}

// While a search adds entries (Form1 disabled), the end of the list is not the
// end of the show: it waits at the last entry for the next one. Once the
// search is over, the last entry ends it.
TEST_F(Actions, SlideshowWaitsAtTheEndWhileASearchAddsEntries) {
  Form1& f = form1();
  PictureViewer& v = f.viewer;
  list({L"C:\\a.jpg"});
  v.Text7.SetText(L"none");
  v.Combo1.SetText(L".1");
  v.Check1.SetValue(1);
  f.SetEnabled(false);
  clock_->Advance(v.Timer1.Interval());
  clock_->Advance(100);
  EXPECT_EQ(0, f.List1.ListIndex());
  EXPECT_TRUE(v.Timer1.Enabled()) << "waits for the search's next entry";
  f.List1.AddItem(L"C:\\b.jpg");
  clock_->Advance(100);
  EXPECT_EQ(1, f.List1.ListIndex());
  EXPECT_EQ(L"C:\\b.jpg", f.Text3.Text());
  EXPECT_TRUE(v.Timer1.Enabled());
  f.SetEnabled(true);
  clock_->Advance(100);
  EXPECT_EQ(1, f.List1.ListIndex());
  EXPECT_FALSE(v.Timer1.Enabled());
  EXPECT_EQ(1, v.Check1.Value());
  EXPECT_TRUE(f.List1.Enabled());
}

// A thread timer of the test's own, whose ticks act while a search runs (at
// the search's yields, as a user's clicks would arrive).
namespace during_search {
std::function<void()> onTimer;
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (onTimer) onTimer();
}
}  // namespace during_search

// Files deleted while a search with a slideshow runs: Delete File on the
// shown picture, and pictures of folders the walk has not listed yet (it may
// have read them ahead, and then lists them though they are gone). The show
// steps onto entries whose file is gone; the search neither crashes nor
// hangs, and ends with its summary.
TEST_F(Actions, DeleteFileDuringASlideshowInASearch) {
  Form1& f = form1();
  PictureViewer& v = f.viewer;
  if (!f.Trawler1.created()) {
    std::printf("[  SKIPPED ] the search control is not registered in this prefix\n");
    return;
  }
  const int kFolders = 1500;
  const std::wstring red = picture(L"red.png", kRed);
  std::vector<std::wstring> pictures;  // in the order the walk lists them
  for (int i = kFolders - 1; i >= 0; --i) {
    const std::wstring sub = file(L"f" + std::to_wstring(1000 + i));
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    pictures.push_back(sub + L"\\pic" + std::to_wstring(1000 + i) + L".png");
    ASSERT_TRUE(CopyFileW(red.c_str(), pictures.back().c_str(), FALSE));
  }
  clock_.reset();  // the real timers from here on
  f.Drive1.SetDrive(TestDrive());
  const DWORD until = GetTickCount() + 3000;
  while (f.Text2.Text() != f.Drive1.Drive().substr(0, 3) && GetTickCount() < until) tk::DoEvents();
  ASSERT_EQ(f.Drive1.Drive().substr(0, 3), f.Text2.Text());
  f.Text1.SetText(L"*.png");
  v.Text7.SetText(L"none");
  v.Combo1.SetText(L".1");
  v.Check1.SetValue(1);
  int deletedShown = 0;
  size_t nextAhead = 0;
  std::wstring lastShown;
  during_search::onTimer = [&] {
    if (f.Enabled()) return;  // only while the search runs
    // The last entry listed so far, clicked and deleted as a user would.
    const int listed = f.List1.ListCount();
    if (listed > 0) {
      f.List1.SetListIndex(listed - 1);
      const std::wstring shown = f.Text3.Text();
      if (shown != lastShown && GetFileAttributesW(shown.c_str()) != INVALID_FILE_ATTRIBUTES) {
        lastShown = shown;
        tk::MsgBoxScript yes;
        yes.Answer(IDYES);
        f.fileActions.Command22.Press();
        if (GetFileAttributesW(shown.c_str()) == INVALID_FILE_ATTRIBUTES) ++deletedShown;
      }
    }
    // Pictures further on in the walk's order, a few at every tick.
    if (nextAhead < static_cast<size_t>(listed) + 20) nextAhead = static_cast<size_t>(listed) + 20;
    for (int k = 0; k < 3 && nextAhead < pictures.size(); ++k, nextAhead += 7) DeleteFileW(pictures[nextAhead].c_str());
  };
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, during_search::Tick);
  int countAtEnd = -1;
  boxes_->Answer(IDOK, [&] { countAtEnd = f.List1.ListCount(); });
  f.search();
  KillTimer(nullptr, timer);
  during_search::onTimer = nullptr;
  ASSERT_GE(countAtEnd, 1) << "the search ended with its summary";
  std::printf("listed %d of %d pictures; Delete File removed %d shown ones\n", countAtEnd, kFolders, deletedShown);
  EXPECT_LE(countAtEnd, kFolders + 1);
  EXPECT_GE(deletedShown, 1) << "Delete File ran while the show and the walk did";
  EXPECT_TRUE(v.Timer1.Enabled()) << "the show goes on over the entries";
  v.Check1.SetValue(0);
  EXPECT_TRUE(f.List1.Enabled());
  clock_ = std::make_unique<tk::ManualClock>();
  f.Drive1.SetDrive(L"C:");
}

// A real search with a show running on the real timers: the show steps
// through the entries as they arrive, then ends at a stop name.
TEST_F(Actions, SlideshowRunsDuringASearch) {
  Form1& f = form1();
  PictureViewer& v = f.viewer;
  if (!f.Trawler1.created()) {
    std::printf("[  SKIPPED ] the search control is not registered in this prefix\n");
    return;
  }
  // Enough folders that the walk lasts several steps of a tenth of a second,
  // with its listing done ahead on workers.
  const int kFolders = 2000;
  const std::wstring red = picture(L"red.png", kRed);
  for (int i = 0; i < kFolders; ++i) {
    const std::wstring sub = file(L"f" + std::to_wstring(1000 + i));
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(red.c_str(), (sub + L"\\pic" + std::to_wstring(1000 + i) + L".png").c_str(), FALSE));
  }
  clock_.reset();  // the real timers from here on
  f.Drive1.SetDrive(TestDrive());
  // The look-in box follows the drive box at the mirror's next tick.
  const DWORD until = GetTickCount() + 3000;
  while (f.Text2.Text() != f.Drive1.Drive().substr(0, 3) && GetTickCount() < until) tk::DoEvents();
  ASSERT_EQ(f.Drive1.Drive().substr(0, 3), f.Text2.Text());
  f.Text1.SetText(L"*.png");
  v.Text7.SetText(L"none");
  v.Combo1.SetText(L".1");
  v.Check1.SetValue(1);
  int atEnd = -1, countAtEnd = 0;
  boxes_->Answer(IDOK, [&] {
    atEnd = f.List1.ListIndex();
    countAtEnd = f.List1.ListCount();
  });
  // However fast the walk, it outlasts a step of the show: once a few entries
  // are listed and the show has not passed the first, one of the walk's
  // yields is held for longer than the show's interval, so that the show's
  // timer is due when the walk yields next. Holds stand apart, so that the
  // show's timer gets its turn between them.
  int holds = 0;
  DWORD lastHold = 0;
  during_search::onTimer = [&] {
    if (f.Enabled() || holds >= 5) return;  // only while the search runs
    if (f.List1.ListCount() >= 3 && f.List1.ListIndex() < 1 && (holds == 0 || GetTickCount() - lastHold >= 300)) {
      ++holds;
      Sleep(150);
      lastHold = GetTickCount();
    }
  };
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, during_search::Tick);
  // The search ends when the walk is over and every entry has been listed.
  const DWORD start = GetTickCount();
  f.search();
  const DWORD took = GetTickCount() - start;
  KillTimer(nullptr, timer);
  during_search::onTimer = nullptr;
  ASSERT_EQ(kFolders + 1, countAtEnd);
  std::printf("walk of %d folders: %lu ms, %d of its yields held; the show stood at entry %d\n", kFolders, took,
              holds, atEnd);
  EXPECT_GE(atEnd, 1) << "the show stepped while the walk ran";
  EXPECT_EQ(f.List1.List(atEnd), f.Text3.Text());
  EXPECT_TRUE(v.Timer1.Enabled());
  // Then on to a stop name two entries further.
  const std::wstring path = f.List1.List(atEnd + 2);
  v.Text7.SetText(path.substr(path.rfind(L'\\')));
  for (int i = 0; i < 100 && v.Timer1.Enabled(); ++i) {
    tk::DoEvents();
    Sleep(20);
  }
  EXPECT_FALSE(v.Timer1.Enabled());
  EXPECT_EQ(atEnd + 2, f.List1.ListIndex());
  EXPECT_EQ(path, f.Text3.Text());
  EXPECT_TRUE(alike(kRed, MiddleColour(v.Image2.GetPicture())));
  EXPECT_TRUE(f.List1.Enabled());
  EXPECT_EQ(1, v.Check1.Value());
  clock_ = std::make_unique<tk::ManualClock>();
  f.Drive1.SetDrive(L"C:");
}
