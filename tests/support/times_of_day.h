// Times of day for the programs' clock hooks: a time on the day the tests
// pin, and a sequence of times read in order whose last one repeats.
#pragma once
#include <windows.h>

#include <deque>

namespace testsupport {

// h:m:s on 20 December 2026.
inline SYSTEMTIME TimeAt(int h, int m, int s) {
  SYSTEMTIME t = {};
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = 20;
  t.wHour = static_cast<WORD>(h);
  t.wMinute = static_cast<WORD>(m);
  t.wSecond = static_cast<WORD>(s);
  return t;
}

// The times a test lets the program read, in order; the last one repeats.
inline std::deque<SYSTEMTIME> g_timesOfDay;

// The next of them, as a time-of-day source.
inline SYSTEMTIME NextTimeOfDay() {
  SYSTEMTIME t = g_timesOfDay.front();
  if (g_timesOfDay.size() > 1) g_timesOfDay.pop_front();
  return t;
}

}  // namespace testsupport
