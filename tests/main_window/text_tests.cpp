// Times of day, durations and the search summary, in the locale the test run
// pins (DORVANE_TEST_LOCALE: en_US or de_DE).
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

#include "dorvane/main_window/search_times.h"
#include "tests/support/text.h"
#include "tests/support/times_of_day.h"

using namespace dorvane;

namespace {

using testsupport::Narrow;
using testsupport::TimeAt;

// An unset variable counts as not German, so the English texts are expected by default. Only the
// exact value "de_DE" selects the German ones.
bool german() {
  const char* loc = std::getenv("DORVANE_TEST_LOCALE");
  return loc && std::string(loc) == "de_DE";
}

// Duration of a search from one time text to another, as compu computes it.
std::wstring durationBetween(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  DATE start = 0, end = 0;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros work only in functions that return
  // void. After a failed read the failure is recorded and the subtraction still runs.
  EXPECT_TRUE(readTimeText(timeOfDayText(a), &start)) << Narrow(timeOfDayText(a));
  EXPECT_TRUE(readTimeText(timeOfDayText(b), &end)) << Narrow(timeOfDayText(b));
  // A DATE counts days, so the difference is a fraction of a day: 10:15:30 to 10:17:05 is 95 /
  // 86400 and must print as 00:01:35.
  return durationText(end - start);
}

}  // namespace

TEST(TimeText, FollowsTheUsersFormat) {
  // 1:59:05 tells the hour formats apart, since German pads it to 01 and English does not.
  // 23:00:00 does the same for the 12-hour clock.
  struct Case { int h, m, s; const wchar_t* en; const wchar_t* de; } cases[] = {
      {10, 15, 30, L"10:15:30 AM", L"10:15:30"},
      {1, 59, 5, L"1:59:05 AM", L"01:59:05"},
      {23, 0, 0, L"11:00:00 PM", L"23:00:00"},
  };
  for (const Case& c : cases) {
    std::wstring want = german() ? c.de : c.en;
    EXPECT_EQ(Narrow(want), Narrow(timeOfDayText(TimeAt(c.h, c.m, c.s))))
        << "time " << c.h << ":" << c.m << ":" << c.s;
  }
}

TEST(Duration, IsEndMinusStartAsHhMmSs) {
  // In the midnight row 00:01:00 is 60 s and 23:59:00 is 86340 s. The difference is -86280 s, and
  // without its sign that reads 23:58:00, not the two minutes that passed.
  struct Case { SYSTEMTIME from, to; const char* want; } cases[] = {
      {TimeAt(10, 15, 30), TimeAt(10, 17, 5), "00:01:35"},
      {TimeAt(10, 15, 30), TimeAt(10, 15, 30), "00:00:00"},  // within one second
      {TimeAt(0, 0, 0), TimeAt(23, 59, 59), "23:59:59"},
      {TimeAt(11, 59, 50), TimeAt(12, 0, 10), "00:00:20"},  // across noon
      {TimeAt(23, 59, 0), TimeAt(0, 1, 0), "23:58:00"},     // across midnight: fraction without sign
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.want, Narrow(durationBetween(c.from, c.to)))
        << Narrow(timeOfDayText(c.from)) << " to " << Narrow(timeOfDayText(c.to));
}

TEST(Duration, UnreadableTimeTextLeavesTheValue) {
  const wchar_t* bad[] = {L"", L"not a time", L"25:99:99 XM"};
  for (const wchar_t* text : bad) {
    // A start value other than zero shows whether a failed read writes to the output. 0.5 is exact
    // in binary, so the plain comparison below is sound.
    DATE d = 0.5;
    EXPECT_FALSE(readTimeText(text, &d)) << "text \"" << Narrow(text) << "\"";
    EXPECT_EQ(0.5, d) << "text \"" << Narrow(text) << "\"";
  }
}

TEST(Summary, TextIsExact) {
  // The times go in as ready text, so the expected strings hold in both locales. The blanks after
  // "Overview" and the missing line end after the drive are part of the text.
  struct Case { const char* name; SearchSummary in; const wchar_t* want; } cases[] = {
      {"typical", {L"10:15:30 AM", L"10:17:05 AM", L"00:01:35", L"*.txt", 42, L"c: "},
       L"TRAWL BOX FINISHED!\r\n\r\nOverview                      \r\n\r\n"
       L"Start Time: 10:15:30 AM\r\nEnd Time: 10:17:05 AM\r\nDuration: 00:01:35\r\n"
       L"Keyword: *.txt\r\nResult found: 42\r\nLast Drive searched:c: "},
      {"nothing found", {L"10:15:30", L"10:15:30", L"00:00:00", L"*.zzz", 0, L"d: "},
       L"TRAWL BOX FINISHED!\r\n\r\nOverview                      \r\n\r\n"
       L"Start Time: 10:15:30\r\nEnd Time: 10:15:30\r\nDuration: 00:00:00\r\n"
       L"Keyword: *.zzz\r\nResult found: 0\r\nLast Drive searched:d: "},
      {"all empty", {L"", L"", L"", L"", 0, L""},
       L"TRAWL BOX FINISHED!\r\n\r\nOverview                      \r\n\r\n"
       L"Start Time: \r\nEnd Time: \r\nDuration: \r\nKeyword: \r\nResult found: 0\r\n"
       L"Last Drive searched:"},
      {"large count", {L"1", L"2", L"3", L"a;b", 32767, L"C:\\"},
       L"TRAWL BOX FINISHED!\r\n\r\nOverview                      \r\n\r\n"
       L"Start Time: 1\r\nEnd Time: 2\r\nDuration: 3\r\nKeyword: a;b\r\n"
       L"Result found: 32767\r\nLast Drive searched:C:\\"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Narrow(c.want), Narrow(summaryText(c.in))) << "case " << c.name;
}
