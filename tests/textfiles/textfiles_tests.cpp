// Text files in the ANSI code page and the saved-paths file, on real files.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dorvane/textfiles/saved_paths_file.h"
#include "dorvane/textfiles/text_file.h"
#include "tests/textfiles/save_txt_forms.h"
#include "tests/support/file_bytes.h"
#include "tests/support/remove_tree.h"
#include "tests/support/same_bytes.h"
#include "tests/support/text.h"
#include "toolkit/toolkit.h"

namespace tf = dorvane::textfiles;
using Strings = std::vector<std::wstring>;

namespace {

using testsupport::BytesOrMissing;
using testsupport::FileExists;
using testsupport::Narrow;
using testsupport::SameBytes;
using testsupport::WriteBytes;

// Turns a raised tk::Error into its number and gives 0 when f finishes normally. Exceptions of
// other types are not caught here and fail the test that called it.
long ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const tk::Error& e) {
    return e.number;
  }
  return 0;
}


// A fresh folder of its own on drive C: for each test, removed afterwards.
class Folder : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("textfiles_") + info->name();
    dir_ = std::wstring(temp) + std::wstring(name.begin(), name.end());
    Remove();
    ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr));
  }
  void TearDown() override { Remove(); }
  void Remove() {
    savetxt::LinuxRemoveTree(dir_);
    savetxt::LinuxRemoveTree(dir_ + L"-elsewhere");
    testsupport::RemoveTree(dir_);
  }
  // Empties the folder for the next form of save.txt.
  void ClearForm() {
    Remove();
    ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr));
  }
  std::wstring Save() const { return dir_ + L"\\save.txt"; }
  std::wstring Temp() const { return dir_ + L"\\Temp.txt"; }
  std::wstring dir_;
};

}  // namespace

// --- the formats ---------------------------------------------------------

TEST(Formats, WriteAndPrint) {
  // A record is the text in quotes, with each quote inside it doubled, and CR LF at the end.
  // printLine adds the line end and nothing else, so commas in printed text later split into
  // items.
  EXPECT_EQ(L"\"C:\\a.txt\"\r\n", tf::writeRecord(L"C:\\a.txt"));
  EXPECT_EQ(L"\"a, b\"\r\n", tf::writeRecord(L"a, b"));
  EXPECT_EQ(L"\"\"\r\n", tf::writeRecord(L""));
  EXPECT_EQ(L"\"say \"\"hi\"\"\"\r\n", tf::writeRecord(L"say \"hi\""));
  EXPECT_EQ(L"Dorvane\r\n", tf::printLine(L"Dorvane"));
  EXPECT_EQ(L"\r\n", tf::printLine(L""));
}

TEST(Formats, InputItems) {
  // A plain item runs to a comma or a line end; a quoted one runs to its closing quote, and the
  // rest up to the delimiter is lost. A delimiter at the very end opens no further item, so "a,"
  // gives one item, while "a,,b" has an empty one in the middle.
  struct Row { const char* what; std::wstring text; Strings items; } rows[] = {
      {"records with commas", L"\"a,b\"\r\n\"c\"\r\n", {L"a,b", L"c"}},
      {"commas split plain items", L"x,y\r\nz\r\n", {L"x", L"y", L"z"}},
      {"leading blanks skipped", L"   x,  \"y\"\r\n\t z", {L"x", L"y", L"z"}},
      {"trailing blanks of plain items kept", L"x  ,y", {L"x  ", L"y"}},
      {"after the closing quote up to the delimiter dropped", L"\"ab\"cd,e", {L"ab", L"e"}},
      {"CR, LF and CR LF end lines", L"a\nb\rc\r\nd", {L"a", L"b", L"c", L"d"}},
      {"an empty line is an empty item", L"a\r\n\r\nb\r\n", {L"a", L"", L"b"}},
      {"a comma at the end", L"a,", {L"a"}},
      {"two commas", L"a,,b", {L"a", L"", L"b"}},
      {"doubled quotes read as one", L"\"say \"\"hi\"\"\"\r\n", {L"say \"hi\""}},
      {"an empty quoted item", L"\"\"\r\n\"x\"\r\n", {L"", L"x"}},
      {"line ends inside quotes kept", L"\"a\r\nb\"\r\n", {L"a\r\nb"}},
      {"a quote left open runs to the end", L"\"abc", {L"abc"}},
      {"nothing", L"", {}},
      // The first-use record with a comma in line 2: the fifth item is no
      // longer the date.
      {"first-use record, comma in line 2",
       L"https://www.kelvarin.example/\r\nDeveloper: quen, nick\r\nhttps://social.kelvarin.example/quennick\r\n"
       L"Dorvane\r\n12/20/2026\r\n",
       {L"https://www.kelvarin.example/", L"Developer: quen", L"nick", L"https://social.kelvarin.example/quennick",
        L"Dorvane", L"12/20/2026"}},
  };
  for (const Row& r : rows) EXPECT_EQ(r.items, tf::inputItems(r.text)) << r.what;
}

TEST(Formats, EveryTextSurvivesWriteThenInput) {
  // The awkward cases are a lone quote, which is written as four quotes, blanks at either end,
  // which the quotes protect from skipping, and a line end inside the text.
  const Strings texts = {L"C:\\Program Files\\Tool\\x.exe", L"C:\\a,b\\c, d.txt", L"\"C:\\quoted.txt\"",
                         L"a\"b", L"\"", L"\"\"", L"", L" leading", L"trailing ", L"x,\"y\",z",
                         L"two\r\nlines", L"caf\u00e9 \u00fc"};
  // The records are joined and read back in one go, so an item that ran too far would also spoil
  // its neighbours.
  std::wstring content;
  for (const auto& t : texts) content += tf::writeRecord(t);
  EXPECT_EQ(texts, tf::inputItems(content));
}

TEST(Formats, InputPastTheEnd) {
  tf::InputReader r(L"a\r\n");
  EXPECT_EQ(L"a", r.Next());
  // The line end after the last item is consumed together with it. Eof() is therefore true at
  // once, and a loop on it does not meet one empty item too many.
  EXPECT_TRUE(r.Eof());
  // 62 is Basic's "Input past end of file".
  EXPECT_EQ(62, ErrorOf([&] { r.Next(); }));
}

// --- files ---------------------------------------------------------------

TEST_F(Folder, PrintWritesTheTextInTheAnsiCodePage) {
  // The expected bytes hold e-acute as the single byte E9, which is its code in 1252.
  if (GetACP() != 1252) GTEST_SKIP() << "expects code page 1252, the prefix has " << GetACP();
  const std::wstring path = dir_ + L"\\kv001.txt";
  tf::TextFile f(path, tf::TextFile::Mode::Output);
  f.Print(L"https://www.kelvarin.example/\r\nDeveloper: quennick\r\nx\r\nDorvane\r\n20.12.2026 caf\u00e9");
  // Closed before the file is read back, so that the whole text is on disk.
  f.Close();
  // The line ends inside the text go out unchanged, and Print adds one CR LF after the last line.
  EXPECT_EQ("https://www.kelvarin.example/\r\nDeveloper: quennick\r\nx\r\nDorvane\r\n20.12.2026 caf\xe9\r\n",
            BytesOrMissing(path));
  tf::TextFile in(path, tf::TextFile::Mode::Input);
  Strings items;
  while (!in.Eof()) items.push_back(in.Input());
  EXPECT_EQ((Strings{L"https://www.kelvarin.example/", L"Developer: quennick", L"x", L"Dorvane",
                     L"20.12.2026 caf\u00e9"}),
            items);
}

TEST_F(Folder, OpenAndWriteFailuresHaveTheirNumbers) {
  // The numbers are Basic's: 53 file not found, 76 path not found, 70 permission denied. A missing
  // file and a missing folder on the way to it are told apart.
  EXPECT_EQ(53, ErrorOf([&] { tf::TextFile(dir_ + L"\\none.txt", tf::TextFile::Mode::Input); }));
  EXPECT_EQ(76, ErrorOf([&] { tf::TextFile(dir_ + L"\\no\\such.txt", tf::TextFile::Mode::Output); }));
  // A folder where the file should be (read-only attributes do not stop the
  // tests, which may run as root).
  ASSERT_TRUE(CreateDirectoryW(Save().c_str(), nullptr));
  EXPECT_EQ(70, ErrorOf([&] { tf::TextFile(Save(), tf::TextFile::Mode::Append); }));
  EXPECT_EQ(70, ErrorOf([&] { tf::appendSavedPath(dir_, L"C:\\x.txt"); }));
  EXPECT_EQ(70, ErrorOf([&] { tf::TextFile(Save(), tf::TextFile::Mode::Input); }));
  // readSavedPaths reports the same obstacle as an outcome instead of raising error 70 as TextFile
  // does.
  EXPECT_EQ(tf::SavedPaths::Outcome::Unreadable, tf::readSavedPaths(dir_).outcome);
  RemoveDirectoryW(Save().c_str());
}

TEST_F(Folder, TextOutsideTheCodePageIsRefusedAndNothingIsWritten) {
  ASSERT_TRUE(WriteBytes(Save(), "\"kept\"\r\n")) << Narrow(Save());
  // U+738B has no place in a Western code page. The call must fail with error 5 before a byte
  // reaches the file, since half a record could not be told from a damaged one later.
  EXPECT_EQ(5, ErrorOf([&] { tf::appendSavedPath(dir_, L"C:\\\u738b\\x.jpg"); }));
  EXPECT_EQ("\"kept\"\r\n", BytesOrMissing(Save()));
  tf::TextFile f(Save(), tf::TextFile::Mode::Append);
  // The same rule holds for Write on a file that is already open for appending.
  EXPECT_EQ(5, ErrorOf([&] { f.Write(L"\u0416"); }));
  f.Close();
  EXPECT_EQ("\"kept\"\r\n", BytesOrMissing(Save()));
}

// --- the saved-paths file ------------------------------------------------

TEST_F(Folder, TheFirstReadMakesAnEmptyFile) {
  // Missing describes the state before the call. The same call creates the file, so the second
  // read finds it and reports Read with no records.
  tf::SavedPaths first = tf::readSavedPaths(dir_);
  EXPECT_EQ(tf::SavedPaths::Outcome::Missing, first.outcome);
  EXPECT_TRUE(first.records.empty());
  // An absent file would give "<missing>", so the empty string shows that the file now exists.
  EXPECT_EQ("", BytesOrMissing(Save()));
  tf::SavedPaths second = tf::readSavedPaths(dir_);
  EXPECT_EQ(tf::SavedPaths::Outcome::Read, second.outcome);
  EXPECT_TRUE(second.records.empty());
}

TEST_F(Folder, PathsWithCommasAndQuotesSurviveSaveReloadAndDelete) {
  // C:\plain.txt stands twice on purpose: saving does not merge duplicates, and both copies must
  // come back in their places.
  const Strings paths = {L"C:\\a,b\\one, two.txt", L"C:\\plain.txt", L"\"C:\\quoted path.txt\"",
                         L"C:\\odd\"name.txt", L"C:\\plain.txt"};
  for (const auto& p : paths) tf::appendSavedPath(dir_, p);
  // The path that has quotes of its own starts with three: the opening quote of the record and the
  // doubled one of the text. It ends the same way.
  EXPECT_EQ(
      "\"C:\\a,b\\one, two.txt\"\r\n\"C:\\plain.txt\"\r\n\"\"\"C:\\quoted path.txt\"\"\"\r\n"
      "\"C:\\odd\"\"name.txt\"\r\n\"C:\\plain.txt\"\r\n",
      BytesOrMissing(Save()));
  tf::SavedPaths read = tf::readSavedPaths(dir_);
  EXPECT_EQ(tf::SavedPaths::Outcome::Read, read.outcome);
  EXPECT_EQ(paths.size(), read.records.size());
  EXPECT_TRUE(paths == read.records);
  for (const auto& p : {L"\"C:\\quoted path.txt\"", L"C:\\a,b\\one, two.txt"}) {
    tf::Deletion d = tf::deleteSavedPath(dir_, p);
    // The text must be given as it was saved, its own quotes included; only the case may differ.
    EXPECT_EQ(1, d.matches) << Narrow(p);
    EXPECT_TRUE(d.rewritten);
  }
  EXPECT_EQ((Strings{L"C:\\plain.txt", L"C:\\odd\"name.txt", L"C:\\plain.txt"}), tf::readSavedPaths(dir_).records);
  EXPECT_EQ(1, tf::deleteSavedPath(dir_, L"c:\\ODD\"NAME.TXT").matches);
  EXPECT_EQ((Strings{L"C:\\plain.txt", L"C:\\plain.txt"}), tf::readSavedPaths(dir_).records);
}

TEST_F(Folder, DeleteDropsEveryMatchIgnoringCaseAndKeepsTheOrder) {
  ASSERT_TRUE(WriteBytes(Save(),
                         "\"C:\\A.jpg\"\r\n\"C:\\b.jpg\"\r\n\"c:\\a.JPG\"\r\n\"C:\\c.jpg\"\r\n\"C:\\A.jpg\"\r\n"))
      << Narrow(Save());
  // The first, third and fifth records match although their case differs from the argument and
  // from each other. The two that remain keep their order.
  tf::Deletion d = tf::deleteSavedPath(dir_, L"C:\\a.jpg");
  EXPECT_EQ(3, d.matches);
  EXPECT_TRUE(d.rewritten);
  EXPECT_EQ("\"C:\\b.jpg\"\r\n\"C:\\c.jpg\"\r\n", BytesOrMissing(Save()));
  EXPECT_EQ(BytesOrMissing(Save()), BytesOrMissing(Temp()));  // Temp.txt stays, with what remains
}

TEST_F(Folder, DeleteWithoutAMatchLeavesSaveAsItWasAndStillWritesTemp) {
  const std::string before = "\"C:\\b.jpg\"\r\n  \"C:\\c.jpg\" \r\n";  // not as Write writes it
  ASSERT_TRUE(WriteBytes(Save(), before)) << Narrow(Save());
  // Old content shows whether the scratch file is replaced or appended to; nothing of it may be
  // left.
  ASSERT_TRUE(WriteBytes(Temp(), "old scratch")) << Narrow(Temp());
  tf::Deletion d = tf::deleteSavedPath(dir_, L"C:\\zzz.jpg");
  EXPECT_EQ(0, d.matches);
  EXPECT_FALSE(d.rewritten);
  EXPECT_EQ(before, BytesOrMissing(Save()));
  // The second record had blanks around it. Temp.txt gets it in the form Write uses, while
  // save.txt keeps its bytes because without a match it is not replaced.
  EXPECT_EQ("\"C:\\b.jpg\"\r\n\"C:\\c.jpg\"\r\n", BytesOrMissing(Temp()));
}

TEST_F(Folder, DeleteOfTheLastRecordLeavesAnEmptyFile) {
  tf::appendSavedPath(dir_, L"C:\\only.txt");
  EXPECT_EQ(1, tf::deleteSavedPath(dir_, L"C:\\ONLY.txt").matches);
  // The file stays with no bytes in it, so the next read reports Read and not Missing.
  EXPECT_EQ("", BytesOrMissing(Save()));
  EXPECT_EQ(tf::SavedPaths::Outcome::Read, tf::readSavedPaths(dir_).outcome);
}

TEST_F(Folder, DeleteWithoutAFileMatchesNothing) {
  // No error is raised for a missing save.txt; the result is simply no match and no rewrite.
  tf::Deletion d = tf::deleteSavedPath(dir_, L"C:\\x.txt");
  EXPECT_EQ(0, d.matches);
  EXPECT_FALSE(d.rewritten);
}

TEST_F(Folder, AFailedScratchWriteLeavesEveryRecord) {
  const std::string before = "\"C:\\a.jpg\"\r\n\"C:\\b.jpg\"\r\n";
  ASSERT_TRUE(WriteBytes(Save(), before)) << Narrow(Save());
  ASSERT_TRUE(CreateDirectoryW(Temp().c_str(), nullptr));  // Temp.txt cannot be written
  tf::Deletion d = tf::deleteSavedPath(dir_, L"C:\\a.jpg");
  // matches counts what was found, not what was removed. A caller has to look at rewritten to know
  // whether the records are gone from save.txt.
  EXPECT_EQ(1, d.matches);
  EXPECT_FALSE(d.rewritten);
  EXPECT_EQ(before, BytesOrMissing(Save()));
  RemoveDirectoryW(Temp().c_str());
}

TEST_F(Folder, AFailedReplaceLeavesEveryRecord) {
  const std::string before = "\"C:\\a.jpg\"\r\n\"C:\\b.jpg\"\r\n";
  ASSERT_TRUE(WriteBytes(Save(), before)) << Narrow(Save());
  // save.txt held open by another program that lets nobody else write it
  // (one that shares writing no longer stops a rewrite in place).
  HANDLE held = CreateFileW(Save().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  tf::Deletion d = tf::deleteSavedPath(dir_, L"C:\\a.jpg");
  CloseHandle(held);
  EXPECT_FALSE(d.rewritten);
  EXPECT_EQ(L"Another program has it open.", d.failure);
  EXPECT_EQ(before, BytesOrMissing(Save()));
}

namespace {
void failBeforeTheOverwrite(int written) {
  if (written == 0) tk::Raise(57);
}
}  // namespace

// The rewrite in place fails after save.txt has grown (LF line ends become
// CR LF) and before its bytes are overwritten: the old bytes come back, at
// their length. Temp.txt holds the new content.
TEST_F(Folder, AFailedRewriteInPlacePutsTheOldBytesBack) {
  for (const std::string& before : {std::string("\"C:\\a.jpg\"\n\"C:\\b.jpg\"\nC:\\c.jpg\n\"C:\\d.jpg\"\n"),
                                    std::string("\"C:\\a.jpg\"\r\n\"C:\\b.jpg\"\r\n")}) {
    ASSERT_TRUE(WriteBytes(Save(), before)) << Narrow(Save());
    tf::Deletion d;
    {
      tf::DeletionHook hook = failBeforeTheOverwrite;
      tf::UseDeletionHook useHook(hook);
      d = tf::deleteSavedPath(dir_, L"C:\\a.jpg");
    }
    EXPECT_EQ(1, d.matches);
    EXPECT_FALSE(d.rewritten);
    EXPECT_EQ(L"Device I/O error", d.failure);
    EXPECT_EQ(before, BytesOrMissing(Save()));
    EXPECT_NE(before, BytesOrMissing(Temp()));
    EXPECT_TRUE(tf::deleteSavedPath(dir_, L"C:\\a.jpg").rewritten) << "the next one completes";
    EXPECT_EQ(BytesOrMissing(Temp()), BytesOrMissing(Save()));
  }
}

TEST_F(Folder, AnUnreadableSaveFileMatchesNothingAndStays) {
  ASSERT_TRUE(CreateDirectoryW(Save().c_str(), nullptr));
  // A folder stands where save.txt should be. Deleting reports no match instead of raising an
  // error and leaves the folder alone.
  tf::Deletion d = tf::deleteSavedPath(dir_, L"C:\\a.jpg");
  EXPECT_EQ(0, d.matches);
  EXPECT_FALSE(d.rewritten);
  EXPECT_NE(0u, GetFileAttributesW(Save().c_str()) & FILE_ATTRIBUTE_DIRECTORY);
  RemoveDirectoryW(Save().c_str());
}

// The process dies while Temp.txt is half written: save.txt keeps every record.
TEST_F(Folder, ARewriteInterruptedMidwayLeavesEveryRecord) {
  std::string before;
  // Records p0 to p5 and then p0 once more make seven. Deleting p0 matches two and leaves five to
  // be written, so a stop after three falls inside the rewrite.
  for (int i = 0; i < 6; ++i) before += "\"C:\\pics\\p" + std::to_string(i) + ".jpg\"\r\n";
  before += "\"C:\\pics\\p0.jpg\"\r\n";
  ASSERT_TRUE(WriteBytes(Save(), before)) << Narrow(Save());
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // Starts this same program in the child mode of main(): folder, path to delete, and the number
  // of written records after which it dies. The folder is quoted because the temp path may contain
  // blanks.
  std::wstring command = L"\"" + std::wstring(self) + L"\" --delete-interrupted \"" + dir_ + L"\" C:\\pics\\p0.jpg 3";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // constant.
  ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 60000));
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // 77 is the code the hook ends the process with. A code of 1 would mean that the deletion
  // returned without being stopped.
  EXPECT_EQ(77u, code) << "the child did not stop inside the rewrite";
  EXPECT_EQ(before, BytesOrMissing(Save()));
  // The next deletion completes.
  EXPECT_EQ(2, tf::deleteSavedPath(dir_, L"C:\\pics\\p0.jpg").matches);
  // Five of the seven records remain. The part of Temp.txt the dead process left behind does not
  // get in the way.
  EXPECT_EQ(5u, tf::readSavedPaths(dir_).records.size());
}

TEST(SavedPathsFile, NamesInTheFolderAsItsTextStands) {
  EXPECT_EQ(L"C:\\Dorvane\\save.txt", tf::savedPathsFile(L"C:\\Dorvane"));
  EXPECT_EQ(L"C:\\Dorvane\\Temp.txt", tf::scratchFile(L"C:\\Dorvane"));
  // The folder's text is joined with a backslash and the name without looking at its end, so a
  // drive root yields two backslashes. The next test shows that the platform accepts this.
  EXPECT_EQ(L"D:\\\\save.txt", tf::savedPathsFile(L"D:\\"));
}

TEST(SavedPathsFile, ADoubledBackslashFromADriveRootIsAccepted) {
  // The program folder's text at a drive root ends in a backslash.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The first three characters of the temp path are taken as the drive root, so that path has to
  // begin with a drive letter.
  std::wstring root(temp, 3);  // "C:\"
  std::wstring save = tf::savedPathsFile(root);
  // The test writes to and then deletes this file, so one that was already there must not be
  // touched.
  if (FileExists(save)) GTEST_SKIP() << "a save.txt stands at the root already";
  tf::appendSavedPath(root, L"C:\\x.txt");
  EXPECT_EQ(Strings{L"C:\\x.txt"}, tf::readSavedPaths(root).records);
  // Deleted through the path with a single backslash, which shows that both spellings name the
  // same file.
  EXPECT_TRUE(DeleteFileW((root + L"save.txt").c_str()));
}

// --- save.txt as users and disks leave it -----------------------------------

namespace {

// Wide text of plain ASCII, for the table below.
std::wstring W(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::wstring Long(const std::wstring& path) { return L"\\\\?\\" + path; }

bool MakeFolderExactly(const std::wstring& path) { return CreateDirectoryW(Long(path).c_str(), nullptr) != 0; }

// Needed for folders whose names end in a dot or a blank, which a plain path cannot reach. The
// files go first because RemoveDirectoryW takes only an empty folder.
void RemoveExactly(const std::wstring& folder) {
  for (const wchar_t* name : {L"\\save.txt", L"\\Temp.txt"}) DeleteFileW(Long(folder + name).c_str());
  RemoveDirectoryW(Long(folder).c_str());
}

// One row of a parse table: the file's bytes, the kind of each line and the
// paths of the lines that are paths.
using Kind = tf::SavedPathsText::Line::Kind;
struct ParseRow {
  const char* what;
  std::string bytes;
  std::vector<Kind> kinds;
  Strings paths;
};

// The lines follow each other, cover the whole file and read as the row says.
void ExpectParsedAs(const ParseRow& r) {
  SCOPED_TRACE(r.what);
  tf::SavedPathsText text = tf::parseSavedPaths(r.bytes);
  std::vector<Kind> kinds;
  Strings paths;
  size_t at = text.bodyStart;
  for (const auto& line : text.lines) {
    kinds.push_back(line.kind);
    if (line.kind == Kind::Path) paths.push_back(line.path);
    EXPECT_EQ(at, line.begin) << "the lines follow each other";
    at = line.end;
  }
  EXPECT_EQ(r.bytes.size(), at) << "and cover the whole file";
  EXPECT_EQ(r.kinds, kinds);
  EXPECT_EQ(r.paths, paths);
}

}  // namespace

TEST(SavedPathsText, EveryLineIsOneRecordOrKeptAsItIs) {
  const ParseRow rows[] = {
      {"as Write writes it", "\"C:\\a.txt\"\r\n\"C:\\b, c.txt\"\r\n", {Kind::Path, Kind::Path},
       {L"C:\\a.txt", L"C:\\b, c.txt"}},
      {"no final line end", "\"C:\\a.txt\"\r\n\"C:\\b.txt\"", {Kind::Path, Kind::Path}, {L"C:\\a.txt", L"C:\\b.txt"}},
      {"a quote left open hides nothing", "\"C:\\one.txt\r\n\"C:\\two.txt\"\r\n", {Kind::Unreadable, Kind::Path},
       {L"C:\\two.txt"}},
      {"LF and CR alone end lines", "\"C:\\a.txt\"\n\"C:\\b.txt\"\r\"C:\\c.txt\"\r\n", {Kind::Path, Kind::Path, Kind::Path},
       {L"C:\\a.txt", L"C:\\b.txt", L"C:\\c.txt"}},
      {"blanks around a record", "  \"C:\\a.txt\" \t\r\n", {Kind::Path}, {L"C:\\a.txt"}},
      {"doubled quotes", "\"C:\\say \"\"hi\"\".txt\"\r\n", {Kind::Path}, {L"C:\\say \"hi\".txt"}},
      {"a plain path", "C:\\plain.txt\r\n", {Kind::Path}, {L"C:\\plain.txt"}},
      {"a plain line with a comma", "C:\\a,b.txt\r\n", {Kind::Unreadable}, {}},
      {"text after the closing quote", "\"C:\\a.txt\"x\r\n\"C:\\b.txt\",\r\n", {Kind::Unreadable, Kind::Unreadable}, {}},
      {"a single quote inside", "\"C:\\a\"b.txt\"\r\n", {Kind::Unreadable}, {}},
      {"an empty record", "\"\"\r\n", {Kind::Unreadable}, {}},
      {"blank lines", "\r\n  \r\n\t\n", {Kind::Blank, Kind::Blank, Kind::Blank}, {}},
      {"NUL", std::string("\"C:\\o\0ne.txt\"\r\n", 15), {Kind::Unreadable}, {}},
      {"control bytes", "\"C:\\\x01\x02.txt\"\r\n\x1b[0m\r\n", {Kind::Unreadable, Kind::Unreadable}, {}},
      {"names ending in a dot or a blank", "\"C:\\x\\report.\"\r\n\"C:\\x\\notes \"\r\n", {Kind::Path, Kind::Path},
       {L"C:\\x\\report.", L"C:\\x\\notes "}},
      {"a UTF-8 mark: UTF-8 records", "\xEF\xBB\xBF\"C:\\caf\xC3\xA9.txt\"\r\n\"C:\\bad\xE9.txt\"\r\n",
       {Kind::Path, Kind::Unreadable}, {L"C:\\caf\u00e9.txt"}},
      {"nothing", "", {}, {}},
  };
  for (const ParseRow& r : rows) ExpectParsedAs(r);
}

// Each row: what save.txt holds, a Save, what Open reads, a Delete; the
// file's bytes after each. A damaged line is never shown, never merged with a
// record and never lost.
TEST_F(Folder, SaveAndDeleteOnEveryKindOfContent) {
  if (GetACP() != 1252) GTEST_SKIP() << "expects code page 1252, the prefix has " << GetACP();
  const std::string bom = "\xEF\xBB\xBF";
  // The length is given because the NUL inside would otherwise cut the text off: 15 bytes with
  // both quotes and the CR LF.
  const std::string nul("\"C:\\o\0ne.txt\"\r\n", 15);
  struct Row {
    const char* what;
    std::string before;
    std::wstring saved;
    // Saving leaves the existing bytes as they are and adds a CR LF first only if the last line
    // has no end of its own. A lone CR counts as an end: after "C:\one.txt" and CR the new record
    // follows directly.
    std::string afterSave;
    Strings read;
    // Blank lines do not count as unreadable: the row with two of them expects 0.
    int unreadable;
    std::wstring deleted;
    // Deleting writes readable records anew with CR LF, so a file with LF line ends changes in the
    // lines that stay. Damaged and blank lines are carried over with their own bytes, and a UTF-8
    // mark stays even when no record is left.
    std::string afterDelete;
  } rows[] = {
      {"no final line end", "\"C:\\one.txt\"\r\n\"C:\\two.txt\"", L"C:\\new path.txt",
       "\"C:\\one.txt\"\r\n\"C:\\two.txt\"\r\n\"C:\\new path.txt\"\r\n", {L"C:\\one.txt", L"C:\\two.txt", L"C:\\new path.txt"},
       0, L"C:\\ONE.txt", "\"C:\\two.txt\"\r\n\"C:\\new path.txt\"\r\n"},
      {"a quote left open", "\"C:\\one.txt\r\n\"C:\\two.txt\"\r\n", L"C:\\new.txt",
       "\"C:\\one.txt\r\n\"C:\\two.txt\"\r\n\"C:\\new.txt\"\r\n", {L"C:\\two.txt", L"C:\\new.txt"}, 1, L"C:\\new.txt",
       "\"C:\\one.txt\r\n\"C:\\two.txt\"\r\n"},
      {"a quote left open on the last line", "\"C:\\two.txt\"\r\n\"C:\\one.txt", L"C:\\new.txt",
       "\"C:\\two.txt\"\r\n\"C:\\one.txt\r\n\"C:\\new.txt\"\r\n", {L"C:\\two.txt", L"C:\\new.txt"}, 1, L"C:\\two.txt",
       "\"C:\\one.txt\r\n\"C:\\new.txt\"\r\n"},
      {"a UTF-8 mark", bom + "\"C:\\one.txt\"\r\n\"C:\\caf\xC3\xA9.txt\"\r\n", L"C:\\\u00fc\u738b.txt",
       bom + "\"C:\\one.txt\"\r\n\"C:\\caf\xC3\xA9.txt\"\r\n\"C:\\\xC3\xBC\xE7\x8E\x8B.txt\"\r\n",
       {L"C:\\one.txt", L"C:\\caf\u00e9.txt", L"C:\\\u00fc\u738b.txt"}, 0, L"C:\\one.txt",
       bom + "\"C:\\caf\xC3\xA9.txt\"\r\n\"C:\\\xC3\xBC\xE7\x8E\x8B.txt\"\r\n"},
      {"a UTF-8 mark alone", bom, L"C:\\a.txt", bom + "\"C:\\a.txt\"\r\n", {L"C:\\a.txt"}, 0, L"C:\\a.txt", bom},
      {"a plain line with a comma", "C:\\a,b.txt\r\n\"C:\\two.txt\"\r\n", L"C:\\new.txt",
       "C:\\a,b.txt\r\n\"C:\\two.txt\"\r\n\"C:\\new.txt\"\r\n", {L"C:\\two.txt", L"C:\\new.txt"}, 1, L"C:\\two.txt",
       "C:\\a,b.txt\r\n\"C:\\new.txt\"\r\n"},
      {"binary bytes", "\"C:\\one.txt\"\r\n\x01\x02\xff\xfe\x80garbage\x7f\r\n\"C:\\two.txt\"\r\n", L"C:\\new.txt",
       "\"C:\\one.txt\"\r\n\x01\x02\xff\xfe\x80garbage\x7f\r\n\"C:\\two.txt\"\r\n\"C:\\new.txt\"\r\n",
       {L"C:\\one.txt", L"C:\\two.txt", L"C:\\new.txt"}, 1, L"C:\\one.txt",
       "\x01\x02\xff\xfe\x80garbage\x7f\r\n\"C:\\two.txt\"\r\n\"C:\\new.txt\"\r\n"},
      {"NUL", nul + "\"C:\\two.txt\"\r\n", L"C:\\new.txt", nul + "\"C:\\two.txt\"\r\n\"C:\\new.txt\"\r\n",
       {L"C:\\two.txt", L"C:\\new.txt"}, 1, L"C:\\two.txt", nul + "\"C:\\new.txt\"\r\n"},
      {"NUL as the last byte", "\"C:\\two.txt\"\r\n" + std::string(1, '\0'), L"C:\\new.txt",
       "\"C:\\two.txt\"\r\n" + std::string(1, '\0') + "\r\n\"C:\\new.txt\"\r\n", {L"C:\\two.txt", L"C:\\new.txt"}, 1,
       L"C:\\new.txt", "\"C:\\two.txt\"\r\n" + std::string(1, '\0') + "\r\n"},
      {"LF line ends: readable records written as Write writes them", "\"C:\\one.txt\"\n\"C:\\two.txt\"\n",
       L"C:\\new.txt", "\"C:\\one.txt\"\n\"C:\\two.txt\"\n\"C:\\new.txt\"\r\n",
       {L"C:\\one.txt", L"C:\\two.txt", L"C:\\new.txt"}, 0, L"C:\\one.txt", "\"C:\\two.txt\"\r\n\"C:\\new.txt\"\r\n"},
      {"a CR alone ends the last line", "\"C:\\one.txt\"\r", L"C:\\new.txt", "\"C:\\one.txt\"\r\"C:\\new.txt\"\r\n",
       {L"C:\\one.txt", L"C:\\new.txt"}, 0, L"C:\\new.txt", "\"C:\\one.txt\"\r\n"},
      {"blank lines stay", "\"C:\\one.txt\"\r\n\r\n  \r\n\"C:\\two.txt\"\r\n", L"C:\\new.txt",
       "\"C:\\one.txt\"\r\n\r\n  \r\n\"C:\\two.txt\"\r\n\"C:\\new.txt\"\r\n",
       {L"C:\\one.txt", L"C:\\two.txt", L"C:\\new.txt"}, 0, L"C:\\one.txt",
       "\r\n  \r\n\"C:\\two.txt\"\r\n\"C:\\new.txt\"\r\n"},
      {"names ending in a dot or a blank beside their twins", "\"C:\\x\\report\"\r\n\"C:\\x\\notes\"\r\n",
       L"C:\\x\\report.", "\"C:\\x\\report\"\r\n\"C:\\x\\notes\"\r\n\"C:\\x\\report.\"\r\n",
       {L"C:\\x\\report", L"C:\\x\\notes", L"C:\\x\\report."}, 0, L"C:\\x\\report.",
       "\"C:\\x\\report\"\r\n\"C:\\x\\notes\"\r\n"},
      {"a name ending in a blank", "\"C:\\x\\notes\"\r\n", L"C:\\x\\notes ", "\"C:\\x\\notes\"\r\n\"C:\\x\\notes \"\r\n",
       {L"C:\\x\\notes", L"C:\\x\\notes "}, 0, L"C:\\x\\notes", "\"C:\\x\\notes \"\r\n"},
      {"an empty file", "", L"C:\\a.txt", "\"C:\\a.txt\"\r\n", {L"C:\\a.txt"}, 0, L"C:\\a.txt", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(WriteBytes(Save(), r.before)) << Narrow(Save());
    // The encoding follows the file: U+738B is accepted in the row with the UTF-8 mark, although
    // error 5 is expected for it in a file without one.
    ASSERT_EQ(0, ErrorOf([&] { tf::appendSavedPath(dir_, r.saved); }));
    EXPECT_EQ(r.afterSave, BytesOrMissing(Save()));
    tf::SavedPaths read = tf::readSavedPaths(dir_);
    EXPECT_EQ(r.read, read.records);
    EXPECT_EQ(r.unreadable, read.unreadableLines);
    // A deletion that matches nothing leaves every byte.
    EXPECT_EQ(0, tf::deleteSavedPath(dir_, L"C:\\nothing like it.txt").matches);
    EXPECT_EQ(r.afterSave, BytesOrMissing(Save()));
    tf::Deletion d = tf::deleteSavedPath(dir_, r.deleted);
    // Near twins must not match as well: deleting C:\x\notes leaves the record whose name ends in
    // a blank.
    EXPECT_EQ(1, d.matches);
    EXPECT_TRUE(d.rewritten);
    EXPECT_EQ(r.afterDelete, BytesOrMissing(Save()));
    // Temp.txt holds the full new content, damaged lines and mark included, and not just the
    // records.
    EXPECT_EQ(r.afterDelete, BytesOrMissing(Temp()));
  }
}

TEST_F(Folder, APathTheFileCannotHoldIsRefusedAndNoFileIsMade) {
  EXPECT_EQ(5, ErrorOf([&] { tf::appendSavedPath(dir_, L"C:\\\u738b.txt"); }));
  // A line end inside a path would make two lines of one record, and each line is read by itself.
  EXPECT_EQ(5, ErrorOf([&] { tf::appendSavedPath(dir_, L"C:\\two\r\nlines.txt"); }));
  // The refusal has to come before save.txt is created.
  EXPECT_FALSE(FileExists(Save())) << "no save.txt is left behind";
  ASSERT_TRUE(WriteBytes(Save(), "\xEF\xBB\xBF")) << Narrow(Save());
  EXPECT_EQ(5, ErrorOf([&] { tf::appendSavedPath(dir_, std::wstring(L"C:\\") + wchar_t(0xD800) + L".txt"); }));
  EXPECT_EQ("\xEF\xBB\xBF", BytesOrMissing(Save()));
}

TEST(SavedPathsFile, ExactPathsOnlyWhereTheParsingWouldCutAName) {
  // The prefix is added just where a part of the path ends in a dot or a blank. Since nothing is
  // parsed after it, the rest must be tidied first: D:\a.\\save.txt becomes \\?\D:\a.\save.txt
  // with one backslash. A relative path stays as it is, because the prefix needs an absolute one.
  struct Row { std::wstring path, exact; } rows[] = {
      {L"C:\\Dorvane\\save.txt", L"C:\\Dorvane\\save.txt"},
      {L"D:\\\\save.txt", L"D:\\\\save.txt"},  // unchanged where nothing would be cut
      {L"C:\\tools.\\save.txt", L"\\\\?\\C:\\tools.\\save.txt"},
      {L"C:\\tools \\save.txt", L"\\\\?\\C:\\tools \\save.txt"},
      {L"C:\\x\\report.", L"\\\\?\\C:\\x\\report."},
      {L"D:\\a.\\\\save.txt", L"\\\\?\\D:\\a.\\save.txt"},
      {L"\\\\server\\share\\dots.\\save.txt", L"\\\\?\\UNC\\server\\share\\dots.\\save.txt"},
      {L"\\\\?\\C:\\a.\\save.txt", L"\\\\?\\C:\\a.\\save.txt"},
      {L"C:\\a\\..\\b.\\save.txt", L"\\\\?\\C:\\b.\\save.txt"},  // ".." resolved as the platform would
      {L"tools.\\save.txt", L"tools.\\save.txt"},
  };
  for (const Row& r : rows) EXPECT_EQ(Narrow(r.exact), Narrow(tk::ExactPath(r.path))) << Narrow(r.path);
}

// The application folder's name ends in "." or " " beside its twin: save.txt
// and Temp.txt are those of that folder, never the twin's.
TEST_F(Folder, AFolderNameEndingInADotOrABlankIsTheFolderUsed) {
  // Without the prefix "app." and "app " would both be parsed to "app", so this folder's files are
  // the ones a wrong path would hit.
  const std::wstring twin = dir_ + L"\\app";
  ASSERT_TRUE(CreateDirectoryW(twin.c_str(), nullptr));
  ASSERT_TRUE(WriteBytes(twin + L"\\save.txt", "\"C:\\twin.txt\"\r\n")) << Narrow(twin + L"\\save.txt");
  for (const std::wstring& folder : {twin + L".", twin + L" "}) {
    SCOPED_TRACE(Narrow(folder + L"|"));
    // A plain CreateDirectoryW would drop the last character and fail on the twin, which exists.
    ASSERT_TRUE(MakeFolderExactly(folder));
    tf::SavedPaths first = tf::readSavedPaths(folder);
    // This read also creates the empty save.txt, and that must happen in the folder itself.
    EXPECT_EQ(tf::SavedPaths::Outcome::Missing, first.outcome) << "the twin's save.txt is not this folder's";
    tf::appendSavedPath(folder, L"C:\\a.txt");
    tf::appendSavedPath(folder, L"C:\\b.txt");
    EXPECT_EQ((Strings{L"C:\\a.txt", L"C:\\b.txt"}), tf::readSavedPaths(folder).records);
    tf::Deletion d = tf::deleteSavedPath(folder, L"C:\\a.txt");
    EXPECT_EQ(1, d.matches);
    EXPECT_TRUE(d.rewritten);
    // Read back through the exact path; a plain one would show the twin's file.
    EXPECT_EQ("\"C:\\b.txt\"\r\n", BytesOrMissing(Long(folder + L"\\save.txt")));
    EXPECT_EQ("\"C:\\b.txt\"\r\n", BytesOrMissing(Long(folder + L"\\Temp.txt")));
    EXPECT_EQ("\"C:\\twin.txt\"\r\n", BytesOrMissing(twin + L"\\save.txt")) << "the twin is untouched";
    EXPECT_FALSE(FileExists(twin + L"\\Temp.txt"));
    // The fixture's Remove() uses plain paths and would not find this folder.
    RemoveExactly(folder);
  }
  // Remove() clears only one level, so the twin has to be emptied here.
  DeleteFileW((twin + L"\\save.txt").c_str());
  RemoveDirectoryW(twin.c_str());
}

TEST_F(Folder, AHundredThousandRecords) {
  std::string before;
  Strings paths;
  for (int i = 0; i < 100000; ++i) {
    std::string p = "C:\\records\\r" + std::to_string(i) + ".txt";
    before += "\"" + p + "\"\r\n";
    paths.push_back(W(p));
  }
  ASSERT_TRUE(WriteBytes(Save(), before)) << Narrow(Save());
  tf::appendSavedPath(dir_, L"C:\\one more.txt");
  // Compared through SameBytes because the content runs to megabytes.
  EXPECT_TRUE(SameBytes(before + "\"C:\\one more.txt\"\r\n", BytesOrMissing(Save())));
  paths.push_back(L"C:\\one more.txt");
  tf::SavedPaths read = tf::readSavedPaths(dir_);
  EXPECT_EQ(paths.size(), read.records.size());
  EXPECT_TRUE(paths == read.records);
  EXPECT_EQ(1, tf::deleteSavedPath(dir_, L"C:\\records\\r99999.txt").matches);
  // r99999 is the last record of the original content, so the expected file is that content
  // without its tail, followed by the record saved after it. The match lies almost at the end,
  // behind 99,999 records that do not match.
  EXPECT_TRUE(SameBytes(before.substr(0, before.size() - std::string("\"C:\\records\\r99999.txt\"\r\n").size()) +
                "\"C:\\one more.txt\"\r\n",
            BytesOrMissing(Save())));
}

// A small volume of its own that is full (a tmpfs mounted as a Wine drive by
// full_volume.sh, which names it in SAVED_PATHS_FULL_DRIVE): a Save that does
// not fit leaves save.txt as it was, whether nothing or part of the record
// found room, and so does a Delete; with room again both succeed.
class FullVolume : public testing::Test {
 protected:
  void SetUp() override {
    const char* drive = std::getenv("SAVED_PATHS_FULL_DRIVE");
    // Skipping leaves dir_ empty, which TearDown() relies on.
    if (!drive || !*drive) GTEST_SKIP() << "no small volume (full_volume.sh makes one)";
    dir_ = tf::fromAnsi(drive) + L"\\textfiles";
    CreateDirectoryW(dir_.c_str(), nullptr);
  }
  void TearDown() override {
    // TearDown() also runs after a skip. With an empty dir_ the names below would point at the
    // root of the current drive.
    if (dir_.empty()) return;
    // filler is in the list because a test may end while the volume is still full.
    for (const wchar_t* name : {L"\\save.txt", L"\\Temp.txt", L"\\filler"}) DeleteFileW((dir_ + name).c_str());
    RemoveDirectoryW(dir_.c_str());
  }
  // Takes every free byte of the volume.
  void Fill() {
    HANDLE f = CreateFileW((dir_ + L"\\filler").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, f);
    std::string block(4096, 'x');
    DWORD put = 0;
    // The limit of 100,000 blocks, about 410 MB, stops the filling on a drive that is not small
    // after all.
    int blocks = 0;
    while (WriteFile(f, block.data(), static_cast<DWORD>(block.size()), &put, nullptr) && put == block.size())
      ASSERT_LT(++blocks, 100000) << "the volume does not fill";
    // The blocks leave less than 4,096 bytes free; single bytes take up that rest, until a write
    // fails or puts nothing.
    while (WriteFile(f, block.data(), 1, &put, nullptr) && put == 1) {
    }
    CloseHandle(f);
  }
  void Free() { ASSERT_TRUE(DeleteFileW((dir_ + L"\\filler").c_str())); }
  std::wstring Save() const { return dir_ + L"\\save.txt"; }
  std::wstring dir_;
};

TEST_F(FullVolume, ASaveThatDoesNotFitLeavesTheFileAsItWas) {
  const std::string record = "\"C:\\a path that needs room.txt\"\r\n";
  // The record is 33 bytes long. The first content has 4,088 + 2 = 4,090 bytes and leaves 6 in its
  // page, the second has exactly 4,096. The third has 14 + 4 + 4,077 = 4,095 and leaves one byte,
  // enough for the CR of the missing line end but not for its LF.
  struct Row { const char* what; std::string before; } rows[] = {
      // The volume's pages are 4,096 bytes: the last one of save.txt has room
      // for 6 bytes of the record, or none.
      {"part of the record finds room", std::string(4090 - 2, 'p') + "\r\n"},
      {"no byte finds room", "\"C:\\one.txt\"\r\n" + std::string(4096 - 14 - 2, 'p') + "\r\n"},
      {"no final line end", "\"C:\\one.txt\"\r\n\"C:\\" + std::string(4096 - 19, 'p')},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ASSERT_TRUE(WriteBytes(Save(), r.before)) << Narrow(Save());
    // Filled after save.txt is written, so what is left is the slack in that file's last page.
    Fill();
    // 61 is Basic's "Disk full".
    EXPECT_EQ(61, ErrorOf([&] { tf::appendSavedPath(dir_, L"C:\\a path that needs room.txt"); }));
    // Bytes that did find room must be gone again, or the next record would be joined to a
    // fragment.
    EXPECT_TRUE(SameBytes(r.before, BytesOrMissing(Save())));
    tf::Deletion d = tf::deleteSavedPath(dir_, L"C:\\one.txt");
    // matches is not checked, because the first content holds no such record. In the others the
    // record is found or the scratch file finds no room; either way save.txt must stay.
    EXPECT_FALSE(d.rewritten);
    EXPECT_TRUE(SameBytes(r.before, BytesOrMissing(Save())));
    Free();
    EXPECT_EQ(0, ErrorOf([&] { tf::appendSavedPath(dir_, L"C:\\a path that needs room.txt"); }));
    // Content without a final line end gets one ahead of the new record, as in the tests above.
    const bool lineEnd = r.before.back() == '\n';
    EXPECT_TRUE(SameBytes(r.before + (lineEnd ? "" : "\r\n") + record, BytesOrMissing(Save())));
  }
  // No save.txt before: none after.
  DeleteFileW(Save().c_str());
  Fill();
  EXPECT_EQ(61, ErrorOf([&] { tf::appendSavedPath(dir_, L"C:\\x.txt"); }));
  // "<missing>" stands for no file, so a save that fails must not leave an empty save.txt behind
  // either.
  EXPECT_EQ("<missing>", BytesOrMissing(Save()));
}

// --- save.txt as a link, read-only, in UTF-16, written by another program --

namespace {

using savetxt::SameFile;
using savetxt::Utf16;

Strings FolderNames(const std::wstring& dir) {
  Strings names;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (fd.cFileName[0] != L'.') names.push_back(fd.cFileName);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

bool ReadOnly(const std::wstring& path) {
  DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

// The forms of save.txt in a folder. Each makes save.txt there with the
// given bytes and returns the file that holds them (save.txt itself, or a
// link's target); empty when the form cannot be made here.
enum class Form { Plain, LinkIntoSubfolder, AbsoluteLinkElsewhere, LinkBeside, WindowsLink, ReadOnly, LinkToReadOnly };

std::wstring MakeForm(Form form, const std::wstring& dir, const std::string& bytes) {
  const std::wstring save = dir + L"\\save.txt";
  switch (form) {
    case Form::Plain:
    case Form::ReadOnly:
      if (!WriteBytes(save, bytes)) return {};
      if (form == Form::ReadOnly && !SetFileAttributesW(save.c_str(), FILE_ATTRIBUTE_READONLY)) return {};
      return save;
    case Form::LinkIntoSubfolder:
    case Form::LinkToReadOnly: {
      CreateDirectoryW((dir + L"\\real").c_str(), nullptr);
      const std::wstring target = dir + L"\\real\\target.txt";
      if (!WriteBytes(target, bytes) || !savetxt::LinuxLink(dir, L"save.txt", "real/target.txt")) return {};
      if (form == Form::LinkToReadOnly && !SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY)) return {};
      return target;
    }
    case Form::AbsoluteLinkElsewhere: {
      const std::wstring other = dir + L"-elsewhere";
      CreateDirectoryW(other.c_str(), nullptr);
      const std::wstring target = other + L"\\paths.txt";
      if (!WriteBytes(target, bytes) || !savetxt::LinuxLink(dir, L"save.txt", savetxt::UnixName(target))) return {};
      return target;
    }
    case Form::LinkBeside: {
      const std::wstring target = dir + L"\\kept-paths.txt";
      if (!WriteBytes(target, bytes) || !savetxt::LinuxLink(dir, L"save.txt", "kept-paths.txt")) return {};
      return target;
    }
    case Form::WindowsLink: {
      CreateDirectoryW((dir + L"\\real").c_str(), nullptr);
      const std::wstring target = dir + L"\\real\\target.txt";
      if (!WriteBytes(target, bytes)) return {};
      // Wine 8 reports success and makes nothing: then the row is skipped.
      DeleteFileW(save.c_str());
      CreateSymbolicLinkW(save.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
      if (GetFileAttributesW(save.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
      return target;
    }
  }
  return {};
}

bool IsLink(Form form) { return form != Form::Plain && form != Form::ReadOnly; }
bool IsReadOnly(Form form) { return form == Form::ReadOnly || form == Form::LinkToReadOnly; }

}  // namespace

// Each row: a form of save.txt with its bytes, a Save, what Open reads, a
// Delete; the bytes after each. A link stays a link, and its target holds
// the result; a read-only file is refused by both and stays as it was; a
// UTF-16 file gets UTF-16 records, its mark and its unreadable lines kept.
TEST_F(Folder, SaveAndDeleteOnEveryFormOfSaveTxt) {
  if (GetACP() != 1252) GTEST_SKIP() << "expects code page 1252, the prefix has " << GetACP();
  const std::string mark = "\xFF\xFE";
  const std::string ansi = "\"C:\\one.txt\"\r\n\"C:\\two.txt\"\r\n";
  // UTF-16 with a quote left open, a name outside the code page and an
  // unpaired surrogate.
  const std::string utf16 = mark + Utf16(L"\"C:\\one.txt\"\r\n\"C:\\open quote\r\n\"C:\\caf\u00e9 \u738b.txt\"\r\n") +
                            Utf16(std::wstring(L"\"C:\\") + wchar_t(0xD800) + L".txt\"\r\n");
  const std::wstring wide = L"C:\\new \u0416.txt";
  struct Row {
    const char* what;
    Form form;
    std::string before;
    std::wstring saved;
    std::string afterSave;
    Strings read;
    int unreadable;
    std::wstring deleted;
    std::string afterDelete;
  } rows[] = {
      {"a Linux link into a subfolder", Form::LinkIntoSubfolder, ansi, L"C:\\new.txt", ansi + "\"C:\\new.txt\"\r\n",
       {L"C:\\one.txt", L"C:\\two.txt", L"C:\\new.txt"}, 0, L"c:\\ONE.txt", "\"C:\\two.txt\"\r\n\"C:\\new.txt\"\r\n"},
      {"an absolute Linux link to another folder", Form::AbsoluteLinkElsewhere, ansi, L"C:\\new.txt",
       ansi + "\"C:\\new.txt\"\r\n", {L"C:\\one.txt", L"C:\\two.txt", L"C:\\new.txt"}, 0, L"C:\\two.txt",
       "\"C:\\one.txt\"\r\n\"C:\\new.txt\"\r\n"},
      {"a Linux link to a file beside it", Form::LinkBeside, ansi, L"C:\\new.txt", ansi + "\"C:\\new.txt\"\r\n",
       {L"C:\\one.txt", L"C:\\two.txt", L"C:\\new.txt"}, 0, L"C:\\new.txt", ansi},
      {"a Windows link", Form::WindowsLink, ansi, L"C:\\new.txt", ansi + "\"C:\\new.txt\"\r\n",
       {L"C:\\one.txt", L"C:\\two.txt", L"C:\\new.txt"}, 0, L"C:\\one.txt", "\"C:\\two.txt\"\r\n\"C:\\new.txt\"\r\n"},
      {"read-only", Form::ReadOnly, ansi, L"C:\\new.txt", ansi, {L"C:\\one.txt", L"C:\\two.txt"}, 0, L"C:\\one.txt",
       ansi},
      {"a Linux link to a read-only file", Form::LinkToReadOnly, ansi, L"C:\\new.txt", ansi,
       {L"C:\\one.txt", L"C:\\two.txt"}, 0, L"C:\\one.txt", ansi},
      {"UTF-16 with a mark and unreadable lines", Form::Plain, utf16, wide, utf16 + Utf16(L"\"" + wide + L"\"\r\n"),
       {L"C:\\one.txt", L"C:\\caf\u00e9 \u738b.txt", wide}, 2, L"c:\\one.TXT",
       mark + Utf16(L"\"C:\\open quote\r\n\"C:\\caf\u00e9 \u738b.txt\"\r\n") +
           Utf16(std::wstring(L"\"C:\\") + wchar_t(0xD800) + L".txt\"\r\n") + Utf16(L"\"" + wide + L"\"\r\n")},
      {"UTF-16 without a final line end", Form::Plain, mark + Utf16(L"\"C:\\a.txt\"\n\"C:\\b.txt\""), L"C:\\c.txt",
       mark + Utf16(L"\"C:\\a.txt\"\n\"C:\\b.txt\"\r\n\"C:\\c.txt\"\r\n"), {L"C:\\a.txt", L"C:\\b.txt", L"C:\\c.txt"}, 0,
       L"C:\\b.txt", mark + Utf16(L"\"C:\\a.txt\"\r\n\"C:\\c.txt\"\r\n")},
      {"a UTF-16 mark alone", Form::Plain, mark, L"C:\\a.txt", mark + Utf16(L"\"C:\\a.txt\"\r\n"), {L"C:\\a.txt"}, 0,
       L"C:\\a.txt", mark},
      {"UTF-16 through a Linux link", Form::LinkIntoSubfolder, utf16, wide, utf16 + Utf16(L"\"" + wide + L"\"\r\n"),
       {L"C:\\one.txt", L"C:\\caf\u00e9 \u738b.txt", wide}, 2, wide, utf16},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::wstring target = MakeForm(r.form, dir_, r.before);
    if (target.empty() && r.form == Form::WindowsLink) {
      std::printf("[ SKIPPED  ] %s: the platform makes no such link here\n", r.what);
      testsupport::RemoveTree(dir_ + L"\\real");
      continue;
    }
    ASSERT_FALSE(target.empty()) << "the form could not be made";
    const bool refused = IsReadOnly(r.form);
    auto stillItsForm = [&] {
      if (IsLink(r.form)) { EXPECT_TRUE(SameFile(Save(), target)) << "save.txt is still a link to its target"; }
      EXPECT_EQ(refused, ReadOnly(target));
    };
    tf::SavedPaths first = tf::readSavedPaths(dir_);
    EXPECT_EQ(r.unreadable, first.unreadableLines);

    EXPECT_EQ(refused ? 70 : 0, ErrorOf([&] { tf::appendSavedPath(dir_, r.saved); }));
    EXPECT_TRUE(SameBytes(r.afterSave, BytesOrMissing(target)));
    stillItsForm();
    tf::SavedPaths read = tf::readSavedPaths(dir_);
    EXPECT_EQ(r.read, read.records);
    EXPECT_EQ(r.unreadable, read.unreadableLines);

    tf::Deletion d = tf::deleteSavedPath(dir_, r.deleted);
    EXPECT_EQ(!refused, d.rewritten);
    EXPECT_EQ(refused ? L"The file is read-only." : L"", d.failure);
    EXPECT_TRUE(SameBytes(r.afterDelete, BytesOrMissing(target)));
    if (!refused) {
      EXPECT_EQ(1, d.matches);
      EXPECT_TRUE(SameBytes(r.afterDelete, BytesOrMissing(Temp()))) << "Temp.txt stays with what remains";
    }
    stillItsForm();
    // Nothing else is left beside the target.
    const std::wstring targetFolder = target.substr(0, target.find_last_of(L'\\'));
    for (const auto& name : FolderNames(targetFolder)) {
      EXPECT_TRUE(name == L"save.txt" || name == L"Temp.txt" || name == L"real" ||
                  targetFolder + L"\\" + name == target)
          << Narrow(name);
    }
    ClearForm();
  }
}

// A read-only save.txt gives its reason; Save leaves no file made, Delete
// writes no Temp.txt.
TEST_F(Folder, AReadOnlySaveTxtIsRefusedWithItsReason) {
  ASSERT_TRUE(WriteBytes(Save(), "\"C:\\a.txt\"\r\n"));
  ASSERT_TRUE(SetFileAttributesW(Save().c_str(), FILE_ATTRIBUTE_READONLY));
  try {
    tf::appendSavedPath(dir_, L"C:\\b.txt");
    ADD_FAILURE() << "no refusal";
  } catch (const tk::Error& e) {
    EXPECT_EQ(70, e.number);
    EXPECT_EQ(L"The file is read-only.", e.description);
  }
  tf::Deletion d = tf::deleteSavedPath(dir_, L"C:\\a.txt");
  EXPECT_FALSE(d.rewritten);
  EXPECT_EQ(L"The file is read-only.", d.failure);
  EXPECT_EQ("\"C:\\a.txt\"\r\n", BytesOrMissing(Save()));
  EXPECT_FALSE(FileExists(Temp()));
  EXPECT_TRUE(ReadOnly(Save()));
  SetFileAttributesW(Save().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(SavedPathsText, Utf16LinesAreOneRecordEachOrKeptAsTheyAre) {
  const std::string mark = "\xFF\xFE";
  const ParseRow rows[] = {
      {"records", mark + Utf16(L"\"C:\\a.txt\"\r\n\"C:\\\u738b, b.txt\"\r\n"), {Kind::Path, Kind::Path},
       {L"C:\\a.txt", L"C:\\\u738b, b.txt"}},
      {"LF, CR and none at the end", mark + Utf16(L"C:\\a.txt\n\"C:\\b.txt\"\r\"C:\\c.txt\""),
       {Kind::Path, Kind::Path, Kind::Path}, {L"C:\\a.txt", L"C:\\b.txt", L"C:\\c.txt"}},
      // U+0A0D and U+0D0A hold a line end's byte in one half: no line end.
      {"line-end bytes inside a character", mark + Utf16(L"\"C:\\\u0a0d\u0d0a.txt\"\r\n"), {Kind::Path},
       {L"C:\\\u0a0d\u0d0a.txt"}},
      {"an unpaired surrogate", mark + Utf16(std::wstring(L"\"C:\\") + wchar_t(0xDC00) + L"\"\r\n\"C:\\b\"\r\n"),
       {Kind::Unreadable, Kind::Path}, {L"C:\\b"}},
      {"a pair kept", mark + Utf16(L"\"C:\\\U0001F600.txt\"\r\n"), {Kind::Path}, {L"C:\\\U0001F600.txt"}},
      {"half a character at the end", mark + Utf16(L"\"C:\\a\"\r\n") + "x", {Kind::Path, Kind::Unreadable}, {L"C:\\a"}},
      {"NUL", mark + Utf16(std::wstring(L"\"C:\\a\0b\"\r\n", 10)), {Kind::Unreadable}, {}},
      {"blank lines", mark + Utf16(L"\r\n  \r\n"), {Kind::Blank, Kind::Blank}, {}},
      {"FE FF is no UTF-16 mark here", "\xFE\xFF" + std::string("\0\"\0C\0\"", 6), {Kind::Unreadable}, {}},
  };
  for (const ParseRow& r : rows) ExpectParsedAs(r);
}

// A UTF-16 file that ends in half a character takes no record (it would
// follow out of step); Delete keeps the half character.
TEST_F(Folder, AUtf16FileEndingInHalfACharacter) {
  const std::string before = "\xFF\xFE" + Utf16(L"\"C:\\a.txt\"\r\n\"C:\\b.txt\"\r\n") + "x";
  ASSERT_TRUE(WriteBytes(Save(), before));
  EXPECT_EQ(5, ErrorOf([&] { tf::appendSavedPath(dir_, L"C:\\c.txt"); }));
  EXPECT_EQ(before, BytesOrMissing(Save()));
  EXPECT_TRUE(tf::deleteSavedPath(dir_, L"C:\\a.txt").rewritten);
  EXPECT_EQ("\xFF\xFE" + Utf16(L"\"C:\\b.txt\"\r\n") + "x", BytesOrMissing(Save()));
}

namespace {

// Another program's append, as a logger or editor opens the file: append
// access, sharing reading and writing. The error when it cannot open it.
DWORD OtherProgramAppends(const std::wstring& path, const std::string& record) {
  HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError();
  DWORD put = 0;
  WriteFile(h, record.data(), static_cast<DWORD>(record.size()), &put, nullptr);
  CloseHandle(h);
  return NO_ERROR;
}

struct WriterProbe {
  std::wstring names[2];  // save.txt and, for a link, its target
  DWORD writer[2] = {NO_ERROR, NO_ERROR};
  bool readerOpened = false;
  int calls = 0;
};
WriterProbe* g_probe = nullptr;

void probeWriters(int) {
  if (!g_probe || g_probe->calls++) return;
  for (int i = 0; i < 2; ++i)
    if (!g_probe->names[i].empty()) g_probe->writer[i] = OtherProgramAppends(g_probe->names[i], "\"C:\\lost.txt\"\r\n");
  HANDLE r = CreateFileW(g_probe->names[0].c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  g_probe->readerOpened = r != INVALID_HANDLE_VALUE;
  if (r != INVALID_HANDLE_VALUE) CloseHandle(r);
}

}  // namespace

// While a Delete rewrites save.txt, another program that tries to append to
// it (by its name or by its link's target) gets a sharing error instead of
// losing its record; readers still read. One that has it open for writing
// when Delete starts makes the Delete refuse, with the reason.
TEST_F(Folder, AnotherWriterDuringADeleteGetsASharingError) {
  const std::string before = "\"C:\\a.txt\"\r\n\"C:\\b.txt\"\r\n";
  for (Form form : {Form::Plain, Form::LinkIntoSubfolder}) {
    SCOPED_TRACE(form == Form::Plain ? "a plain file" : "a Linux link");
    const std::wstring target = MakeForm(form, dir_, before);
    ASSERT_FALSE(target.empty());
    WriterProbe probe;
    probe.names[0] = Save();
    if (target != Save()) probe.names[1] = target;
    g_probe = &probe;
    tf::Deletion d;
    {
      tf::DeletionHook hook = probeWriters;
      tf::UseDeletionHook useHook(hook);
      d = tf::deleteSavedPath(dir_, L"C:\\a.txt");
    }
    g_probe = nullptr;
    EXPECT_TRUE(d.rewritten);
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), probe.writer[0]);
    if (target != Save()) { EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), probe.writer[1]); }
    EXPECT_TRUE(probe.readerOpened) << "readers may read meanwhile";
    EXPECT_EQ("\"C:\\b.txt\"\r\n", BytesOrMissing(target));
    // Afterwards the other program's append succeeds, into the same file.
    EXPECT_EQ(static_cast<DWORD>(NO_ERROR), OtherProgramAppends(Save(), "\"C:\\later.txt\"\r\n"));
    EXPECT_EQ("\"C:\\b.txt\"\r\n\"C:\\later.txt\"\r\n", BytesOrMissing(target));

    // A writer holding it when Delete starts: refused, nothing changed.
    HANDLE writer = CreateFileW(Save().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, writer);
    d = tf::deleteSavedPath(dir_, L"C:\\b.txt");
    CloseHandle(writer);
    EXPECT_FALSE(d.rewritten);
    EXPECT_EQ(L"Another program has it open.", d.failure);
    EXPECT_EQ("\"C:\\b.txt\"\r\n\"C:\\later.txt\"\r\n", BytesOrMissing(target));
    if (form != Form::Plain) { EXPECT_TRUE(SameFile(Save(), target)); }
    ClearForm();
  }
}

// While a Save appends, another program's append is refused, through the
// link's target too.
TEST_F(Folder, AnotherWriterDuringASaveGetsASharingError) {
  const std::wstring target = MakeForm(Form::LinkIntoSubfolder, dir_, "\"C:\\a.txt\"\r\n");
  ASSERT_FALSE(target.empty());
  {
    tf::SavedPathAppend saving(dir_, L"C:\\b.txt");
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), OtherProgramAppends(target, "\"C:\\lost.txt\"\r\n"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_SHARING_VIOLATION), OtherProgramAppends(Save(), "\"C:\\lost.txt\"\r\n"));
    saving.Close();
  }
  EXPECT_EQ("\"C:\\a.txt\"\r\n\"C:\\b.txt\"\r\n", BytesOrMissing(target));
  EXPECT_TRUE(SameFile(Save(), target));
  ClearForm();
}

// Another process appends records as fast as it can, waiting out sharing
// errors, while this one saves and deletes its own record again and again:
// every record of the other process is in save.txt at the end, once, in its
// order. Through a link as well as on a plain file.
TEST_F(Folder, AnotherProcessAppendingDuringDeletesLosesNothing) {
  constexpr int kRecords = 400;
  for (Form form : {Form::Plain, Form::LinkIntoSubfolder}) {
    SCOPED_TRACE(form == Form::Plain ? "a plain file" : "a Linux link");
    const std::wstring target = MakeForm(form, dir_, "");
    ASSERT_FALSE(target.empty());
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command =
        L"\"" + std::wstring(self) + L"\" --append-records \"" + dir_ + L"\" " + std::to_wstring(kRecords);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    int rewrites = 0;
    while (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
      if (ErrorOf([&] { tf::appendSavedPath(dir_, L"C:\\mine.txt"); }) != 0) continue;  // the other one writes
      while (!tf::deleteSavedPath(dir_, L"C:\\mine.txt").rewritten && WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT) {
      }
      ++rewrites;
    }
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_EQ(0u, code);
    while (!tf::deleteSavedPath(dir_, L"C:\\mine.txt").rewritten && tf::readSavedPaths(dir_).records.size() > kRecords) {
    }
    Strings expected;
    for (int i = 0; i < kRecords; ++i) expected.push_back(L"C:\\writer\\" + std::to_wstring(i) + L".txt");
    Strings theirs;
    for (const auto& p : tf::readSavedPaths(dir_).records)
      if (p != L"C:\\mine.txt") theirs.push_back(p);
    EXPECT_EQ(expected.size(), theirs.size()) << "records lost or doubled";
    EXPECT_TRUE(expected == theirs);
    for (size_t i = 0, j = 0; i < expected.size() && j < theirs.size(); ++i) {
      if (expected[i] == theirs[j]) { ++j; continue; }
      std::printf("missing %s\n", Narrow(expected[i]).c_str());
    }
    std::printf("%d rewrites while the other process appended %d records\n", rewrites, kRecords);
    if (form != Form::Plain) { EXPECT_TRUE(SameFile(Save(), target)); }
    ClearForm();
  }
}

int main(int argc, char** argv) {
  // Child mode: a deletion that stops the process after n records of Temp.txt.
  if (argc == 5 && std::string(argv[1]) == "--delete-interrupted") {
    static int stopAt = std::atoi(argv[4]);
    auto wide = [](const char* s) { return tf::fromAnsi(s); };
    tf::DeletionHook hook = [](int written) {
      if (written == stopAt) TerminateProcess(GetCurrentProcess(), 77);
    };
    tf::UseDeletionHook useHook(hook);
    tf::deleteSavedPath(wide(argv[2]), wide(argv[3]));
    return 1;
  }
  // Child mode: another program appending records, each as soon as it may.
  if (argc == 4 && std::string(argv[1]) == "--append-records") {
    const std::wstring save = tf::fromAnsi(argv[2]) + L"\\save.txt";
    for (int i = 0, n = std::atoi(argv[3]); i < n; ++i) {
      const std::string record = "\"C:\\writer\\" + std::to_string(i) + ".txt\"\r\n";
      DWORD e;
      while ((e = OtherProgramAppends(save, record)) == ERROR_SHARING_VIOLATION) Sleep(0);
      if (e != NO_ERROR) return 2;
    }
    return 0;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
