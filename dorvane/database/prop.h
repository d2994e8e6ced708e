// Module Prop: the routines both ADO reports use. The error reports append
// their lines to a report list; the attribute words and the type
// description turn a property's Attributes and Type into text.
#pragma once

#include <cstdint>
#include <string>

#include "dataaccess/ado.h"
#include "dorvane/database/report_list.h"

namespace dorvane::database::Prop {

// "*** ADO ERROR CONDITION! ***", then eight lines for each entry of the
// connection's Errors, numbered from 1. A line whose value cannot be read
// is left out and the report goes on.
void ado_error_report(LineList& list, const dataaccess::ado::Connection& connection);

// "*** ERROR CONDITION! ***" and the failure's number, source and
// description.
void general_error_report(LineList& list, const std::wstring& number, const std::wstring& source,
                          const std::wstring& description);

// "Required ", "Optional ", "Read ", "Write " for bits 0x1, 0x2, 0x200 and
// 0x400, in that order; other bits add nothing.
std::wstring attribute_words(int32_t attributes);

// The description of an ADO data-type code, or the code with a leading
// blank (a minus sign when negative) and " = Unrecognized Type".
std::wstring type_description(int16_t code);

}  // namespace dorvane::database::Prop
