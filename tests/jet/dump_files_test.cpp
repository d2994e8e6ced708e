// The file names of `jetdump export --all`: escapes for what Windows cannot
// hold, and no two tables sharing a file in a folder that ignores case.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "jet/dump_files.h"
#include "jet/jet.h"

namespace {

struct Case {
  const char* name;
  const char* file;
};

TEST(DumpFiles, EscapesWhatAWindowsNameCannotHold) {
  const Case cases[] = {
      {"Orders", "Orders"},
      {"Order Details", "Order Details"},
      {"Umsätze", "Umsätze"},
      {"a:b", "a%3Ab"},
      {"a%3Ab", "a%253Ab"},  // the escape itself is escaped, so the two stay apart
      {"<>:\"/\\|?*", "%3C%3E%3A%22%2F%5C%7C%3F%2A"},
      {"tab\there", "tab%09here"},
      {"del\x7F", "del%7F"},
      {"Trail.", "Trail%2E"},
      {"Trail. .", "Trail%2E%20%2E"},
      {"Space ", "Space%20"},
      {"...", "%2E%2E%2E"},
      {"CON", "%43ON"},
      {"con", "%63on"},
      {"Con.data", "%43on.data"},
      {"NUL .x", "%4EUL .x"},
      {"aux", "%61ux"},
      {"PRN", "%50RN"},
      {"COM1", "%43OM1"},
      {"lpt9", "%6Cpt9"},
      {"COM\xC2\xB9", "%43OM\xC2\xB9"},
      {"COM0", "COM0"},
      {"CONSOLE", "CONSOLE"},
      {"", "%"},
  };
  for (const Case& c : cases) EXPECT_EQ(jet::dump::escaped_file_name(c.name), c.file) << c.name;
}

TEST(DumpFiles, NamesThatMeetWithoutRegardToCaseGetASuffix) {
  // a crafted catalog can hold names that differ only in case
  const std::vector<std::string> names = {"Foo", "foo", "FOO", "foo~2", "Bar"};
  const std::vector<std::string> files = jet::dump::table_file_names(names, ".csv");
  const std::vector<std::string> want = {"Foo.csv", "foo~2.csv", "FOO~3.csv", "foo~2~2.csv", "Bar.csv"};
  EXPECT_EQ(files, want);
}

TEST(DumpFiles, EveryFileIsDistinctWithoutRegardToCase) {
  std::vector<std::string> names;
  for (const char* n : {"É", "é", "Trail.", "Trail%2E", "trail%2e", "x", "X~2", "x"}) names.push_back(n);
  const std::vector<std::string> files = jet::dump::table_file_names(names, ".json");
  std::set<std::u16string> folded;
  for (const std::string& f : files) {
    EXPECT_EQ(f.substr(f.size() - 5), ".json") << f;
    EXPECT_TRUE(folded.insert(jet::fold_name(jet::from_utf8(f))).second) << "shared: " << f;
  }
}

TEST(DumpFiles, LongNamesAreCutAtACharacterAndKeptApart) {
  const std::string long_a(200, 'a');
  std::string long_e;
  for (int i = 0; i < 100; ++i) long_e += "\xC3\xA9";  // é: two bytes each
  const std::vector<std::string> files =
      jet::dump::table_file_names({long_a, long_a + "b", long_e, std::string(60, '%')}, ".csv");
  ASSERT_EQ(files.size(), 4u);
  std::set<std::string> distinct(files.begin(), files.end());
  EXPECT_EQ(distinct.size(), 4u);
  for (const std::string& f : files) {
    EXPECT_LE(f.size(), 140u) << f;
    std::u16string w;
    EXPECT_EQ(jet::to_utf8(jet::from_utf8(f)), f) << "not whole UTF-8: " << f;
    // an escape is never cut in two
    for (size_t i = 0; i < f.size(); ++i)
      if (f[i] == '%') EXPECT_TRUE(i + 2 < f.size() && isxdigit(f[i + 1]) && isxdigit(f[i + 2])) << f;
  }
}

}  // namespace
