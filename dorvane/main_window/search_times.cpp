/*
 * Carries a search's times between clock, text and date value: the current time is written as
 * text, read back as a DATE, and a difference of two such values becomes the duration text.
 * Writing and reading must use the same locale, here the user's. The replaceable clock source is
 * the only shared state.
 */
#include "dorvane/main_window/search_times.h"

namespace dorvane {
namespace {

SYSTEMTIME systemTimeOfDay() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return now;
}

TimeOfDaySource g_timeOfDay = systemTimeOfDay;

}  // namespace

std::wstring timeOfDayText(const SYSTEMTIME& when) {
  wchar_t buf[128];
  int n = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &when, nullptr, buf, 128);
  // The count includes the terminating null: for "10:15:30" it is 9, and 8 characters are kept.
  return n > 0 ? std::wstring(buf, n - 1) : std::wstring();
}

std::wstring currentTimeText() { return timeOfDayText(g_timeOfDay()); }

void setTimeOfDaySource(TimeOfDaySource source) {
  g_timeOfDay = source ? source : systemTimeOfDay;
}

bool readTimeText(const std::wstring& text, DATE* value) {
  if (text.empty()) return false;
  DATE d = 0;
  BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!b) return false;
  HRESULT hr = VarDateFromStr(b, LOCALE_USER_DEFAULT, 0, &d);
  // Freed before the result is tested, so a failed parse leaks nothing.
  SysFreeString(b);
  if (FAILED(hr)) return false;
  *value = d;
  return true;
}

// A DATE counts days, so 90 seconds is 90/86400 and gives "00:01:30"; whole days do not show.
std::wstring durationText(DATE value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_DATE;
  v.date = value;
  BSTR out = nullptr;
  BSTR pattern = SysAllocString(L"hh:mm:ss");
  HRESULT hr = VarFormat(&v, pattern, 1, 1, 0, &out);
  SysFreeString(pattern);
  if (FAILED(hr) || !out) return std::wstring();
  std::wstring text(out, SysStringLen(out));
  SysFreeString(out);
  return text;
}

std::wstring summaryText(const SearchSummary& s) {
  const std::wstring lines[] = {
      L"TRAWL BOX FINISHED!",
      L"",
      L"Overview" + std::wstring(22, L' '),
      L"",
      L"Start Time: " + s.startTime,
      L"End Time: " + s.endTime,
      L"Duration: " + s.duration,
      L"Keyword: " + s.keyword,
      L"Result found: " + std::to_wstring(s.resultCount),
      L"Last Drive searched:" + s.lookIn,
  };
  std::wstring text;
  for (size_t i = 0; i < sizeof lines / sizeof lines[0]; ++i) {
    // Breaks go between lines, so ten lines get nine.
    if (i) text += L"\r\n";
    text += lines[i];
  }
  return text;
}

}  // namespace dorvane
