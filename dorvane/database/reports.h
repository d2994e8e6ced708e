// The two ADO reports of the database panel, over our data-access objects:
// Database Information (the first authors of ADODEMO.MDB through a command
// with one parameter, then ten properties of every column) and Database
// Properties (the property collections of a connection, a command, its
// recordset and that recordset's first field). Each clears the list, writes
// its lines, and on a failure ends with the error reports of Prop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dorvane/database/report_list.h"

namespace dorvane::database {

// The form-level texts of the last failure of a report; they outlive it.
struct LastErrorTexts {
  std::wstring number, source, description;
};

// The report database ADODEMO.MDB in the application folder (the folder's
// text with "\" and the name appended), opened with our provider and an
// empty user name and password.
std::wstring report_database_path(const std::wstring& app_folder);
std::wstring report_connection_string(const std::wstring& app_folder);

// The information query: its one parameter is the integer 10.
extern const wchar_t information_query[];

// The most text one report writes, in bytes of UTF-16 (two a character),
// counted over the lines of the report itself; the line that would pass it
// is not written and the report ends as a full list ends it, with its error
// reports and error 7 "Out of memory". 256 MiB: a report of the list's
// 1,000,000 lines of the demo's Authors at their longest (an id, a name of
// 50 characters and a year, 74 characters a line) is 148 MB, so only a
// report whose values are far longer than any author's name meets it, and
// a 32-bit process still has room for the list and the report beside it.
constexpr size_t report_text_limit = size_t(256) << 20;

// parameter: the information query's value, 10 in the panel; the benchmark
// passes a larger one to list a whole table.
void database_information(LineList& list, const std::wstring& app_folder, LastErrorTexts& last,
                          int32_t parameter = 10);
void database_properties(LineList& list, const std::wstring& app_folder, LastErrorTexts& last);
// The same with another limit on the report's text (tests).
void database_information(LineList& list, const std::wstring& app_folder, LastErrorTexts& last, int32_t parameter,
                          size_t text_limit);
void database_properties(LineList& list, const std::wstring& app_folder, LastErrorTexts& last, size_t text_limit);

}  // namespace dorvane::database
