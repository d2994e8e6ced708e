// The directory walk on real folders of the Wine drive, with a host that
// records every yield, caption, addition and message in one trace.
#include <windows.h>
// after windows.h
#include <tlhelp32.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/remove_tree.h"
#include "trawlbox/folder_list.h"
#include "trawlbox/lister.h"
#include "trawlbox/pattern.h"
#include "trawlbox/walk.h"
#include "tests/support/temp_tree.h"
#include "tests/support/text.h"
#include "tests/support/test_drive.h"

using trawlbox::WalkError;
using trawlbox::WalkHost;

namespace {

using testsupport::EnvText;
using testsupport::Narrow;
using testsupport::RemoveTree;
using testsupport::TempFolder;
using testsupport::TempTree;
using testsupport::Widen;


// A planned failure: the occurrence-th call of one kind with this text throws.
struct Failure {
  char kind;  // '+' AddItem, 'C' caption
  // Compared with the shortened text, so paths are written with "T" for the root, as in
  // "T\\B\\b1.txt" or "Searching T\\B".
  std::string text;
  // Counted from 1 for each pair of kind and text. In the tree used by the error rows, "Searching
  // T" number 1 is the top level's own caption before B, and number 2 is the caption set on the
  // way back from B.
  int occurrence;
  long number;
  std::string description;
};

// Records the walk as one trace: "Y" a yield, "C text" a caption, "+path" an
// accepted addition, "M text" a message. The root folder shows as "T".
class Recorder : public WalkHost {
 public:
  // With an empty root no shortening takes place and the trace holds full paths, which the drive
  // letter test relies on.
  explicit Recorder(std::wstring root = std::wstring()) : root_(std::move(root)) {}
  std::vector<std::string> trace;
  std::vector<Failure> failures;
  // Runs inside Yield after the "Y" is recorded, on the thread that walks. Tests use it to act in
  // the middle of a search, for instance to count threads or delete folders.
  std::function<void()> onYield;

  void AddItem(const std::wstring& path) override { Call('+', path); }
  void SetCaption(const std::wstring& text) override { Call('C', text); }
  void Yield() override {
    trace.push_back("Y");
    if (onYield) onYield();
  }
  // Goes straight to the trace without Call, so a message cannot be made to fail and its text is
  // not shortened.
  void ShowMessage(const std::wstring& text) override { trace.push_back("M " + Narrow(text)); }

  // Picks the entries of one kind in their order and strips the prefix: one character for "+path",
  // two for "C text" and "M text". A "Y" has no text and comes out as an empty string, which still
  // counts.
  std::vector<std::string> Of(char kind) const {
    std::vector<std::string> out;
    for (const auto& t : trace)
      if (t[0] == kind) out.push_back(kind == '+' ? t.substr(1) : t.substr(t[0] == 'Y' ? 1 : 2));
    return out;
  }
  size_t Count(char kind) const { return Of(kind).size(); }

 private:
  // Replaces just the first occurrence of the root by "T". This makes expected traces independent
  // of where the temporary folder lies.
  std::string Short(const std::wstring& text) const {
    std::wstring t = text;
    size_t at = root_.empty() ? std::wstring::npos : t.find(root_);
    if (at != std::wstring::npos) t.replace(at, root_.size(), L"T");
    return Narrow(t);
  }
  void Call(char kind, const std::wstring& text) {
    std::string s = Short(text);
    // The count goes up before the failures are checked, so a call that throws also uses up its
    // occurrence number.
    int n = ++seen_[std::string(1, kind) + s];
    // A planned failure throws before the call reaches the trace. The failed addition or caption
    // is therefore absent from the expected traces, and what follows it is the walk's reaction,
    // such as an "M" line.
    for (const auto& f : failures)
      if (f.kind == kind && f.text == s && f.occurrence == n) throw WalkError{f.number, Widen(f.description)};
    trace.push_back(kind == '+' ? "+" + s : "C " + s);
  }
  std::wstring root_;
  // Keyed by the kind character followed by the shortened text. It lives as long as the Recorder,
  // so each search that plans failures needs a fresh one.
  std::map<std::string, int> seen_;
};

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& e : v) s += "  " + e + "\n";
  return s;
}

// --- results, order and captions ------------------------------------------

TEST(Walk, ResultsOrderSubfoldersLastToFirstThenOwnFiles) {
  TempTree t(TempFolder(), L"walk");
  // Names that end in a backslash make folders, the others files.
  t.Make({"A\\", "B\\", "A\\a.txt", "B\\b.txt", "s.txt"});
  Recorder r(t.Root());
  trawlbox::SearchFile(r, t.Root(), L"*.txt");
  EXPECT_EQ(r.Of('+'), (std::vector<std::string>{"T\\B\\b.txt", "T\\A\\a.txt", "T\\s.txt"}));
}

TEST(Walk, ExactTraceOfSmallTree) {
  TempTree t(TempFolder(), L"walk");
  t.Make({"A\\", "A\\A1\\", "B\\", "A\\a.txt", "f.txt", "skip.doc"});
  Recorder r(t.Root());
  trawlbox::SearchFile(r, t.Root(), L"*.txt");
  // Two equal captions in a row come from different levels: the first is set by B on its way back
  // to T, the second opens T's pass for A. A1 is a leaf and sets one caption, the one that returns
  // to A.
  const std::vector<std::string> expected = {
      "Y",                                   // top level
      "C Searching T", "C Searching T\\B",   // pass 1: own folder, then B
      "Y", "C Searching T",                  // B: no subfolders, back to T
      "C Searching T", "C Searching T\\A",   // pass 2
      "Y",                                   // A
      "C Searching T\\A", "C Searching T\\A\\A1",
      "Y", "C Searching T\\A",               // A1, back to A
      "+T\\A\\a.txt", "C Searching T",       // A's files, back to T
      "+T\\f.txt",                           // top's files; no return caption
  };
  EXPECT_EQ(r.trace, expected) << "got:\n" << Join(r.trace);
}

TEST(Walk, CaptionAndYieldCountsFollowTheLevels) {
  // m subfolders give 2m + 1 captions, a leaf one, the top level 2m; one yield per folder.
  struct Case { const char* name; std::vector<std::string> tree; size_t captions, yields; };
  // The row "mixed" adds up like this: the top level has two subfolders and gives 4, A has two and
  // gives 5, and the leaves X, Y and B give 1 each, 12 in total. Five folders, counting the start,
  // give five yields.
  const Case cases[] = {
      {"empty start", {}, 0, 1},
      {"one leaf", {"A\\"}, 2 + 1, 2},
      {"three leaves", {"A\\", "B\\", "C\\"}, 6 + 3, 4},
      {"chain of three", {"A\\", "A\\B\\", "A\\B\\C\\"}, 2 + 3 + 3 + 1, 4},
      {"mixed", {"A\\", "A\\X\\", "A\\Y\\", "B\\"}, 4 + (4 + 1) + 1 + 1 + 1, 5},
  };
  for (const auto& c : cases) {
    TempTree t(TempFolder(), L"walk");
    t.Make(c.tree);
    Recorder r(t.Root());
    trawlbox::SearchFile(r, t.Root(), L"*.*");
    EXPECT_EQ(r.Count('C'), c.captions) << c.name << "\n" << Join(r.trace);
    EXPECT_EQ(r.Count('Y'), c.yields) << c.name;
  }
}

// Captions go with entering and leaving subfolders, so a flat folder at the top yields once and
// sets none, even though it is searched.
TEST(Walk, StartFolderWithoutSubfoldersOrMatchesTouchesNothing) {
  TempTree t(TempFolder(), L"walk");
  t.Make({"a.doc", "b.rtf"});
  Recorder r(t.Root());
  trawlbox::SearchFile(r, t.Root(), L"*.txt");
  EXPECT_EQ(r.trace, std::vector<std::string>{"Y"});
}

TEST(Walk, EachFolderIsReadOnce) {
  TempTree t(TempFolder(), L"walk");
  t.Make({"A\\", "A\\X\\", "A\\Y\\", "B\\", "B\\Z\\", "B\\Z\\W\\", "A\\X\\x.txt"});
  Recorder r(t.Root());
  trawlbox::WalkStats stats;
  trawlbox::SearchFile(r, t.Root(), L"*.txt", &stats);
  // The start folder plus A, X, Y, B, Z and W make seven. A second read of a folder, say one for
  // subfolders and one for files, would show here or in the yields.
  EXPECT_EQ(stats.foldersRead, 7);
  EXPECT_EQ(r.Count('Y'), 7u);
  EXPECT_EQ(r.Of('+'), std::vector<std::string>{"T\\A\\X\\x.txt"});
}

// --- patterns and attributes -----------------------------------------------

TEST(Pattern, MatchesByOwnRule) {
  struct Case { const char* pattern; const char* name; bool match; };
  // Some rows differ from what a plain system search may give: "*.htm" must not find "x.html",
  // which Windows can match through the short 8.3 name. "*.*" also takes a name without a dot.
  // "*a" against "banana" needs the star to try again after the first "a", since the match must
  // reach the end of the name.
  const Case cases[] = {
      {"*.txt", "a.txt", true},        {"*.txt", "A.TXT", true},
      {"*.TXT", "a.txt", true},        {"*.htm", "x.html", false},
      {"*.htm", "x.htm", true},        {"?.txt", "ab.txt", false},
      {"?.txt", "a.txt", true},        {"work.txt", "Work.Txt", true},
      {"work.txt", "work.txt.bak", false}, {"*.rtf;*.doc", "a.doc", true},
      {"*.rtf;*.doc", "a.rtf", true},  {"*.rtf;*.doc", "a.txt", false},
      {" *.rtf ; *.doc ", "a.doc", true}, {"*.*", "README", true},
      {"*.*", "a.b.c", true},          {"*", "anything", true},
      {"", "a.txt", false},            {";;", "a.txt", false},
      {"a*b*c", "aXbYc", true},        {"a*b*c", "aXbY", false},
      {"*a", "banana", true},          {"*.t?t", "x.tat", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(trawlbox::Pattern(Widen(c.pattern)).Matches(Widen(c.name)), c.match)
        << "pattern \"" << c.pattern << "\" name \"" << c.name << "\"";
}

TEST(Walk, PatternsOnRealFiles) {
  TempTree t(TempFolder(), L"walk");
  t.Make({"a.rtf", "b.doc", "C.DOC", "c.txt", "Work.TXT", "x.html", "x.htm", "noext"});
  struct Case { const char* pattern; std::vector<std::string> found; };
  // A file that fits several alternatives is listed once, as a.rtf in the second row. "X.HTM?"
  // finds x.html but not x.htm, because the question mark must stand for one character. The "*.*"
  // row also fixes the order: noext comes before Work.TXT, since case does not count.
  const Case cases[] = {
      {"*.rtf;*.doc", {"a.rtf", "b.doc", "C.DOC"}},
      {"*.rtf;*.RTF;a.*", {"a.rtf"}},
      {"work.txt", {"Work.TXT"}},
      {"*.htm", {"x.htm"}},
      {"X.HTM?", {"x.html"}},
      {"*.*", {"a.rtf", "b.doc", "C.DOC", "c.txt", "noext", "Work.TXT", "x.htm", "x.html"}},
      {"nothing.here", {}},
  };
  for (const auto& c : cases) {
    Recorder r(t.Root());
    trawlbox::SearchFile(r, t.Root(), Widen(c.pattern));
    std::vector<std::string> expected;
    for (const auto& f : c.found) expected.push_back("T\\" + f);
    EXPECT_EQ(r.Of('+'), expected) << "pattern " << c.pattern;
  }
}

TEST(Walk, ListsSortedByNameWithoutRegardToCase) {
  TempTree t(TempFolder(), L"walk");
  t.Make({"b\\", "A\\", "C\\", "b\\x.txt", "A\\x.txt", "C\\x.txt", "e.txt", "D.txt", "f.TXT"});
  Recorder r(t.Root());
  trawlbox::SearchFile(r, t.Root(), L"*.txt");
  // By character code "b" would sort after "C". Without regard to case the folders are A, b, C and
  // are visited from the last to the first, while the files D, e, f are added from the first to
  // the last.
  EXPECT_EQ(r.Of('+'), (std::vector<std::string>{"T\\C\\x.txt", "T\\b\\x.txt", "T\\A\\x.txt",
                                                "T\\D.txt", "T\\e.txt", "T\\f.TXT"}));
}

TEST(Walk, HiddenAndSystemEntriesAreLeftOut) {
  TempTree t(TempFolder(), L"walk");
  // The folders are made with a file inside them first and get their attributes afterwards. Their
  // in.txt files carry no special attribute, so they stay out of the result only if the folders
  // themselves are not entered.
  t.Make({"n.txt", "HidDir\\", "SysDir\\", "HidDir\\in.txt", "SysDir\\in.txt"});
  t.File("h.txt", FILE_ATTRIBUTE_HIDDEN);
  t.File("s.txt", FILE_ATTRIBUTE_SYSTEM);
  t.File("r.txt", FILE_ATTRIBUTE_READONLY);
  t.File("a.txt", FILE_ATTRIBUTE_ARCHIVE);
  SetFileAttributesW(t.Path("HidDir").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
  SetFileAttributesW(t.Path("SysDir").c_str(), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY);
  // The attributes are read back because the file system below may drop them. Without this check
  // the test would fail for a reason that has nothing to do with the walk.
  for (const char* name : {"h.txt", "s.txt", "HidDir", "SysDir"}) {
    DWORD a = GetFileAttributesW(t.Path(name).c_str());
    if (!(a & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
      GTEST_SKIP() << "this file system does not keep the hidden/system attribute of " << name;
  }
  Recorder r(t.Root());
  trawlbox::SearchFile(r, t.Root(), L"*.txt");
  EXPECT_EQ(r.Of('+'), (std::vector<std::string>{"T\\a.txt", "T\\n.txt", "T\\r.txt"}));
  EXPECT_EQ(r.Count('Y'), 1u) << "hidden and system folders are not entered";
}

// --- errors ------------------------------------------------------------------

TEST(Walk, ErrorsEndTheirLevelAsTabled) {
  // Tree: T{A{a.txt}, B{b1.txt, b2.txt}, s.txt}. Each row makes one call fail.
  const std::vector<std::string> base = {
      "Y", "C Searching T", "C Searching T\\B", "Y", "+T\\B\\b1.txt", "+T\\B\\b2.txt",
      "C Searching T", "C Searching T", "C Searching T\\A", "Y", "+T\\A\\a.txt",
      "C Searching T", "+T\\s.txt"};
  // Error 7 is shown with this text in place of its own description and ends the whole search. The
  // other numbers used here show their description and end just the level they belong to.
  const std::string full = "M You've filled the list box. Abandoning search...";
  struct Case { const char* name; Failure failure; std::vector<std::string> trace; };
  // Each row holds the complete trace, so it also proves what must not happen after the failure.
  // When b1.txt fails with error 13, B skips b2.txt and its return caption, and the next "C
  // Searching T" is already the top level's pass for A.
  const std::vector<Case> cases = {
      {"no failure", {'+', "none", 1, 0, ""}, base},
      {"list full at first entry", {'+', "T\\B\\b1.txt", 1, 7, "Out of memory"},
       {"Y", "C Searching T", "C Searching T\\B", "Y", full}},
      {"list full in a nested level ends every level", {'+', "T\\B\\b2.txt", 1, 7, "Out of memory"},
       {"Y", "C Searching T", "C Searching T\\B", "Y", "+T\\B\\b1.txt", full}},
      {"list full at the top level's files", {'+', "T\\s.txt", 1, 7, "Out of memory"},
       {"Y", "C Searching T", "C Searching T\\B", "Y", "+T\\B\\b1.txt", "+T\\B\\b2.txt",
        "C Searching T", "C Searching T", "C Searching T\\A", "Y", "+T\\A\\a.txt",
        "C Searching T", full}},
      {"other error in a nested level: rest of it skipped, search goes on above",
       {'+', "T\\B\\b1.txt", 1, 13, "Type mismatch"},
       {"Y", "C Searching T", "C Searching T\\B", "Y", "M Type mismatch",
        "C Searching T", "C Searching T\\A", "Y", "+T\\A\\a.txt", "C Searching T", "+T\\s.txt"}},
      {"other error in the last nested level: own files still listed under own folder",
       {'+', "T\\A\\a.txt", 1, 13, "Type mismatch"},
       {"Y", "C Searching T", "C Searching T\\B", "Y", "+T\\B\\b1.txt", "+T\\B\\b2.txt",
        "C Searching T", "C Searching T", "C Searching T\\A", "Y", "M Type mismatch",
        "+T\\s.txt"}},
      {"caption of the entered folder fails: belongs to the level that owns the entry",
       {'C', "Searching T\\B", 1, 5, "Invalid procedure call or argument"},
       {"Y", "C Searching T", "M Invalid procedure call or argument"}},
      {"return caption of a nested level fails",
       {'C', "Searching T", 2, 5, "Invalid procedure call or argument"},
       {"Y", "C Searching T", "C Searching T\\B", "Y", "+T\\B\\b1.txt", "+T\\B\\b2.txt",
        "M Invalid procedure call or argument", "C Searching T", "C Searching T\\A", "Y",
        "+T\\A\\a.txt", "C Searching T", "+T\\s.txt"}},
  };
  TempTree t(TempFolder(), L"walk");
  t.Make({"A\\", "B\\", "A\\a.txt", "B\\b1.txt", "B\\b2.txt", "s.txt"});
  // One tree serves all rows, as the walk only reads it. The Recorder is new for each row, so the
  // occurrence counts start again.
  for (const auto& c : cases) {
    Recorder r(t.Root());
    r.failures.push_back(c.failure);
    trawlbox::SearchFile(r, t.Root(), L"*.txt");
    EXPECT_EQ(r.trace, c.trace) << c.name << "\ngot:\n" << Join(r.trace);
  }
}

TEST(Walk, UnreachableStartThrowsBeforeAnything) {
  TempTree t(TempFolder(), L"walk");
  t.Make({"file.txt"});
  struct Case { const char* name; std::wstring start; long number; };
  // Text that names no reachable folder gives 76, also when it is empty or blank. Text that cannot
  // be a folder name gives 52: a wildcard, or 300 characters on top of the root, which is past the
  // platform's 260.
  const Case cases[] = {
      {"missing folder", t.Path("missing"), 76},
      {"missing parent", t.Path("missing\\deeper"), 76},
      {"a file", t.Path("file.txt"), 76},
      {"empty text", L"", 76},
      {"blanks only", L"   ", 76},
      {"wildcard in name", t.Path("a*b"), 52},
      {"longer than the path limit", t.Root() + L"\\" + std::wstring(300, L'x'), 52},
  };
  for (const auto& c : cases) {
    Recorder r(t.Root());
    try {
      trawlbox::SearchFile(r, c.start, L"*.*");
      ADD_FAILURE() << c.name << ": no error";
    } catch (const WalkError& e) {
      EXPECT_EQ(e.number, c.number) << c.name << ": " << Narrow(e.description);
      EXPECT_FALSE(e.description.empty()) << c.name;
    }
    // The error must come before the first yield or caption, so the host has seen nothing when the
    // caller gets it.
    EXPECT_TRUE(r.trace.empty()) << c.name << "\n" << Join(r.trace);
  }
}

TEST(Walk, StartTextWithTrailingBackslashOrBlankIsTheSameFolder) {
  TempTree t(TempFolder(), L"walk");
  t.Make({"s.txt"});
  // The added backslash or blank must also leave no mark on the results: the path is "T\\s.txt"
  // for all three, without a doubled backslash.
  for (const std::wstring& start : {t.Root(), t.Root() + L"\\", t.Root() + L" "}) {
    Recorder r(t.Root());
    trawlbox::SearchFile(r, start, L"*.txt");
    EXPECT_EQ(r.Of('+'), std::vector<std::string>{"T\\s.txt"}) << Narrow(start);
  }
}

// --- 16-bit counts -----------------------------------------------------------

TEST(Counts, SixteenBitRangeOrOverflow) {
  struct Case { long long value; bool overflows; };
  // Both ends of the signed 16-bit range are tried with the value just outside: 32767 and -32768
  // pass, 32768 and -32769 throw.
  const Case cases[] = {{0, false}, {32767, false}, {-32768, false}, {32768, true},
                        {-32769, true}, {40000, true}};
  for (const auto& c : cases) {
    try {
      EXPECT_EQ(trawlbox::CheckedInt16(c.value), c.value) << c.value;
      // Reached when CheckedInt16 returned normally, so a row that should overflow fails here. The
      // handler below checks the opposite case.
      EXPECT_FALSE(c.overflows) << c.value << " should overflow";
    } catch (const WalkError& e) {
      EXPECT_TRUE(c.overflows) << c.value;
      EXPECT_EQ(e.number, 6);
      EXPECT_EQ(e.description, L"Overflow");
    }
  }
}

// --- listing ahead on worker threads ------------------------------------------

// The lister settings every trace is compared under: off, then workers with
// windows from one folder (one byte) to the default.
struct AheadSetting {
  const char* name;
  trawlbox::WalkOptions options;
};
std::vector<AheadSetting> AheadSettings() {
  auto with = [](int listers, size_t folders, size_t bytes) {
    trawlbox::WalkOptions o;
    o.listers = listers;
    o.windowFolders = folders;
    o.windowBytes = bytes;
    return o;
  };
  return {{"off", with(0, 64, 16u << 20)},
          {"1 worker, window 1", with(1, 1, 16u << 20)},
          {"2 workers, window 4", with(2, 4, 16u << 20)},
          {"3 workers, window of one byte", with(3, 64, 1)},
          {"3 workers, default window", with(3, 64, 16u << 20)},
          {"6 workers, window 8", with(6, 8, 16u << 20)}};
}

std::vector<std::string> TraceWith(const std::wstring& root, const std::wstring& start, const std::wstring& pattern,
                                   const std::vector<Failure>& failures, const trawlbox::WalkOptions& options,
                                   trawlbox::WalkStats* stats = nullptr) {
  // A new Recorder for each run sets the occurrence counts back to zero, so a planned failure
  // strikes the same call under each setting.
  Recorder r(root);
  r.failures = failures;
  trawlbox::SearchFile(r, start, pattern, stats, options);
  return r.trace;
}

// Runs one search under every setting; the whole trace must be the same.
void ExpectSameTraceAhead(const std::string& name, const std::wstring& root, const std::wstring& pattern,
                          const std::vector<Failure>& failures = {}) {
  // The trace with listers off is the reference, so callers give no expected trace. A wrong result
  // that is the same under all settings passes here and must be caught by the Walk tests.
  const auto settings = AheadSettings();
  trawlbox::WalkStats offStats;
  const auto off = TraceWith(root, root, pattern, failures, settings[0].options, &offStats);
  EXPECT_EQ(offStats.listers, 0) << name;
  for (size_t i = 1; i < settings.size(); ++i) {
    trawlbox::WalkStats stats;
    const auto on = TraceWith(root, root, pattern, failures, settings[i].options, &stats);
    EXPECT_EQ(on, off) << name << ", " << settings[i].name << "\ngot:\n" << Join(on) << "lister off:\n" << Join(off);
    EXPECT_EQ(stats.listers, settings[i].options.listers) << name;
    // Workers may list folders that the walk then passes by because a level ended early. The count
    // must still equal the one without workers, so it has to follow the folders the walk takes and
    // not the ones read ahead.
    EXPECT_EQ(stats.foldersRead, offStats.foldersRead) << name << ", " << settings[i].name;
  }
}

// Every tree, pattern and planned failure of the trace tests above.
TEST(WalkAhead, EveryTraceTheSameWithListersOnAndOff) {
  struct Case {
    const char* name;
    std::vector<std::string> tree;
    const wchar_t* pattern;
    std::vector<Failure> failures;
  };
  const std::vector<std::string> errorsTree = {"A\\", "B\\", "A\\a.txt", "B\\b1.txt", "B\\b2.txt", "s.txt"};
  // A chain of 30 folders that all share one name, each holding a match.
  std::vector<std::string> chain;
  std::string level;
  for (int i = 0; i < 30; ++i) {
    level += "a\\";
    chain.push_back(level);
    chain.push_back(level + "f.txt");
  }
  chain.push_back("f.txt");
  const std::string deep20 = "T\\" + std::string(level.begin(), level.begin() + 40);  // T\a\... 20 levels
  const std::vector<Case> cases = {
      {"order", {"A\\", "B\\", "A\\a.txt", "B\\b.txt", "s.txt"}, L"*.txt", {}},
      {"same-name chain", chain, L"*.txt", {}},
      {"same-name chain, error deep inside", chain, L"*.txt", {{'+', deep20 + "f.txt", 1, 13, "Type mismatch"}}},
      {"same-name chain, caption fails deep inside", chain, L"*.txt",
       {{'C', "Searching " + deep20.substr(0, deep20.size() - 1), 1, 5, "Invalid procedure call or argument"}}},
      {"same-name chain, list full deep inside", chain, L"*.txt", {{'+', deep20 + "f.txt", 1, 7, "Out of memory"}}},
      {"small tree", {"A\\", "A\\A1\\", "B\\", "A\\a.txt", "f.txt", "skip.doc"}, L"*.txt", {}},
      {"empty start", {}, L"*.*", {}},
      {"chain of three", {"A\\", "A\\B\\", "A\\B\\C\\"}, L"*.*", {}},
      {"mixed", {"A\\", "A\\X\\", "A\\Y\\", "B\\"}, L"*.*", {}},
      {"no matches", {"a.doc", "b.rtf"}, L"*.txt", {}},
      {"read once", {"A\\", "A\\X\\", "A\\Y\\", "B\\", "B\\Z\\", "B\\Z\\W\\", "A\\X\\x.txt"}, L"*.txt", {}},
      {"patterns", {"a.rtf", "b.doc", "C.DOC", "c.txt", "Work.TXT", "x.html", "D\\", "D\\x.htm", "noext"},
       L"*.rtf;*.doc;x.htm?", {}},
      {"sorted", {"b\\", "A\\", "C\\", "b\\x.txt", "A\\x.txt", "C\\x.txt", "e.txt", "D.txt", "f.TXT"}, L"*.txt", {}},
      {"list full at first entry", errorsTree, L"*.txt", {{'+', "T\\B\\b1.txt", 1, 7, "Out of memory"}}},
      {"list full nested", errorsTree, L"*.txt", {{'+', "T\\B\\b2.txt", 1, 7, "Out of memory"}}},
      {"list full at the top", errorsTree, L"*.txt", {{'+', "T\\s.txt", 1, 7, "Out of memory"}}},
      {"other error nested", errorsTree, L"*.txt", {{'+', "T\\B\\b1.txt", 1, 13, "Type mismatch"}}},
      {"other error in the last level", errorsTree, L"*.txt", {{'+', "T\\A\\a.txt", 1, 13, "Type mismatch"}}},
      {"caption of the entered folder fails", errorsTree, L"*.txt",
       {{'C', "Searching T\\B", 1, 5, "Invalid procedure call or argument"}}},
      {"return caption fails", errorsTree, L"*.txt", {{'C', "Searching T", 2, 5, "Invalid procedure call"}}},
  };
  for (const auto& c : cases) {
    TempTree t(TempFolder(), L"walk");
    t.Make(c.tree);
    ExpectSameTraceAhead(c.name, t.Root(), c.pattern, c.failures);
  }
}

TEST(WalkAhead, WiderTreeWithErrorsDeepInsideTheSame) {
  // Three levels of eight folders, each with files; failures at several depths
  // make the walk pass by planned folders, which the workers have read.
  TempTree t(TempFolder(), L"walk");
  std::vector<std::string> tree;
  // This makes 8 folders d, 64 folders e and 24 folders h (under e0, e3 and e6), 97 with the
  // start. That is more than the 64 folders of the default window, so the window has to move on
  // during the walk.
  for (int a = 0; a < 8; ++a) {
    std::string da = "d" + std::to_string(a) + "\\";
    tree.push_back(da);
    tree.push_back(da + "f" + std::to_string(a) + ".txt");
    for (int b = 0; b < 8; ++b) {
      std::string db = da + "e" + std::to_string(b) + "\\";
      tree.push_back(db);
      tree.push_back(db + "g.txt");
      // The comma joins both insertions into one statement, so the condition covers the folder h
      // and its file alike.
      if (b % 3 == 0) tree.push_back(db + "h\\"), tree.push_back(db + "h\\i.txt");
    }
  }
  tree.push_back("top.txt");
  t.Make(tree);
  ExpectSameTraceAhead("no failure", t.Root(), L"*.txt");
  // The error in i.txt ends just the level of h. The next search fails in d5 while it enters e6,
  // so e5 to e0 are passed by. The last one fills the list in d3\\e0, so d2, d1 and d0 are not
  // entered at all.
  ExpectSameTraceAhead("error in a leaf", t.Root(), L"*.txt", {{'+', "T\\d6\\e3\\h\\i.txt", 1, 13, "Type mismatch"}});
  ExpectSameTraceAhead("error entering", t.Root(), L"*.txt", {{'C', "Searching T\\d5\\e6", 1, 5, "Invalid"}});
  ExpectSameTraceAhead("list full midway", t.Root(), L"*.txt", {{'+', "T\\d3\\e0\\g.txt", 1, 7, "Out of memory"}});
}

// Folders that repeat the names of the folders above them (a\a\a\..., as
// src\src or backups of backups) are read ahead like any other: while the
// walk stands at its first yield, the workers read down the chain.
TEST(WalkAhead, WorkersReadBelowFoldersThatRepeatAnAncestorsNames) {
  TempTree t(TempFolder(), L"walk");
  std::vector<std::string> chain;
  std::string level;
  for (int i = 0; i < 12; ++i) {
    level += "a\\";
    chain.push_back(level);
    chain.push_back(level + "f.txt");
  }
  chain.push_back("f.txt");
  t.Make(chain);
  const std::wstring deep = t.Root() + L"\\a\\a\\a\\a\\a\\a";  // six levels down
  const DWORD caller = GetCurrentThreadId();
  std::mutex mutex;
  std::condition_variable seen;
  bool workerReadDeep = false;
  trawlbox::BeforeEntering hook([&](const std::wstring& path) {
    if (GetCurrentThreadId() == caller || path != deep) return;
    std::lock_guard<std::mutex> lock(mutex);
    workerReadDeep = true;
    seen.notify_all();
  });
  trawlbox::UseBeforeEntering useHook(hook);
  Recorder r(t.Root());
  bool first = true;
  r.onYield = [&] {
    if (!first) return;
    first = false;
    // Holds the walk at its first yield until a worker has read six levels
    // down (or, where none does, long enough to be sure of it).
    std::unique_lock<std::mutex> lock(mutex);
    seen.wait_for(lock, std::chrono::seconds(10), [&] { return workerReadDeep; });
  };
  trawlbox::WalkOptions options;
  options.listers = 2;
  trawlbox::WalkStats stats;
  trawlbox::SearchFile(r, t.Root(), L"*.txt", &stats, options);
  EXPECT_TRUE(workerReadDeep) << "no worker read below the repeated names";
  EXPECT_GE(stats.foldersPrepared, 6);
  EXPECT_EQ(r.Count('+'), 13u) << Join(r.trace);
}

// Reads far slower than a warm one (a cold disk; here every read waits 20 ms
// before it opens its folder) add workers up to the bound, and the walk is
// the same as without them.
TEST(WalkAhead, SlowReadsAddWorkersUpToTheBound) {
  TempTree t(TempFolder(), L"walk");
  std::vector<std::string> tree = {"top.txt"};
  for (int a = 0; a < 6; ++a) {
    const std::string da = "d" + std::to_string(a) + "\\";
    tree.push_back(da);
    for (int b = 0; b < 8; ++b) tree.push_back(da + "e" + std::to_string(b) + "\\"), tree.push_back(da + "e" + std::to_string(b) + "\\g.txt");
  }
  t.Make(tree);
  trawlbox::WalkOptions off;
  off.listers = 0;
  const auto expected = TraceWith(t.Root(), t.Root(), L"*.txt", {}, off);
  struct Row { int listers, most, leastAdded, mostAdded; };
  for (const Row& row : {Row{1, 3, 1, 2}, Row{2, 8, 1, 6}, Row{1, 1, 0, 0}, Row{2, 0, 0, 0}}) {
    trawlbox::BeforeEntering slowDisk([](const std::wstring&) { Sleep(20); });
    trawlbox::UseBeforeEntering useSlowDisk(slowDisk);
    trawlbox::WalkOptions options;
    options.listers = row.listers;
    options.maxListers = row.most;
    trawlbox::WalkStats stats;
    const auto trace = TraceWith(t.Root(), t.Root(), L"*.txt", {}, options, &stats);
    const std::string name = std::to_string(row.listers) + " up to " + std::to_string(row.most);
    EXPECT_EQ(trace, expected) << name;
    EXPECT_EQ(stats.listers, row.listers) << name;
    EXPECT_GE(stats.listersAdded, row.leastAdded) << name;
    EXPECT_LE(stats.listersAdded, row.mostAdded) << name;
    EXPECT_EQ(stats.foldersRead, 55) << name;
  }
}

// Threads of this process, to see the workers come and go.
size_t ThreadCount() {
  // A thread snapshot covers the whole system whatever process number is passed, so the loop below
  // has to filter by owner.
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snap == INVALID_HANDLE_VALUE) return 0;
  THREADENTRY32 e;
  // Thread32First fails unless the size is set beforehand.
  e.dwSize = sizeof e;
  size_t n = 0;
  for (BOOL ok = Thread32First(snap, &e); ok; ok = Thread32Next(snap, &e))
    if (e.th32OwnerProcessID == GetCurrentProcessId()) ++n;
  CloseHandle(snap);
  return n;
}

TEST(WalkAhead, WorkersAreJoinedOnEveryWayOut) {
  TempTree t(TempFolder(), L"walk");
  t.Make({"A\\", "B\\", "A\\a.txt", "B\\b1.txt", "B\\b2.txt", "s.txt", "B\\C\\", "B\\C\\c.txt"});
  struct Case { const char* name; std::vector<Failure> failures; };
  const Case cases[] = {
      {"to the end", {}},
      {"list full", {{'+', "T\\B\\b1.txt", 1, 7, "Out of memory"}}},
      {"other error", {{'+', "T\\B\\b2.txt", 1, 13, "Type mismatch"}}},
      {"caption fails", {{'C', "Searching T\\B", 1, 5, "Invalid procedure call or argument"}}},
  };
  // Taken before the first search, as the number to come back to. Zero would mean that the
  // snapshot failed, so the check below stops the test.
  const size_t before = ThreadCount();
  ASSERT_GT(before, 0u);
  for (const auto& c : cases) {
    trawlbox::WalkOptions o;
    o.listers = 3;
    Recorder r(t.Root());
    r.failures = c.failures;
    size_t during = 0;
    // Keeps the highest count seen at a yield. Yields happen inside SearchFile, so this is a look
    // at the process while the search runs.
    r.onYield = [&] { during = std::max(during, ThreadCount()); };
    trawlbox::SearchFile(r, t.Root(), L"*.txt", nullptr, o);
    EXPECT_EQ(during, before + 3) << c.name << ": the workers run while the walk does";
    // Counted right after SearchFile returns, so the workers must be joined before the return and
    // not merely told to stop.
    EXPECT_EQ(ThreadCount(), before) << c.name << ": workers left behind";
  }
  // A start folder that cannot be reached starts no worker at all.
  trawlbox::WalkOptions o;
  o.listers = 3;
  Recorder r(t.Root());
  EXPECT_THROW(trawlbox::SearchFile(r, t.Path("missing"), L"*.*", nullptr, o), WalkError);
  EXPECT_EQ(ThreadCount(), before);
}

TEST(WalkAhead, NoWorkersOnOneCpuTwoOrThreeElsewhere) {
  DWORD_PTR mine = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &mine, &system));
  auto cpus = [](DWORD_PTR mask) {
    int n = 0;
    // Clears the lowest set bit in each round, so the rounds equal the set bits: 6 becomes 4, then
    // 0, which gives 2.
    for (; mask; mask &= mask - 1) ++n;
    return n;
  };
  std::vector<std::pair<DWORD_PTR, int>> masks;  // affinity, expected workers
  // Adds the CPUs this process may use one by one. With four of them, seen goes through 1, 2, 3
  // and 4 CPUs and the rows are 0 workers for one, 2 for two and 3 for four; three CPUs are left
  // out. A machine with fewer CPUs gets fewer rows. The loop ends when bit is shifted out to zero.
  for (DWORD_PTR bit = 1, seen = 0; bit && masks.size() < 4; bit <<= 1) {
    if (!(mine & bit)) continue;
    seen |= bit;
    const int n = cpus(seen);
    if (n == 1 || n == 2 || n == 4) masks.push_back({seen, n == 1 ? 0 : n == 2 ? 2 : 3});
  }
  TempTree t(TempFolder(), L"walk");
  t.Make({"A\\", "A\\a.txt"});
  // A value inherited from the environment would override the number derived from the CPUs.
  SetEnvironmentVariableW(L"TRAWLBOX_LISTERS", nullptr);
  for (const auto& m : masks) {
    ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), m.first));
    EXPECT_EQ(trawlbox::DefaultListerWorkers(), m.second) << cpus(m.first) << " CPUs";
    Recorder r(t.Root());
    trawlbox::WalkStats stats;
    trawlbox::SearchFile(r, t.Root(), L"*.txt", &stats);
    EXPECT_EQ(stats.listers, m.second) << cpus(m.first) << " CPUs";
    EXPECT_EQ(r.Of('+'), std::vector<std::string>{"T\\A\\a.txt"});
  }
  // The affinity belongs to the whole process, so the tests that follow need the original mask
  // back.
  SetProcessAffinityMask(GetCurrentProcess(), mine);
  // The environment sets the number for a process; 0 turns them off.
  for (const auto& c : {std::make_pair(L"0", 0), std::make_pair(L"2", 2)}) {
    // No options are passed to the searches below, so the number of workers has to come from this
    // variable, and a change within the process must take effect at the next search.
    SetEnvironmentVariableW(L"TRAWLBOX_LISTERS", c.first);
    trawlbox::WalkStats stats;
    Recorder r(t.Root());
    trawlbox::SearchFile(r, t.Root(), L"*.txt", &stats);
    EXPECT_EQ(stats.listers, c.second);
  }
  SetEnvironmentVariableW(L"TRAWLBOX_LISTERS", nullptr);
}

TEST(WalkAhead, FilesAndFoldersDeletedDuringTheWalk) {
  // The host deletes during its yields, as Delete File does during a search:
  // a folder read ahead may still be listed, one not read yet is reported as
  // gone (which ends the level that enters it: here the top level); the walk
  // neither crashes nor hangs.
  std::vector<std::string> tree;
  for (int a = 0; a < 6; ++a) {
    std::string d = "d" + std::to_string(a) + "\\";
    tree.push_back(d);
    for (int b = 0; b < 4; ++b) tree.push_back(d + "e" + std::to_string(b) + "\\"), tree.push_back(d + "e" + std::to_string(b) + "\\x.txt");
  }
  tree.push_back("top.txt");
  for (const auto& setting : AheadSettings()) {
    // Made anew for each setting, because the run deletes most of it.
    TempTree t(TempFolder(), L"walk");
    t.Make(tree);
    Recorder r(t.Root());
    int yields = 0;
    r.onYield = [&] {
      // The first yield belongs to the start folder, the second to d5 and the third to d5\\e3. At
      // that moment d0 to d4 are deleted while d5 stays whole, so its four files must be found
      // under each setting.
      if (++yields != 3) return;
      for (int a = 0; a < 5; ++a) RemoveTree(t.Path("d" + std::to_string(a)));
    };
    trawlbox::SearchFile(r, t.Root(), L"*.txt", nullptr, setting.options);
    const auto added = r.Of('+');
    // Stops the test if there are fewer than four additions, since the iterator begin() + 4 below
    // would then be invalid.
    ASSERT_GE(added.size(), 4u) << setting.name;
    EXPECT_EQ(std::vector<std::string>(added.begin(), added.begin() + 4),
              (std::vector<std::string>{"T\\d5\\e3\\x.txt", "T\\d5\\e2\\x.txt", "T\\d5\\e1\\x.txt",
                                        "T\\d5\\e0\\x.txt"}))
        << setting.name;
    // Off, the top level ends entering d4; ahead, d4 and more may have been
    // read before they went, and then the top's own file comes last. A worker
    // that is reading a folder at the moment it is deleted is refused access
    // to it (the platform's delete-pending state), which is reported as such.
    const bool ahead = setting.options.listers != 0;
    auto expectedMessage = [&](const std::string& m) {
      return m == "Path not found" || (ahead && m == "Permission denied");
    };
    const std::string& last = r.trace.back();
    EXPECT_TRUE(last == "+T\\top.txt" || (last.rfind("M ", 0) == 0 && expectedMessage(last.substr(2))))
        << setting.name << "\n" << Join(r.trace);
    // Without workers nothing beyond d5 has been read when the folders go. Entering d4 fails, the
    // top level ends there, and top.txt is not listed.
    if (!ahead) {
      EXPECT_EQ(last, "M Path not found");
    }
    for (const auto& m : r.Of('M')) EXPECT_TRUE(expectedMessage(m)) << setting.name << ": " << m;
  }
}

// A folder replaced by another folder between its listing and its opening
// (renamed away, another moved into its name) is not the folder listed: it
// is seen empty, with the lister off and on; the seam sees every opening.
TEST(WalkAhead, FolderReplacedByAnotherFolderBeforeItIsOpenedIsSeenEmpty) {
  const std::vector<std::string> expected = {
      "Y", "C Searching T", "C Searching T\\C", "Y", "+T\\C\\c.txt", "C Searching T",
      "C Searching T", "C Searching T\\B", "Y", "C Searching T",  // B is seen empty
      "C Searching T", "C Searching T\\A", "Y", "+T\\A\\a.txt", "C Searching T", "+T\\s.txt"};
  for (const auto& setting : AheadSettings()) {
    TempTree t(TempFolder(), L"walk");
    t.Make({"A\\", "B\\", "C\\", "A\\a.txt", "B\\b.txt", "C\\c.txt", "s.txt"});
    TempTree other(TempFolder(), L"walk-other");
    other.Make({"o1.txt", "o2.txt", "sub\\", "sub\\o3.txt"});
    const std::wstring b = t.Path("B"), away = t.Root() + L"-B-away";
    std::mutex mutex;
    std::set<std::wstring> opened;
    bool replaced = false;
    Recorder r(t.Root());
    {
      trawlbox::BeforeEntering hook([&](const std::wstring& path) {
        std::lock_guard<std::mutex> lock(mutex);
        opened.insert(path);
        if (path != b || replaced) return;
        replaced = MoveFileW(b.c_str(), away.c_str()) && MoveFileW(other.Root().c_str(), b.c_str());
      });
      trawlbox::UseBeforeEntering useHook(hook);
      trawlbox::SearchFile(r, t.Root(), L"*.txt", nullptr, setting.options);
    }
    EXPECT_TRUE(replaced) << setting.name;
    EXPECT_EQ(opened, (std::set<std::wstring>{t.Path("A"), b, t.Path("C")})) << setting.name;
    EXPECT_EQ(r.trace, expected) << setting.name << "\ngot:\n" << Join(r.trace);
    // Put back, so that both trees go.
    MoveFileW(b.c_str(), other.Root().c_str());
    MoveFileW(away.c_str(), b.c_str());
  }
}

// A start folder that cannot be read ends the call before anything reaches
// the host, with the classic number and the platform's words for the cause;
// inside the walk the same causes show the short standard texts (above).
TEST(Walk, AStartFolderThatCannotBeReadIsTheCallersErrorInThePlatformsWords) {
  TempTree t(TempFolder(), L"walk");
  t.Make({"file.txt"});
  struct Row {
    const char* name;
    std::wstring start;
    // The number is 76 in all rows, while the text depends on the cause: a file as start gives the
    // words for ERROR_DIRECTORY, not those for a missing path. The expected words are fetched from
    // the system at run time, so the test does not depend on their language.
    DWORD cause;
  } rows[] = {
      {"missing folder", t.Path("missing"), ERROR_PATH_NOT_FOUND},
      {"missing parent", t.Path("missing\\below"), ERROR_PATH_NOT_FOUND},
      {"a file", t.Path("file.txt"), ERROR_DIRECTORY},
      {"no text", L"  ", ERROR_PATH_NOT_FOUND},
  };
  for (const Row& row : rows) {
    Recorder r(t.Root());
    try {
      trawlbox::SearchFile(r, row.start, L"*.*");
      ADD_FAILURE() << row.name << ": no error";
    } catch (const WalkError& e) {
      EXPECT_EQ(76, e.number) << row.name;
      EXPECT_EQ(Narrow(automation::SystemText(row.cause)), Narrow(e.description)) << row.name;
      EXPECT_FALSE(e.description.empty()) << row.name;
    }
    EXPECT_TRUE(r.trace.empty()) << row.name << "\n" << Join(r.trace);
  }
}

// --- prepared by walk_env.sh: drive letters, links, locked folders ----------

TEST(WalkEnv, DriveOnlyStartTextsSearchTheRoot) {
  const std::wstring drive = EnvText(L"WALK_DRIVE");  // "X:", mapped to an empty folder
  if (drive.empty()) GTEST_SKIP() << "WALK_DRIVE not set (run through walk_env.sh)";
  const std::wstring root = drive + L"\\";
  // Fails if Data is already there, so the drive must be empty at the start. The last lines of the
  // test empty it again.
  ASSERT_TRUE(CreateDirectoryW((root + L"Data").c_str(), nullptr));
  CloseHandle(CreateFileW((root + L"a.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  CloseHandle(CreateFileW((root + L"Data\\b.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
  const std::string d = Narrow(drive.substr(0, 1));
  wchar_t lower = towlower(drive[0]);
  // On Windows "X:" by itself means the current folder of that drive; here it must mean the root.
  // The expected paths use the letter as WALK_DRIVE gives it, also when the start text has it in
  // lower case.
  for (const std::wstring& start : {drive, std::wstring(1, lower) + L": ", root, std::wstring(1, lower) + L":"}) {
    Recorder r;
    trawlbox::SearchFile(r, start, L"*.txt");
    EXPECT_EQ(r.Of('+'), (std::vector<std::string>{d + ":\\Data\\b.txt", d + ":\\a.txt"}))
        << "start \"" << Narrow(start) << "\"";
    // The root keeps its backslash in the caption, and Data is joined to it without a second one.
    EXPECT_EQ(r.Of('C'), (std::vector<std::string>{"Searching " + d + ":\\", "Searching " + d + ":\\Data",
                                                  "Searching " + d + ":\\"}))
        << "start \"" << Narrow(start) << "\"";
  }
  RemoveTree(root + L"Data");
  DeleteFileW((root + L"a.txt").c_str());
}

TEST(WalkEnv, NamesEndingInDotOrBlankAreEnteredAndListedExactly) {
  // exact{both{inside.txt}, both.{dotonly.txt}, dots..{in2.txt}, "sp "{s.txt}, star\uF02Ax{st.txt},
  //       trail.{deeper.{d.txt}, t.txt}, notes, "notes ", report, report., x.txt}
  const std::wstring exact = EnvText(L"WALK_EXACT");
  if (exact.empty()) GTEST_SKIP() << "WALK_EXACT not set (run through walk_env.sh)";
  Recorder r(exact);
  trawlbox::WalkStats stats;
  trawlbox::SearchFile(r, exact, L"*.*", &stats);
  // Ordinary Windows path handling drops dots and blanks at the end of a name, so "both." would
  // open "both" and show inside.txt twice. The pairs both and both., notes and "notes ", report
  // and report. must each appear with their own content or name. The bytes EF 80 AA are U+F02A in
  // UTF-8.
  const std::vector<std::string> expected = {
      "Y",
      "C Searching T", "C Searching T\\trail.", "Y",
      "C Searching T\\trail.", "C Searching T\\trail.\\deeper.", "Y",
      "+T\\trail.\\deeper.\\d.txt", "C Searching T\\trail.",
      "+T\\trail.\\t.txt", "C Searching T",
      "C Searching T", "C Searching T\\star\xef\x80\xaa" "x", "Y", "+T\\star\xef\x80\xaa" "x\\st.txt",
      "C Searching T",
      "C Searching T", "C Searching T\\sp ", "Y", "+T\\sp \\s.txt", "C Searching T",
      "C Searching T", "C Searching T\\dots..", "Y", "+T\\dots..\\in2.txt", "C Searching T",
      "C Searching T", "C Searching T\\both.", "Y", "+T\\both.\\dotonly.txt", "C Searching T",
      "C Searching T", "C Searching T\\both", "Y", "+T\\both\\inside.txt", "C Searching T",
      "+T\\notes", "+T\\notes ", "+T\\report", "+T\\report.", "+T\\x.txt",
  };
  EXPECT_EQ(r.trace, expected) << "got:\n" << Join(r.trace);
  // The start folder, trail., deeper., the star folder, "sp ", dots.., both. and both.
  EXPECT_EQ(stats.foldersRead, 8);
}

TEST(WalkEnv, LinkToAnAncestorIsNotFollowed) {
  const std::wstring loop = EnvText(L"WALK_LINK_LOOP");  // loop{a{b{f.txt, up -> loop}}, g.txt}
  if (loop.empty()) GTEST_SKIP() << "WALK_LINK_LOOP not set (run through walk_env.sh)";
  Recorder r(loop);
  trawlbox::SearchFile(r, loop, L"*.txt");
  EXPECT_EQ(r.Of('+'), (std::vector<std::string>{"T\\a\\b\\f.txt", "T\\g.txt"})) << Join(r.trace);
  // One yield each for loop, a and b. Entering the link would add a fourth.
  EXPECT_EQ(r.Count('Y'), 3u);
}

TEST(WalkEnv, UnmarkedFolderLoopIsCutByIdentity) {
  const std::wstring loop = EnvText(L"WALK_BIND_LOOP");  // loop{s{m = loop bound again}, r.txt}
  if (loop.empty()) GTEST_SKIP() << "WALK_BIND_LOOP not set (bind mounts unavailable here)";
  Recorder r(loop);
  trawlbox::SearchFile(r, loop, L"*.txt");
  // The bind mount looks like an ordinary folder, so no link attribute gives it away. Going into m
  // would list r.txt again under s\\m.
  EXPECT_EQ(r.Of('+'), std::vector<std::string>{"T\\r.txt"}) << Join(r.trace);
  // The loop is cut without a word to the user and does not count as an error.
  EXPECT_EQ(r.Count('M'), 0u);
}

TEST(WalkEnv, LoopsInASameNameChainAreCutAtTheirOwnDepths) {
  // bdeep{f.txt, a{f.txt, a{f.txt, a{f.txt, up -> bdeep, a{f.txt, a = bdeep\a\a bound again}}}},
  //       b{a{h.txt, a = bdeep\b bound again}}}: every level of the a chain holds the same names,
  // so only the identity tells that the bound folder is the one three levels above it.
  const std::wstring loop = EnvText(L"WALK_BIND_DEEP");
  if (loop.empty()) GTEST_SKIP() << "WALK_BIND_DEEP not set (bind mounts unavailable here)";
  const std::vector<std::string> expected = {"T\\b\\a\\h.txt", "T\\a\\a\\a\\a\\f.txt", "T\\a\\a\\a\\f.txt",
                                             "T\\a\\a\\f.txt",  "T\\a\\f.txt",         "T\\f.txt"};
  for (const auto& setting : AheadSettings()) {
    Recorder r(loop);
    trawlbox::WalkStats stats;
    trawlbox::SearchFile(r, loop, L"*.txt", &stats, setting.options);
    EXPECT_EQ(r.Of('+'), expected) << setting.name << "\n" << Join(r.trace);
    EXPECT_EQ(r.Count('M'), 0u) << setting.name;
    // bdeep, its a chain of four with the bound fifth, b, b\a and the bound b\a\a.
    EXPECT_EQ(stats.foldersRead, 9) << setting.name;
  }
  ExpectSameTraceAhead("bind loops in a same-name chain", loop, L"*.*");
}

TEST(WalkEnv, SubfolderThatCannotBeEntered) {
  // locked{M{m.txt}, Z{A{a.txt}, B (unreadable), C{c.txt}}, s.txt}
  const std::wstring locked = EnvText(L"WALK_LOCKED");
  if (locked.empty()) GTEST_SKIP() << "WALK_LOCKED not set (no way to make a folder unreadable here)";
  Recorder r(locked);
  trawlbox::SearchFile(r, locked, L"*.txt");
  // There is no caption for Z\\B: the folder is refused before its caption is set, and the error
  // belongs to Z, which tried to enter it.
  EXPECT_EQ(r.trace,
            (std::vector<std::string>{
                "Y", "C Searching T", "C Searching T\\Z",          // top pass 1: Z
                "Y", "C Searching T\\Z", "C Searching T\\Z\\C",     // Z pass 1: C
                "Y", "+T\\Z\\C\\c.txt", "C Searching T\\Z",
                "C Searching T\\Z",                                // Z pass 2: B cannot be entered
                "M Permission denied",                             // Z ends: A, its files, its return skipped
                "C Searching T", "C Searching T\\M",               // top pass 2: M
                "Y", "+T\\M\\m.txt", "C Searching T", "+T\\s.txt"}))
      << Join(r.trace);
}

// What a walk of a big tree cost, printed for the measurements.
struct WalkFigures {
  double seconds;
  SIZE_T peakPagefileBytes;
};
WalkFigures Measure(const std::function<void()>& walk) {
  LARGE_INTEGER t0, t1, f;
  QueryPerformanceCounter(&t0);
  walk();
  QueryPerformanceCounter(&t1);
  QueryPerformanceFrequency(&f);
  PROCESS_MEMORY_COUNTERS counters = {};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return {double(t1.QuadPart - t0.QuadPart) / double(f.QuadPart), counters.PeakPagefileUsage};
}
void Print(const std::string& what, const WalkFigures& figures, const trawlbox::WalkStats& stats) {
  std::printf("[ FIGURES  ] %s: %.2f s, process peak %.1f MB, window peak %.1f MB, %ld read ahead, %ld given up\n",
              what.c_str(), figures.seconds, figures.peakPagefileBytes / 1048576.0,
              stats.peakPreparedBytes / 1048576.0, stats.foldersPrepared, stats.foldersGivenUp);
}

// The settings the big trees are walked under: off, the default workers, and
// workers whose window is smaller than the big folder's listing (which they
// then give up, leaving it to the caller).
std::vector<AheadSetting> BigTreeSettings() {
  trawlbox::WalkOptions off, ahead, small;
  off.listers = 0;
  ahead.listers = 3;
  small.listers = 3;
  small.windowBytes = 2u << 20;
  return {{"off", off}, {"3 workers", ahead}, {"3 workers, window 2 MB", small}};
}

// The window never holds more than its bytes, give or take the entries a
// read takes between two looks at it (64 of at most MAX_PATH characters, per
// worker), and a listing of up to 1 MB alone.
void ExpectWindowKept(const trawlbox::WalkOptions& o, const trawlbox::WalkStats& stats, const std::string& name) {
  const size_t slack = size_t(o.listers) * 64 * (3 * (sizeof(std::wstring) + MAX_PATH * sizeof(wchar_t)));
  EXPECT_LE(stats.peakPreparedBytes, std::max<size_t>(o.windowBytes, 1u << 20) + slack) << name;
}

TEST(WalkEnv, FolderWithMoreMatchesThanACountHoldsIsListedWhole) {
  // big{Big{0.txt .. 32999.txt}, s.txt}: made on the Unix side, where making
  // 33,000 files takes a moment instead of minutes.
  const std::wstring big = EnvText(L"WALK_BIG");
  if (big.empty()) GTEST_SKIP() << "WALK_BIG not set (run through walk_env.sh)";
  std::vector<std::string> names;
  for (int i = 0; i < 33000; ++i) names.push_back(std::to_string(i) + ".txt");
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = {"Y", "C Searching T", "C Searching T\\Big", "Y"};
  for (const auto& n : names) expected.push_back("+T\\Big\\" + n);
  expected.push_back("C Searching T");
  expected.push_back("+T\\s.txt");
  // A list that takes 32,767 entries, as a list box does: the next one is
  // refused with error 7, which ends the walk with the full-list message.
  std::vector<std::string> full(expected.begin(), expected.begin() + 4 + 32767);
  full.push_back("M You've filled the list box. Abandoning search...");
  const Failure listBoxFull{'+', "T\\Big\\" + names[32767], 1, 7, "Out of memory"};
  for (const auto& setting : BigTreeSettings()) {
    Recorder r(big);
    trawlbox::WalkStats stats;
    const WalkFigures figures =
        Measure([&] { trawlbox::SearchFile(r, big, L"*.txt", &stats, setting.options); });
    Print(std::string("33,000 matches, ") + setting.name, figures, stats);
    EXPECT_EQ(r.trace.size(), expected.size()) << setting.name;
    EXPECT_TRUE(r.trace == expected) << setting.name << ": not every match in list order";
    ExpectWindowKept(setting.options, stats, setting.name);
    Recorder listBox(big);
    listBox.failures.push_back(listBoxFull);
    trawlbox::SearchFile(listBox, big, L"*.txt", nullptr, setting.options);
    EXPECT_EQ(listBox.Count('+'), 32767u) << setting.name;
    EXPECT_TRUE(listBox.trace == full) << setting.name << "; ends with:\n"
                                       << Join(std::vector<std::string>(listBox.trace.end() - 3, listBox.trace.end()));
  }
}

// A worker that finds a listing outgrowing its window gives it up and leaves
// it to the caller, instead of holding it beyond the window.
TEST(WalkEnv, AListingLargerThanTheWindowIsLeftToTheCaller) {
  const std::wstring big = EnvText(L"WALK_BIG");  // big{Big{33,000 files}, s.txt}
  if (big.empty()) GTEST_SKIP() << "WALK_BIG not set (run through walk_env.sh)";
  trawlbox::FolderStore store;
  const trawlbox::ListingPtr top = store.Read(big, 0, true);
  const size_t window = 2u << 20;
  trawlbox::ListerAhead ahead(1, 1, 64, window, trawlbox::Pattern(L"*.txt"));
  ahead.PlanBelow(*top);
  for (int i = 0; i < 6000 && ahead.GivenUp() == 0; ++i) Sleep(5);
  EXPECT_EQ(1, ahead.GivenUp());
  EXPECT_EQ(nullptr, ahead.Take(big + L"\\Big")) << "the caller reads it itself";
  EXPECT_LE(ahead.PeakBytes(), window + 64 * 3 * (sizeof(std::wstring) + MAX_PATH * sizeof(wchar_t)));
  EXPECT_GT(ahead.PeakBytes(), window / 2) << "it was read until it outgrew the window";
}

TEST(WalkEnv, FolderWithMoreSubfoldersThanACountHoldsIsWalkedWhole) {
  // wide{d00000 .. d32999, with a.txt in d00000, d16500 and d32999; top.txt}
  const std::wstring wide = EnvText(L"WALK_WIDE");
  if (wide.empty()) GTEST_SKIP() << "WALK_WIDE not set (run through walk_env.sh)";
  std::vector<std::string> expected = {"Y"};
  for (int i = 32999; i >= 0; --i) {
    char name[8];
    std::snprintf(name, sizeof name, "d%05d", i);
    expected.push_back("C Searching T");
    expected.push_back(std::string("C Searching T\\") + name);
    expected.push_back("Y");
    if (i == 0 || i == 16500 || i == 32999) expected.push_back(std::string("+T\\") + name + "\\a.txt");
    expected.push_back("C Searching T");
  }
  expected.push_back("+T\\top.txt");
  for (const auto& setting : BigTreeSettings()) {
    Recorder r(wide);
    trawlbox::WalkStats stats;
    const WalkFigures figures =
        Measure([&] { trawlbox::SearchFile(r, wide, L"*.txt", &stats, setting.options); });
    Print(std::string("33,000 subfolders, ") + setting.name, figures, stats);
    EXPECT_EQ(r.Count('Y'), 33001u) << setting.name;
    EXPECT_EQ(r.Of('+'), (std::vector<std::string>{"T\\d32999\\a.txt", "T\\d16500\\a.txt", "T\\d00000\\a.txt",
                                                  "T\\top.txt"}))
        << setting.name;
    EXPECT_TRUE(r.trace == expected) << setting.name << ": not the whole walk in order";
    EXPECT_EQ(stats.foldersRead, 33001) << setting.name;
    ExpectWindowKept(setting.options, stats, setting.name);
  }
}

TEST(WalkEnv, FolderSwappedForALinkBetweenListingAndEnteringIsSeenEmpty) {
  // swap{A{a.txt}, B{b.txt}, C{c.txt}, s.txt}; at the moment the walk is
  // about to open B, walk_env.sh puts a link to six files outside in its place.
  const std::wstring swap = EnvText(L"WALK_SWAP"), control = EnvText(L"WALK_SWAP_CONTROL");
  if (swap.empty()) GTEST_SKIP() << "WALK_SWAP not set (run through walk_env.sh)";
  // Asks the helper for one change and waits until it is done.
  auto ask = [&](const wchar_t* request, const wchar_t* done) {
    const std::wstring doneFile = control + L"\\" + done;
    CloseHandle(CreateFileW((control + L"\\" + request).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    for (int i = 0; i < 2000 && GetFileAttributesW(doneFile.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(5);
    return DeleteFileW(doneFile.c_str()) != 0;
  };
  const std::wstring b = swap + L"\\B";
  const std::vector<std::string> expected = {
      "Y", "C Searching T", "C Searching T\\C", "Y", "+T\\C\\c.txt", "C Searching T",
      "C Searching T", "C Searching T\\B", "Y", "C Searching T",  // B is seen empty
      "C Searching T", "C Searching T\\A", "Y", "+T\\A\\a.txt", "C Searching T", "+T\\s.txt"};
  for (const auto& setting : AheadSettings()) {
    for (const wchar_t* pattern : {L"*.txt", L"*.*"}) {
      std::mutex mutex;
      int opensOfB = 0;
      bool swapped = false;
      Recorder r(swap);
      {
        trawlbox::BeforeEntering hook([&](const std::wstring& path) {
          std::lock_guard<std::mutex> lock(mutex);
          if (path != b || opensOfB++ != 0) return;
          swapped = ask(L"swap", L"swapped");
        });
        trawlbox::UseBeforeEntering useHook(hook);
        trawlbox::SearchFile(r, swap, pattern, nullptr, setting.options);
      }
      const DWORD attrs = GetFileAttributesW(b.c_str());
      ASSERT_TRUE(ask(L"restore", L"restored")) << "B put back";
      ASSERT_TRUE(swapped) << setting.name << ": the helper did not swap B";
      EXPECT_EQ(opensOfB, 1) << setting.name;
      EXPECT_TRUE(attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT))
          << setting.name << ": B was a link during the walk (" << attrs << ")";
      EXPECT_EQ(r.trace, expected) << setting.name << ", " << Narrow(pattern) << "\ngot:\n" << Join(r.trace);
    }
  }
  // Without the swap, B's own file is found; the seam is gone with its scope.
  Recorder r(swap);
  trawlbox::SearchFile(r, swap, L"*.txt");
  EXPECT_EQ(r.Of('+'), (std::vector<std::string>{"T\\C\\c.txt", "T\\B\\b.txt", "T\\A\\a.txt", "T\\s.txt"}));
}

TEST(WalkEnv, FolderBeyondThePathLimitIsAnErrorOfTheLevelThatEntersIt) {
  // deep{N1{N2{N3{l3.txt, N4{l4.txt, N5{l5.txt}}}}}, top.txt}, names of 51 characters:
  // N5's path is longer than the limit, so N4's level ends when it tries to enter it.
  const std::wstring deep = EnvText(L"WALK_DEEP");
  if (deep.empty()) GTEST_SKIP() << "WALK_DEEP not set (run through walk_env.sh)";
  const std::string n(50, 'n');
  Recorder r(deep);
  trawlbox::SearchFile(r, deep, L"*.txt");
  // l4.txt is missing because a level adds its own files after its subfolders, and N4 ends while
  // it tries to enter N5. N3 is not affected and still lists l3.txt.
  EXPECT_EQ(r.Of('+'), (std::vector<std::string>{"T\\" + n + "1\\" + n + "2\\" + n + "3\\l3.txt",
                                                "T\\top.txt"}))
      << Join(r.trace);
  EXPECT_EQ(r.Of('M'), std::vector<std::string>{"Path too long"});
}

TEST(WalkEnv, SameTraceWithListersOnAndOff) {
  // Each tree walk_env.sh prepared for this run: links, bind mounts, 33,000
  // files, the path limit, exact names, an unreadable folder.
  int compared = 0;
  for (const wchar_t* name : {L"WALK_LINK_LOOP", L"WALK_BIND_LOOP", L"WALK_BIND_DEEP", L"WALK_BIG", L"WALK_DEEP", L"WALK_EXACT",
                              L"WALK_LOCKED"}) {
    const std::wstring root = EnvText(name);
    if (root.empty()) continue;
    ExpectSameTraceAhead(Narrow(name), root, L"*.*");
    ExpectSameTraceAhead(Narrow(name) + " *.txt", root, L"*.txt");
    ++compared;
  }
  if (compared == 0) GTEST_SKIP() << "no prepared tree (run through walk_env.sh)";
}

}  // namespace
