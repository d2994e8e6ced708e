// Text files in the ANSI code page and the saved-paths file, on real files.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dorvane/textfiles/saved_paths_file.h"
#include "dorvane/textfiles/text_file.h"
#include "tests/support/file_bytes.h"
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
    // GetTempPathW returns a path that ends in a backslash, so the folder name is appended without
    // one.
    GetTempPathW(MAX_PATH, temp);
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("textfiles_") + info->name();
    dir_ = std::wstring(temp) + std::wstring(name.begin(), name.end());
    // A run that died may have left the folder behind, and CreateDirectoryW fails on a folder that
    // exists.
    Remove();
    ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr));
  }
  void TearDown() override { Remove(); }
  // Clears one level only: files and empty folders go, but a subfolder that still holds something
  // stays and keeps dir_ from being removed. Tests that fill a subfolder must empty it themselves.
  void Remove() {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir_ + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        std::wstring p = dir_ + L"\\" + fd.cFileName;
        // DeleteFileW refuses a read-only file, so the attributes are reset first.
        SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileW(p.c_str())) RemoveDirectoryW(p.c_str());  // the tests make only empty folders
      } while (FindNextFileW(h, &fd));
      FindClose(h);
    }
    RemoveDirectoryW(dir_.c_str());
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
  // save.txt held open by another program that does not share deletion.
  HANDLE held = CreateFileW(Save().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  // The handle shares reading and writing but not deletion. deleteSavedPath can still read the
  // file and count its match, and it is the replacement of save.txt that fails.
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  tf::Deletion d = tf::deleteSavedPath(dir_, L"C:\\a.jpg");
  // Released before the checks, so the fixture can delete the file afterwards.
  CloseHandle(held);
  EXPECT_EQ(1, d.matches);
  EXPECT_FALSE(d.rewritten);
  EXPECT_EQ(before, BytesOrMissing(Save()));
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

}  // namespace

TEST(SavedPathsText, EveryLineIsOneRecordOrKeptAsItIs) {
  using Kind = tf::SavedPathsText::Line::Kind;
  // Each line is judged by itself, unlike inputItems, where an open quote runs on over line ends.
  // In the row with the open quote the first line is Unreadable and the second is still a Path. A
  // plain line with a comma is refused rather than split.
  struct Row {
    const char* what;
    // A string with a length of its own, because one row holds a NUL that would end a C string:
    // its 15 bytes are given explicitly.
    std::string bytes;
    std::vector<Kind> kinds;
    Strings paths;  // of the lines that are paths
  } rows[] = {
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
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    tf::SavedPathsText text = tf::parseSavedPaths(r.bytes);
    std::vector<Kind> kinds;
    Strings paths;
    // Starts at the parser's own bodyStart and not at 0, so bytes ahead of the first line, such as
    // a UTF-8 mark, need not belong to a line.
    size_t at = text.bodyStart;
    for (const auto& line : text.lines) {
      kinds.push_back(line.kind);
      if (line.kind == Kind::Path) paths.push_back(line.path);
      EXPECT_EQ(at, line.begin) << "the lines follow each other";
      at = line.end;
    }
    // With begin and end checked in the loop, this leaves neither gap nor overlap. A rewrite can
    // thus copy damaged lines byte for byte from their ranges. For an empty file the loop does not
    // run, and bodyStart itself must be 0.
    EXPECT_EQ(r.bytes.size(), at) << "and cover the whole file";
    EXPECT_EQ(r.kinds, kinds);
    EXPECT_EQ(r.paths, paths);
  }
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

int main(int argc, char** argv) {
  // Child mode: a deletion that stops the process after n records of Temp.txt.
  if (argc == 5 && std::string(argv[1]) == "--delete-interrupted") {
    // Static, so the lambda below can use it without a capture.
    static int stopAt = std::atoi(argv[4]);
    auto wide = [](const char* s) { return tf::fromAnsi(s); };
    // The hook is called during the rewrite with the number of records written so far.
    // TerminateProcess ends the process without running destructors, as a crash would, so nothing
    // gets the chance to finish or tidy up Temp.txt.
    tf::setDeletionHookForTests([](int written) {
      if (written == stopAt) TerminateProcess(GetCurrentProcess(), 77);
    });
    tf::deleteSavedPath(wide(argv[2]), wide(argv[3]));
    // Reached only if the hook did not stop the process; the parent test expects 77 and fails on
    // this code.
    return 1;
  }
  // Comes after the child mode, so that the child's arguments are read as they were passed and no
  // tests run in it.
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
