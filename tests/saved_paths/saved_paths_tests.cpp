// The saved-paths panel on the real main window: Save, Open, the saved-list
// click, Delete and Close, on real files in a fresh folder of drive C: for
// each test, with scripted answers for the message boxes and a pinned time of
// day for their titles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dorvane/build_settings.h"
#include "dorvane/main_window/forms.h"
#include "dorvane/main_window/search_times.h"
#include "tests/support/file_bytes.h"
#include "tests/support/main_window.h"
#include "dorvane/textfiles/saved_paths_file.h"
#include "tests/support/same_bytes.h"
#include "tests/support/temp_tree.h"
#include "tests/support/text.h"
#include "tests/support/toolkit_env.h"
#include "tests/textfiles/save_txt_forms.h"

using namespace dorvane;
using namespace dorvane::saved_paths;
using Strings = std::vector<std::wstring>;

namespace {

using testsupport::BytesOrMissing;
using testsupport::Entries;
using testsupport::Narrow;
using testsupport::SameBytes;
using testsupport::WriteBytes;

// The clock given to the suite as its template argument. The time is really 12:34:56, and kTime
// below is its text, so the two must change together.
SYSTEMTIME noon() {
  SYSTEMTIME t = {};
  t.wYear = 2026; t.wMonth = 12; t.wDay = 20; t.wHour = 12; t.wMinute = 34; t.wSecond = 56;
  return t;
}

// Set up while the program's globals are initialised, which is before main starts running tests.
const auto* const g_env = testsupport::UseToolkitEnvironment(DORVANE_TITLE);

// The main window is shown once for all tests (a load costs seconds under
// Wine); each test gets its own folder for save.txt and a panel as at start.
class SavedPaths : public testsupport::MainWindowSuite<noon> {
 protected:
  void SetUp() override {
    tree_ = std::make_unique<testsupport::TempTree>(L"C:", L"dorvane-saved");
    folder_ = tree_->Root();
    ASSERT_TRUE(testsupport::FileExists(folder_));
    folderSeam_.path = folder_;
    useFolder_.emplace(folderSeam_);
    boxes_ = std::make_unique<tk::MsgBoxScript>();
    panel().lstEmployee.Clear();
    panel().Text6.SetText(L"");
    panel().Label18.SetCaption(L"");
    panel().Picture2.SetVisible(false);
    form1().Text3.SetText(L"");
  }
  void TearDown() override {
    boxes_.reset();
    useFolder_.reset();
    tree_.reset();
  }

  // The panel is a member of the one shared form; changes made through this reference stay until
  // SetUp undoes them.
  static SavedPathsPanel& panel() { return form1().savedPaths; }
  // Built from the test's own folder, not from what the panel was last told. A test that sends the
  // panel elsewhere with setFolderForTests must build its own file name, as FullVolume does.
  std::wstring saveTxt() const { return folder_ + L"\\save.txt"; }
  std::wstring tempTxt() const { return folder_ + L"\\Temp.txt"; }
  // The records pile up during a test. Steps further on therefore use a fixed index, back(), or a
  // size noted before the action.
  const std::vector<tk::MsgBoxRecord>& shown() const { return boxes_->Shown(); }

  // Saves a path as the user does: it stands in the selected-path box.
  void save(const std::wstring& path) {
    form1().Text3.SetText(path);
    panel().Command12.Press();
  }
  void open() { panel().Command13.Press(); }
  // Setting the index plays the part of the click: the panel then shows the entry in Text6. The
  // index counts list entries from 0, not lines of save.txt.
  void clickSaved(int index) { panel().lstEmployee.SetListIndex(index); }

  std::unique_ptr<testsupport::TempTree> tree_;
  SavedPathsFolder folderSeam_;  // the test's folder, in place from SetUp to TearDown
  std::optional<UseSavedPathsFolder> useFolder_;
  std::wstring folder_;
  std::unique_ptr<tk::MsgBoxScript> boxes_;
};
// Written in the English 12-hour form, so the title checks depend on the run using that time
// format.
const std::wstring kTime = L"12:34:56 PM";

}  // namespace

TEST_F(SavedPaths, PanelAsDesigned) {
  SavedPathsPanel& p = panel();
  EXPECT_FALSE(p.Picture2.Visible());
  EXPECT_EQ(L"Save ", p.Command12.Caption());
  EXPECT_EQ(L"Open", p.Command13.Caption());
  EXPECT_EQ(L"Delete", p.Command16.Caption());
  EXPECT_EQ(L"Close", p.Command14.Caption());
  EXPECT_TRUE(p.Text6.Locked());
  // Shown, the panel's Delete and Close stand exactly where Open and Save do.
  p.Picture2.SetVisible(true);
  // Screen coordinates make the buttons comparable whatever their parent windows are; positions
  // relative to a parent would not be.
  auto screenRect = [](HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return r;
  };
  RECT del = screenRect(p.Command16.hWnd()), opn = screenRect(p.Command13.hWnd());
  RECT cls = screenRect(p.Command14.hWnd()), sav = screenRect(p.Command12.hWnd());
  EXPECT_EQ(opn.left, del.left);
  EXPECT_EQ(opn.top, del.top);
  EXPECT_EQ(sav.left, cls.left);
  EXPECT_EQ(sav.top, cls.top);
  // and it covers them: the point in the middle of Open belongs to Delete.
  POINT mid = {(opn.left + opn.right) / 2, (opn.top + opn.bottom) / 2};
  // WindowFromPoint passes over hidden windows and returns the one on top at that point. The panel
  // must therefore be visible by now, and no other window may cover this spot.
  EXPECT_EQ(p.Command16.hWnd(), WindowFromPoint(mid));
  p.Command14.Press();
  EXPECT_FALSE(p.Picture2.Visible()) << "Close hides the panel";
}

TEST_F(SavedPaths, SaveWithAnEmptyBoxWritesNothing) {
  save(L"");
  ASSERT_EQ(1u, shown().size());
  EXPECT_EQ(L"You must enter file path!!", shown()[0].prompt);
  // In these tests style 16 goes with refusals and failures, and 64 with confirmations.
  EXPECT_EQ(16, shown()[0].style);
  EXPECT_EQ(L"Select!", shown()[0].title);
  // BytesOrMissing gives "<missing>" for a file that is not there and "" for an empty one, so this
  // proves that the refused Save did not even create save.txt.
  EXPECT_EQ("<missing>", BytesOrMissing(saveTxt()));
  EXPECT_EQ(0, panel().lstEmployee.ListCount());
}

TEST_F(SavedPaths, FirstOpenMakesAnEmptyFileAndShowsNothing) {
  // A marker value: if the first Open counted lines, the 7 would turn into 0, as it does on the
  // second Open below.
  panel().Label18.SetCaption(L"7");
  open();
  EXPECT_EQ("", BytesOrMissing(saveTxt())) << "an empty save.txt";
  EXPECT_FALSE(panel().Picture2.Visible());
  EXPECT_EQ(L"7", panel().Label18.Caption()) << "the line count stays as it was";
  EXPECT_TRUE(shown().empty());
  // save.txt exists now, so this Open takes the normal path: it reads no records, sets the count
  // to 0 and shows the panel.
  open();
  EXPECT_TRUE(panel().Picture2.Visible()) << "the next Open shows the empty panel";
  EXPECT_EQ(L"0", panel().Label18.Caption());
  EXPECT_EQ(0, panel().lstEmployee.ListCount());
}

TEST_F(SavedPaths, SaveAppendsAndOnlyTheSelectedEntryCountsAsExisting) {
  save(L"C:\\Pictures\\home.jpg");
  ASSERT_EQ(1u, shown().size());
  EXPECT_EQ(L"C:\\Pictures\\home.jpg has been saved!", shown()[0].prompt);
  EXPECT_EQ(64, shown()[0].style);
  EXPECT_EQ(kTime, shown()[0].title);
  // On disk a record is the path in double quotes followed by CR LF; the list holds the bare path.
  EXPECT_EQ("\"C:\\Pictures\\home.jpg\"\r\n", BytesOrMissing(saveTxt()));
  EXPECT_EQ(Strings{L"C:\\Pictures\\home.jpg"}, Entries(panel().lstEmployee));
  EXPECT_EQ(L"", panel().Label18.Caption()) << "Save does not count lines";

  // Not selected: the same path is saved a second time.
  save(L"C:\\Pictures\\home.jpg");
  // Save compares the path with the selected entry only and does not search the list. It also
  // leaves the new entry unselected, or this second Save would have been refused.
  EXPECT_EQ(2, panel().lstEmployee.ListCount());
  EXPECT_EQ("\"C:\\Pictures\\home.jpg\"\r\n\"C:\\Pictures\\home.jpg\"\r\n", BytesOrMissing(saveTxt()));

  // Selected: "EXISTED!", nothing written; another letter case is another path.
  clickSaved(0);
  EXPECT_EQ(L"C:\\Pictures\\home.jpg", panel().Text6.Text()) << "the click shows the entry";
  save(L"C:\\Pictures\\home.jpg");
  ASSERT_EQ(3u, shown().size());
  EXPECT_EQ(L"EXISTED!", shown()[2].prompt);
  EXPECT_EQ(0, shown()[2].style);
  EXPECT_EQ(kTime, shown()[2].title);
  EXPECT_EQ(2, panel().lstEmployee.ListCount());
  // Entry 0 is still selected, so this compares two spellings of one path and finds them
  // different. Delete, in contrast, ignores case when it looks for matches.
  save(L"c:\\pictures\\HOME.jpg");
  EXPECT_EQ(L"c:\\pictures\\HOME.jpg has been saved!", shown().back().prompt);
  EXPECT_EQ(3, panel().lstEmployee.ListCount());
}

TEST_F(SavedPaths, TheFileStaysOpenUntilTheConfirmationIsAnswered) {
  bool heldWhileOpen = false;
  // The answer has to be queued before Save is pressed, because Save returns only once its box is
  // answered. The callback runs while that box is open.
  boxes_->Answer(IDOK, [&] {
    // Another writer is refused while the box stands open: the file is ours.
    HANDLE h = CreateFileW(saveTxt().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // The open asks for write access and shares only reading, so it fails as long as the panel
    // holds the file for writing.
    heldWhileOpen = h == INVALID_HANDLE_VALUE;
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  });
  save(L"C:\\a.txt");
  EXPECT_TRUE(heldWhileOpen);
  // Share mode 0 asks for sole use, so this open succeeds only when no other handle to save.txt is
  // left.
  HANDLE h = CreateFileW(saveTxt().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(INVALID_HANDLE_VALUE, h) << "closed afterwards";
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

TEST_F(SavedPaths, OpenReadsTheFileInOrder) {
  ASSERT_TRUE(WriteBytes(saveTxt(), "\"C:\\one.txt\"\r\n\"D:\\two words\\two.txt\"\r\n\"C:\\three.txt\"\r\n"))
      << Narrow(saveTxt());
  // An entry that is not in the file. It must be gone after Open, which shows that Open replaces
  // the list instead of adding to it.
  panel().lstEmployee.AddItem(L"left from before");
  open();
  EXPECT_EQ((Strings{L"C:\\one.txt", L"D:\\two words\\two.txt", L"C:\\three.txt"}), Entries(panel().lstEmployee));
  EXPECT_EQ(L"3", panel().Label18.Caption());
  EXPECT_TRUE(panel().Picture2.Visible());
  panel().Command14.Press();
  EXPECT_FALSE(panel().Picture2.Visible());
  EXPECT_EQ(3, panel().lstEmployee.ListCount()) << "the list keeps its entries";
}

TEST_F(SavedPaths, DeleteRemovesEveryMatchIgnoringCaseAndKeepsTheOrder) {
  ASSERT_TRUE(WriteBytes(saveTxt(),
             "\"C:\\keep1.txt\"\r\n\"C:\\Gone.txt\"\r\n\"C:\\keep2.txt\"\r\n\"c:\\GONE.TXT\"\r\n"
             "\"C:\\keep3.txt\"\r\n\"C:\\Gone.txt\"\r\n")) << Narrow(saveTxt());
  open();
  // Entry 1 is C:\Gone.txt. Records 1, 3 and 5 match it by text, one of them in another letter
  // case, so one Delete takes the six records down to three.
  clickSaved(1);
  // A text unlike the clicked entry shows two things: Delete goes by the list's entry and not by
  // this box, and it empties the box whatever it holds.
  form1().Text3.SetText(L"C:\\whatever was selected");
  panel().Command16.Press();
  ASSERT_EQ(2u, shown().size());
  EXPECT_EQ(L"Delete selected item?", shown()[0].prompt);
  EXPECT_EQ(4, shown()[0].style);
  EXPECT_EQ(L"Delete", shown()[0].title);
  EXPECT_EQ(L"item has been Deleted!", shown()[1].prompt);
  EXPECT_EQ(64, shown()[1].style);
  EXPECT_EQ(L"Deleted", shown()[1].title);
  const std::string left = "\"C:\\keep1.txt\"\r\n\"C:\\keep2.txt\"\r\n\"C:\\keep3.txt\"\r\n";
  EXPECT_EQ(left, BytesOrMissing(saveTxt()));
  // The rewrite goes through Temp.txt, which is left behind with the same survivors as save.txt.
  EXPECT_EQ(left, BytesOrMissing(tempTxt())) << "Temp.txt stays";
  EXPECT_EQ((Strings{L"C:\\keep1.txt", L"C:\\keep2.txt", L"C:\\keep3.txt"}), Entries(panel().lstEmployee));
  EXPECT_EQ(L"3", panel().Label18.Caption());
  EXPECT_EQ(L"", panel().Text6.Text());
  EXPECT_EQ(L"", form1().Text3.Text()) << "the selected-path box is emptied";
  EXPECT_TRUE(panel().Picture2.Visible()) << "the panel stays shown";
}

TEST_F(SavedPaths, NoAndNothingSelectedStillReload) {
  ASSERT_TRUE(WriteBytes(saveTxt(), "\"C:\\a.txt\"\r\n\"C:\\b.txt\"\r\n")) << Narrow(saveTxt());
  open();
  clickSaved(0);
  // The file changes behind the list's back; every Delete ends with a reload.
  ASSERT_TRUE(WriteBytes(saveTxt(), "\"C:\\a.txt\"\r\n\"C:\\b.txt\"\r\n\"C:\\c.txt\"\r\n")) << Narrow(saveTxt());
  form1().Text3.SetText(L"C:\\kept.txt");
  // The refusal must be scripted: in the tests that queue no answer, Delete goes ahead.
  boxes_->Answer(IDNO);
  panel().Command16.Press();
  ASSERT_EQ(1u, shown().size()) << "No: no further message";
  EXPECT_EQ((Strings{L"C:\\a.txt", L"C:\\b.txt", L"C:\\c.txt"}), Entries(panel().lstEmployee));
  EXPECT_EQ(L"", panel().Text6.Text());
  EXPECT_EQ(L"3", panel().Label18.Caption());
  EXPECT_EQ(L"C:\\kept.txt", form1().Text3.Text()) << "No leaves the selected-path box";

  // Yes with nothing clicked: the message, then the reload; nothing deleted.
  ASSERT_TRUE(WriteBytes(saveTxt(), "\"C:\\a.txt\"\r\n")) << Narrow(saveTxt());
  // The reload after the first Delete dropped the selection, so nothing is clicked now. The
  // question still comes first, as box 1, and the complaint about the missing selection follows as
  // box 2.
  panel().Command16.Press();
  ASSERT_EQ(3u, shown().size());
  EXPECT_EQ(L"You must select an item!!", shown()[2].prompt);
  EXPECT_EQ(16, shown()[2].style);
  EXPECT_EQ(L"select", shown()[2].title);
  EXPECT_EQ(Strings{L"C:\\a.txt"}, Entries(panel().lstEmployee));
  EXPECT_EQ("\"C:\\a.txt\"\r\n", BytesOrMissing(saveTxt()));
  EXPECT_EQ(L"C:\\kept.txt", form1().Text3.Text());
}

TEST_F(SavedPaths, CommasAndQuotesSurviveSaveReloadAndDelete) {
  const std::wstring paths[] = {L"C:\\Smith, John\\cv.doc", L"C:\\say \"hi\"\\a,b.txt", L"C:\\plain.txt"};
  // The paths hold the two characters that mean something in a quoted, comma-separated line. The
  // test asks only that they come back unchanged and does not fix how quotes are written to the
  // file.
  for (const auto& p : paths) save(p);
  open();
  EXPECT_EQ((Strings{paths[0], paths[1], paths[2]}), Entries(panel().lstEmployee));
  EXPECT_EQ(L"3", panel().Label18.Caption());
  clickSaved(1);
  panel().Command16.Press();
  EXPECT_EQ((Strings{paths[0], paths[2]}), Entries(panel().lstEmployee));
  // The list was reloaded without the path with quotes, so index 0 is now the path with the comma
  // and index 1 the plain one.
  clickSaved(0);
  panel().Command16.Press();
  EXPECT_EQ(Strings{paths[2]}, Entries(panel().lstEmployee));
  EXPECT_EQ("\"C:\\plain.txt\"\r\n", BytesOrMissing(saveTxt()));
}

namespace {
// Raises the error from inside the rewrite once the count it is given reaches 2. Deleting b from
// a, b, c, d leaves three records to write, so the rewrite is stopped before it is complete.
void failAtSecondRecord(int written) {
  if (written == 2) tk::Raise(61);  // the disk fills up midway
}
}  // namespace

TEST_F(SavedPaths, ARewriteInterruptedMidwayLeavesEveryRecord) {
  const std::string all = "\"C:\\a.txt\"\r\n\"C:\\b.txt\"\r\n\"C:\\c.txt\"\r\n\"C:\\d.txt\"\r\n";
  ASSERT_TRUE(WriteBytes(saveTxt(), all)) << Narrow(saveTxt());
  open();
  clickSaved(1);
  form1().Text3.SetText(L"C:\\b.txt");
  textfiles::DeletionHook hook = failAtSecondRecord;
  textfiles::UseDeletionHook useHook(hook);
  panel().Command16.Press();
  EXPECT_EQ(all, BytesOrMissing(saveTxt())) << "every record is still there";
  ASSERT_EQ(2u, shown().size());
  EXPECT_EQ(L"C:\\b.txt could not be deleted!\r\n" + saveTxt() + L" could not be rewritten and still holds it.\r\nDisk full",
            shown()[1].prompt)
      << "no false \"Deleted\"";
  EXPECT_EQ(16, shown()[1].style);
  EXPECT_EQ(4, panel().lstEmployee.ListCount()) << "the reload shows what the file holds";
}

TEST_F(SavedPaths, SaveThatCannotWriteSaysSoAndAddsNoEntry) {
  // A folder that is not there, a save.txt another program holds, and a path
  // the ANSI code page cannot hold.
  struct Case {
    const char* what;
    std::wstring folder;
    bool held;
    std::wstring path;
    std::wstring reason;
  } cases[] = {
      {"missing folder", folder_ + L"\\not here", false, L"C:\\a.txt", L"Path not found"},
      {"held by another program", folder_, true, L"C:\\b.txt", L"Permission denied"},
      {"not in the code page", folder_, false, L"C:\\\x4e2d\x6587.txt",
       L"The path holds characters that the system's code page cannot store."},
  };
  ASSERT_TRUE(WriteBytes(saveTxt(), "\"C:\\old.txt\"\r\n")) << Narrow(saveTxt());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE holder = c.held ? CreateFileW(saveTxt().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                           : INVALID_HANDLE_VALUE;
    SavedPathsFolder caseFolder{c.folder};
    UseSavedPathsFolder useCaseFolder(caseFolder);
    const size_t before = shown().size();
    save(c.path);
    if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
    ASSERT_EQ(before + 1, shown().size());
    EXPECT_EQ(Narrow(c.path + L" could not be saved!\r\n" + c.folder + L"\\save.txt: " + c.reason),
              Narrow(shown().back().prompt));
    EXPECT_EQ(16, shown().back().style);
    EXPECT_EQ(0, panel().lstEmployee.ListCount()) << "no list entry";
  }
  EXPECT_EQ("\"C:\\old.txt\"\r\n", BytesOrMissing(saveTxt())) << "the file is untouched";
  EXPECT_EQ("<missing>", BytesOrMissing(folder_ + L"\\not here\\save.txt"));
}

namespace {

// Collects the texts of the boxes from index "from" on, so a caller can check one step's messages
// alone. If no box was added since, the result is empty.
std::vector<std::wstring> prompts(const std::vector<tk::MsgBoxRecord>& boxes, size_t from = 0) {
  std::vector<std::wstring> out;
  for (size_t i = from; i < boxes.size(); ++i) out.push_back(boxes[i].prompt);
  return out;
}

}  // namespace

// Each row: what save.txt holds, then Open, Save and Delete through the
// panel, with the file's bytes after Save and after Delete. A line that is no
// readable record is never shown, never merged with a new one and never lost,
// and Open says how many there are.
TEST_F(SavedPaths, OpenSaveAndDeleteOnDamagedFiles) {
  const std::string bom = "\xEF\xBB\xBF";
  // The length must be given, because a plain C string would end at the NUL after "o". The 15
  // bytes are the quoted 11-character path, counting the NUL, then CR LF.
  const std::string nul("\"C:\\o\0ne.txt\"\r\n", 15);
  const std::wstring file = saveTxt();
  const std::wstring oneUnread = L"1 line could not be read!\r\n" + file + L" keeps it as it is; it is not shown.";
  struct Row {
    const char* what;
    std::string before;
    Strings shown;
    std::wstring note;  // the message after Open and after Delete's reload
    std::wstring saved;
    // In the "no final line end" row Save first ends the last line with CR LF. Otherwise the new
    // record would run on from the second one and spoil both.
    std::string afterSave;
    // Counts the shown entries, not the file's lines. With "a quote left open" the list is
    // two.txt, new.txt after Save, so 1 means new.txt, although that is the third line of the
    // file.
    int deleted;  // the entry clicked for Delete, once Save has added its own
    // Unreadable lines keep their bytes and their place. In the rows with a trailing dot or blank
    // only the exact name goes: deleting "report." leaves "report".
    std::string afterDelete;
  } rows[] = {
      {"no final line end", "\"C:\\one.txt\"\r\n\"C:\\two.txt\"", {L"C:\\one.txt", L"C:\\two.txt"}, L"",
       L"C:\\new path.txt", "\"C:\\one.txt\"\r\n\"C:\\two.txt\"\r\n\"C:\\new path.txt\"\r\n", 1,
       "\"C:\\one.txt\"\r\n\"C:\\new path.txt\"\r\n"},
      {"a quote left open", "\"C:\\one.txt\r\n\"C:\\two.txt\"\r\n", {L"C:\\two.txt"}, oneUnread, L"C:\\new.txt",
       "\"C:\\one.txt\r\n\"C:\\two.txt\"\r\n\"C:\\new.txt\"\r\n", 1, "\"C:\\one.txt\r\n\"C:\\two.txt\"\r\n"},
      {"a UTF-8 mark", bom + "\"C:\\one.txt\"\r\n\"C:\\caf\xC3\xA9.txt\"\r\n", {L"C:\\one.txt", L"C:\\caf\u00e9.txt"},
       L"", L"C:\\\u738b.txt", bom + "\"C:\\one.txt\"\r\n\"C:\\caf\xC3\xA9.txt\"\r\n\"C:\\\xE7\x8E\x8B.txt\"\r\n", 0,
       bom + "\"C:\\caf\xC3\xA9.txt\"\r\n\"C:\\\xE7\x8E\x8B.txt\"\r\n"},
      {"a plain line with a comma", "C:\\a,b.txt\r\n\"C:\\two.txt\"\r\n", {L"C:\\two.txt"}, oneUnread, L"C:\\new.txt",
       "C:\\a,b.txt\r\n\"C:\\two.txt\"\r\n\"C:\\new.txt\"\r\n", 0, "C:\\a,b.txt\r\n\"C:\\new.txt\"\r\n"},
      {"binary bytes", "\"C:\\one.txt\"\r\n\x01\x02\xff\xfe\x80\r\n\x1b[0m\r\n", {L"C:\\one.txt"},
       L"2 lines could not be read!\r\n" + file + L" keeps them as they are; they are not shown.", L"C:\\new.txt",
       "\"C:\\one.txt\"\r\n\x01\x02\xff\xfe\x80\r\n\x1b[0m\r\n\"C:\\new.txt\"\r\n", 0,
       "\x01\x02\xff\xfe\x80\r\n\x1b[0m\r\n\"C:\\new.txt\"\r\n"},
      {"NUL", "\"C:\\two.txt\"\r\n" + nul, {L"C:\\two.txt"}, oneUnread, L"C:\\new.txt",
       "\"C:\\two.txt\"\r\n" + nul + "\"C:\\new.txt\"\r\n", 1, "\"C:\\two.txt\"\r\n" + nul},
      {"names ending in a dot or a blank beside their twins", "\"C:\\x\\report\"\r\n\"C:\\x\\notes\"\r\n\"C:\\x\\notes \"\r\n",
       {L"C:\\x\\report", L"C:\\x\\notes", L"C:\\x\\notes "}, L"", L"C:\\x\\report.",
       "\"C:\\x\\report\"\r\n\"C:\\x\\notes\"\r\n\"C:\\x\\notes \"\r\n\"C:\\x\\report.\"\r\n", 3,
       "\"C:\\x\\report\"\r\n\"C:\\x\\notes\"\r\n\"C:\\x\\notes \"\r\n"},
      {"a name ending in a blank", "\"C:\\x\\notes\"\r\n\"C:\\x\\notes \"\r\n", {L"C:\\x\\notes", L"C:\\x\\notes "}, L"",
       L"C:\\x\\report.", "\"C:\\x\\notes\"\r\n\"C:\\x\\notes \"\r\n\"C:\\x\\report.\"\r\n", 1,
       "\"C:\\x\\notes\"\r\n\"C:\\x\\report.\"\r\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    boxes_.reset();  // the old script goes first, so that no real box is shown
    boxes_ = std::make_unique<tk::MsgBoxScript>();
    panel().lstEmployee.Clear();
    ASSERT_TRUE(WriteBytes(saveTxt(), r.before)) << Narrow(saveTxt());
    open();
    EXPECT_EQ(r.shown, Entries(panel().lstEmployee));
    // The label counts the records shown; unreadable lines appear only in the message.
    EXPECT_EQ(std::to_wstring(r.shown.size()), panel().Label18.Caption());
    // The script is new for this row, so the whole record must be Open's message, or nothing when
    // the note is empty.
    EXPECT_EQ(r.note.empty() ? Strings{} : Strings{r.note}, prompts(shown()));
    if (!r.note.empty()) {
      EXPECT_EQ(48, shown().back().style);
    }

    const size_t beforeSave = shown().size();
    save(r.saved);
    EXPECT_EQ(Strings{r.saved + L" has been saved!"}, prompts(shown(), beforeSave));
    EXPECT_TRUE(SameBytes(r.afterSave, BytesOrMissing(saveTxt())));
    EXPECT_EQ(r.saved, panel().lstEmployee.List(panel().lstEmployee.ListCount() - 1));

    const size_t beforeDelete = shown().size();
    clickSaved(r.deleted);
    panel().Command16.Press();
    Strings expected = {L"Delete selected item?", L"item has been Deleted!"};
    // Delete ends with a reload, so the message about unreadable lines comes once more, after the
    // confirmation.
    if (!r.note.empty()) expected.push_back(r.note);
    EXPECT_EQ(expected, prompts(shown(), beforeDelete));
    EXPECT_TRUE(SameBytes(r.afterDelete, BytesOrMissing(saveTxt())));
  }
}

// Each row: a form of save.txt (a link made from the Linux side, a read-only
// file, UTF-16 with an unreadable line), then Open, Save and Delete through
// the panel: the messages, and the bytes after Save and after Delete in the
// file that holds them. A link stays a link; a read-only file is refused by
// Save and by Delete with the reason, and stays as it was.
TEST_F(SavedPaths, OpenSaveAndDeleteOnEveryFormOfSaveTxt) {
  const std::string mark = "\xFF\xFE";
  const std::string ansi = "\"C:\\one.txt\"\r\n\"C:\\two.txt\"\r\n";
  const std::string utf16 = mark + savetxt::Utf16(L"\"C:\\one.txt\"\r\n\"C:\\open quote\r\n\"C:\\caf\u00e9 \u738b.txt\"\r\n");
  const std::wstring file = saveTxt();
  const std::wstring oneUnread = L"1 line could not be read!\r\n" + file + L" keeps it as it is; it is not shown.";
  const std::wstring readOnly = L"The file is read-only.";
  enum class Form { Link, ReadOnly, Utf16 };
  struct Row {
    const char* what;
    Form form;
    std::string before;
    Strings shown;
    std::wstring note;
    std::wstring saved;
    std::wstring saveMessage;
    std::string afterSave;
    int deleted;
    std::wstring deleteMessage;
    std::string afterDelete;
  } rows[] = {
      {"read-only", Form::ReadOnly, ansi, {L"C:\\one.txt", L"C:\\two.txt"}, L"", L"C:\\new.txt",
       L"C:\\new.txt could not be saved!\r\n" + file + L": " + readOnly, ansi, 1,
       L"C:\\two.txt could not be deleted!\r\n" + file + L" could not be rewritten and still holds it.\r\n" + readOnly,
       ansi},
      {"UTF-16 with a mark and an unreadable line", Form::Utf16, utf16, {L"C:\\one.txt", L"C:\\caf\u00e9 \u738b.txt"},
       oneUnread, L"C:\\\u0416.txt", L"C:\\\u0416.txt has been saved!",
       utf16 + savetxt::Utf16(L"\"C:\\\u0416.txt\"\r\n"), 0, L"item has been Deleted!",
       mark + savetxt::Utf16(L"\"C:\\open quote\r\n\"C:\\caf\u00e9 \u738b.txt\"\r\n\"C:\\\u0416.txt\"\r\n")},
      {"a Linux link into a subfolder", Form::Link, ansi, {L"C:\\one.txt", L"C:\\two.txt"}, L"", L"C:\\new.txt",
       L"C:\\new.txt has been saved!", ansi + "\"C:\\new.txt\"\r\n", 0, L"item has been Deleted!",
       "\"C:\\two.txt\"\r\n\"C:\\new.txt\"\r\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    boxes_.reset();
    boxes_ = std::make_unique<tk::MsgBoxScript>();
    panel().lstEmployee.Clear();
    std::wstring target = saveTxt();
    if (r.form == Form::Link) {
      ASSERT_TRUE(CreateDirectoryW((folder_ + L"\\real").c_str(), nullptr));
      target = folder_ + L"\\real\\target.txt";
      ASSERT_TRUE(WriteBytes(target, r.before));
      ASSERT_TRUE(savetxt::LinuxLink(folder_, L"save.txt", "real/target.txt"));
    } else {
      ASSERT_TRUE(WriteBytes(target, r.before));
      if (r.form == Form::ReadOnly) {
        ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
      }
    }
    auto stillItsForm = [&] {
      if (r.form == Form::Link) {
        EXPECT_TRUE(savetxt::SameFile(saveTxt(), target)) << "save.txt is still a link";
      }
      const DWORD attributes = GetFileAttributesW(target.c_str());
      EXPECT_EQ(r.form == Form::ReadOnly, (attributes & FILE_ATTRIBUTE_READONLY) != 0);
    };
    open();
    EXPECT_EQ(r.shown, Entries(panel().lstEmployee));
    EXPECT_EQ(r.note.empty() ? Strings{} : Strings{r.note}, prompts(shown()));

    const size_t beforeSave = shown().size();
    save(r.saved);
    EXPECT_EQ(Strings{r.saveMessage}, prompts(shown(), beforeSave));
    EXPECT_TRUE(SameBytes(r.afterSave, BytesOrMissing(target)));
    stillItsForm();

    const size_t beforeDelete = shown().size();
    clickSaved(r.deleted);
    panel().Command16.Press();
    Strings expected = {L"Delete selected item?", r.deleteMessage};
    if (!r.note.empty()) expected.push_back(r.note);
    EXPECT_EQ(expected, prompts(shown(), beforeDelete));
    EXPECT_TRUE(SameBytes(r.afterDelete, BytesOrMissing(target)));
    stillItsForm();

    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    savetxt::LinuxRemoveTree(folder_);
    ASSERT_TRUE(CreateDirectoryW(folder_.c_str(), nullptr));
  }
}

// An application folder whose text ends in a backslash, as a drive root's
// does ("C:\\"): the file is reached by the doubled backslash, but the
// messages name it as a user writes it, with one.
TEST_F(SavedPaths, MessagesNameTheFileWithOneBackslashAfterARootLikeFolder) {
  SavedPathsFolder rootLike{folder_ + L"\\"};
  UseSavedPathsFolder useRootLike(rootLike);
  const std::wstring shownFile = folder_ + L"\\save.txt";
  const std::string before = "\"C:\\a.txt\"\r\n\"C:\\open quote\r\n";
  ASSERT_TRUE(WriteBytes(saveTxt(), before));
  open();
  EXPECT_EQ(Strings{L"1 line could not be read!\r\n" + shownFile + L" keeps it as it is; it is not shown."},
            prompts(shown()));
  ASSERT_TRUE(SetFileAttributesW(saveTxt().c_str(), FILE_ATTRIBUTE_READONLY));
  const size_t beforeSave = shown().size();
  save(L"C:\\new.txt");
  EXPECT_EQ(Strings{L"C:\\new.txt could not be saved!\r\n" + shownFile + L": The file is read-only."},
            prompts(shown(), beforeSave));
  const size_t beforeDelete = shown().size();
  clickSaved(0);
  panel().Command16.Press();
  ASSERT_LE(beforeDelete + 2, shown().size());
  EXPECT_EQ(L"C:\\a.txt could not be deleted!\r\n" + shownFile +
                L" could not be rewritten and still holds it.\r\nThe file is read-only.",
            shown()[beforeDelete + 1].prompt);
  EXPECT_TRUE(SameBytes(before, BytesOrMissing(saveTxt())));
  SetFileAttributesW(saveTxt().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another program has save.txt open for writing when Delete is pressed: the
// panel says it could not delete, and why; nothing is lost.
TEST_F(SavedPaths, DeleteWhileAnotherProgramWritesTheFile) {
  const std::string all = "\"C:\\a.txt\"\r\n\"C:\\b.txt\"\r\n";
  ASSERT_TRUE(WriteBytes(saveTxt(), all)) << Narrow(saveTxt());
  open();
  clickSaved(0);
  HANDLE writer = CreateFileW(saveTxt().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, writer);
  panel().Command16.Press();
  const std::string theirs = "\"C:\\theirs.txt\"\r\n";
  DWORD put = 0;
  WriteFile(writer, theirs.data(), static_cast<DWORD>(theirs.size()), &put, nullptr);
  CloseHandle(writer);
  ASSERT_EQ(2u, shown().size());
  EXPECT_EQ(L"C:\\a.txt could not be deleted!\r\n" + saveTxt() +
                L" could not be rewritten and still holds it.\r\nAnother program has it open.",
            shown()[1].prompt);
  EXPECT_EQ(16, shown()[1].style);
  EXPECT_EQ(all + theirs, BytesOrMissing(saveTxt()));
}

// More records than a list holds: Open shows what fits and says how many are
// not shown; Save appends and says so, though the full list cannot show it;
// Delete rewrites every record but the deleted one.
TEST_F(SavedPaths, AHundredThousandRecords) {
  std::string before;
  for (int i = 0; i < 100000; ++i) before += "\"C:\\records\\r" + std::to_string(i) + ".txt\"\r\n";
  ASSERT_TRUE(WriteBytes(saveTxt(), before)) << Narrow(saveTxt());
  // 100000 records less the 32767 that fit leaves 67233.
  const std::wstring notShown = L"67233 saved paths are not shown!\r\nThe saved list holds at most 32767 entries; " +
                                saveTxt() + L" keeps them all.";
  open();
  EXPECT_EQ(32767, panel().lstEmployee.ListCount());
  // The last entry that fits has index 32766, as both the list and the record names count from 0.
  EXPECT_EQ(L"C:\\records\\r32766.txt", panel().lstEmployee.List(32766));
  EXPECT_EQ(L"32767", panel().Label18.Caption());
  EXPECT_EQ(Strings{notShown}, prompts(shown()));
  EXPECT_TRUE(panel().Picture2.Visible());

  save(L"C:\\one more.txt");
  EXPECT_EQ(L"C:\\one more.txt has been saved!", shown().back().prompt) << "the record was written";
  EXPECT_EQ(64, shown().back().style);
  EXPECT_TRUE(SameBytes(before + "\"C:\\one more.txt\"\r\n", BytesOrMissing(saveTxt())));

  const size_t beforeDelete = shown().size();
  clickSaved(0);
  panel().Command16.Press();
  // Save made 100001 records and Delete removes one, so 100000 remain and the message names the
  // same 67233 as before.
  EXPECT_EQ((Strings{L"Delete selected item?", L"item has been Deleted!", notShown}), prompts(shown(), beforeDelete));
  const std::string first = "\"C:\\records\\r0.txt\"\r\n";
  // The names are unique, so exactly one record goes. The added one, which the list could not
  // show, has to survive the rewrite at the end of the file.
  EXPECT_TRUE(SameBytes(before.substr(first.size()) + "\"C:\\one more.txt\"\r\n", BytesOrMissing(saveTxt())));
  EXPECT_EQ(L"C:\\records\\r1.txt", panel().lstEmployee.List(0));
}

// On a small volume of its own that is full (full_volume.sh mounts it and
// names it in SAVED_PATHS_FULL_DRIVE): Save and Delete say they failed and
// leave save.txt as it was; with room again, Save appends the whole record.
TEST_F(SavedPaths, FullVolume) {
  const char* drive = std::getenv("SAVED_PATHS_FULL_DRIVE");
  if (!drive || !*drive) GTEST_SKIP() << "no small volume (full_volume.sh makes one)";
  const std::wstring folder = std::wstring(drive, drive + strlen(drive)) + L"\\panel";
  CreateDirectoryW(folder.c_str(), nullptr);
  SavedPathsFolder full{folder};
  UseSavedPathsFolder useFull(full);
  const std::wstring file = folder + L"\\save.txt", filler = folder + L"\\filler";
  // The last page of save.txt has room for 6 bytes of a record.
  const std::string before = "\"C:\\one.txt\"\r\n\"C:\\" + std::string(4090 - 14 - 4 - 3, 'p') + "\"\r\n";
  ASSERT_TRUE(WriteBytes(file, before)) << Narrow(file);
  HANDLE f = CreateFileW(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, f);
  std::string block(4096, 'x');
  DWORD put = 0;
  while (WriteFile(f, block.data(), static_cast<DWORD>(block.size()), &put, nullptr) && put == block.size()) {
  }
  CloseHandle(f);

  open();
  ASSERT_EQ(2, panel().lstEmployee.ListCount());
  save(L"C:\\new.txt");
  EXPECT_EQ(L"C:\\new.txt could not be saved!\r\n" + file + L": Disk full", shown().back().prompt);
  EXPECT_EQ(16, shown().back().style);
  EXPECT_EQ(2, panel().lstEmployee.ListCount()) << "no entry";
  EXPECT_TRUE(SameBytes(before, BytesOrMissing(file)));

  clickSaved(0);
  panel().Command16.Press();
  EXPECT_EQ(L"C:\\one.txt could not be deleted!\r\n" + file + L" could not be rewritten and still holds it.\r\nDisk full",
            shown().back().prompt);
  EXPECT_TRUE(SameBytes(before, BytesOrMissing(file)));
  EXPECT_EQ(2, panel().lstEmployee.ListCount());

  ASSERT_TRUE(DeleteFileW(filler.c_str()));
  save(L"C:\\new.txt");
  EXPECT_EQ(L"C:\\new.txt has been saved!", shown().back().prompt);
  EXPECT_TRUE(SameBytes(before + "\"C:\\new.txt\"\r\n", BytesOrMissing(file)));
  for (const std::wstring& name : {file, folder + L"\\Temp.txt"}) DeleteFileW(name.c_str());
  RemoveDirectoryW(folder.c_str());
}
