/*
 * Composes the first-use record and turns the date read back from it into the usage sentence. On a
 * first start todayText supplies the last line of recordText; on a later one the agreement form
 * passes that line through daysSince and the result through usageText. A date that cannot be read
 * travels between those two as nullopt, not as zero days.
 */
#include "dorvane/startup/usage.h"

#include "dorvane/build_settings.h"

namespace dorvane::startup {

std::wstring shortDateText(const SYSTEMTIME& day) {
  wchar_t buf[128];
  const int n = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &day, nullptr, buf, 128);
  // The count returned includes the terminating null, which is dropped here.
  return n > 0 ? std::wstring(buf, static_cast<size_t>(n - 1)) : std::wstring();
}

std::wstring todayText() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return shortDateText(now);
}

std::wstring recordText(const std::wstring& firstDay) {
  // The date must stay the fifth item, because kvTerms picks it by position (kDateItem).
  return std::wstring(DORVANE_WEB_ADDRESS) + L"\r\n" + L"Developer: quennick" + L"\r\n" + DORVANE_SOCIAL_PAGE +
         L"\r\n" + L"Dorvane" + L"\r\n" + firstDay;
}

bool recordExists(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW(path.c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  const DWORD unseen = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
  // A folder, or a hidden or system file, counts as no record, so the start is treated as a first
  // one.
  return (found.dwFileAttributes & unseen) == 0;
}

std::optional<long> daysSince(const std::wstring& dateText, const SYSTEMTIME& today) {
  if (dateText.empty()) return std::nullopt;
  DATE recorded = 0;
  BSTR text = SysAllocStringLen(dateText.data(), static_cast<UINT>(dateText.size()));
  const HRESULT hr = VarDateFromStr(text, LOCALE_USER_DEFAULT, 0, &recorded);
  SysFreeString(text);
  if (FAILED(hr)) return std::nullopt;
  SYSTEMTIME day = today;
  day.wHour = day.wMinute = day.wSecond = day.wMilliseconds = 0;
  DATE now = 0;
  if (!SystemTimeToVariantTime(&day, &now)) return std::nullopt;
  // Whole days only: a date-time value's integer part counts days, and for
  // dates before 1899 the fraction runs the other way, so each side is
  // taken to its midnight before the difference.
  auto midnight = [](DATE d) {
    SYSTEMTIME s;
    VariantTimeToSystemTime(d, &s);
    s.wHour = s.wMinute = s.wSecond = s.wMilliseconds = 0;
    DATE m = 0;
    SystemTimeToVariantTime(&s, &m);
    return m;
  };
  const double difference = midnight(now) - midnight(recorded);
  // Adding half a day away from zero before the cast rounds to the nearest whole day, so 2.9999
  // gives 3.
  return static_cast<long>(difference < 0 ? difference - 0.5 : difference + 0.5);
}

std::wstring usageText(std::optional<long> totalDays) {
  long years = 0, days = 0;
  std::wstring total;
  if (totalDays) {
    const long t = *totalDays;
    // Rounds down for negative totals too, which keeps days within 0 to 364: 800 gives 2 and 70,
    // -1 gives -1 and 364.
    years = t >= 0 ? t / 365 : -((-t + 364) / 365);
    days = t - 365 * years;
    total = std::to_wstring(t);
  }
  return L"You are using this about " + std::to_wstring(years) + L" Year(s) , And " + std::to_wstring(days) +
         L" Day(s)" + L" (Total: " + total + L" Days)";
}

}  // namespace dorvane::startup
