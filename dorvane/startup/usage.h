// The first-use record and the usage text built from it.
//
// The record C:\SAVE\KV\kv001.txt holds five lines in the ANSI code page: the
// maker's web address, the developer, the maker's social page, the program's
// name and the date of the first start in the user's short date format. Read
// back as Input-style items, the fifth item (index 4) is that date.
#pragma once
#include <windows.h>
#include <oleauto.h>

#include <optional>
#include <string>

namespace dorvane::startup {

constexpr const wchar_t* kRecordFolder = L"C:\\SAVE";
constexpr const wchar_t* kRecordSubfolder = L"C:\\SAVE\\KV";
constexpr const wchar_t* kRecordPath = L"C:\\SAVE\\KV\\kv001.txt";

// The date as text in the user's short date format.
std::wstring shortDateText(const SYSTEMTIME& day);
std::wstring todayText();

// The record's one text: its five lines joined by CR LF (the Print-style
// write adds the last CR LF). `firstDay` is the date line.
std::wstring recordText(const std::wstring& firstDay);

// Whether the record is there as a normal file: hidden and system files, and
// folders of that name, are not seen.
bool recordExists(const std::wstring& path = kRecordPath);

// Midnights crossed from the date written in `dateText` to `today`; negative
// when the date lies after today. Nothing when the text is not a date.
std::optional<long> daysSince(const std::wstring& dateText, const SYSTEMTIME& today);

// "You are using this about Y Year(s) , And D Day(s) (Total: T Days)", with
// Y the floor of T / 365 and D = T - 365 Y. Without a total (the record did
// not read) Y and D are 0 and T is empty.
std::wstring usageText(std::optional<long> totalDays);

}  // namespace dorvane::startup
