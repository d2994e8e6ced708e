// Times of day as text in the user's format, durations as "hh:mm:ss", and the
// summary text that ends every search. All formatting is the platform's own,
// so the user's time format and separators are honoured.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <string>

namespace dorvane {

// The time of day as the user's time format writes it (no date).
std::wstring timeOfDayText(const SYSTEMTIME& when);

// The current time of day as text. The source of the time can be replaced
// (tests pin it); by default it is the system's local time.
using TimeOfDaySource = SYSTEMTIME (*)();
std::wstring currentTimeText();
void setTimeOfDaySource(TimeOfDaySource source);  // nullptr: the system's

// Reads a time text back as a date-time value. False when the text is not a
// time (an empty box, for instance); *value is then left unchanged.
bool readTimeText(const std::wstring& text, DATE* value);

// A date-time value written with the pattern "hh:mm:ss". Empty on failure.
std::wstring durationText(DATE value);

// What the summary message of a search reports.
struct SearchSummary {
  std::wstring startTime;   // Form2.Text1
  std::wstring endTime;     // Form2.Text2
  std::wstring duration;    // Form2.Label2
  std::wstring keyword;     // Form1.Text1
  long resultCount = 0;     // entries of Form1.List1
  std::wstring lookIn;      // Form1.Text2
};

// The summary message's text: ten lines, each ended by CR LF but the last.
std::wstring summaryText(const SearchSummary& s);

constexpr const wchar_t* kSummaryTitle = L"Search Result";

}  // namespace dorvane
