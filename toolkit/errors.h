// Run-time errors: a number and a description, thrown as tk::Error, and the
// statement-level skipping of handlers that go on after a failure. Both are
// automation's, shared with the search control and the text files; their
// numbers are named in automation/error_numbers.h.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

#include "automation/automation.h"

namespace tk {

// Errors: a number and a description, thrown as an exception; the one record
// the search control's errors arrive in too.
using Error = automation::RunTimeError;

// Standard description for a run-time error number ("Out of memory" for 7,
// "Invalid procedure call or argument" for 5, "Subscript out of range" for 9,
// "Invalid property value" for 380, ...); "Application-defined or
// object-defined error" for numbers it does not know.
std::wstring ErrorDescription(long number);
// Throws Error{number, description or ErrorDescription(number)}.
using automation::Raise;
// Error for a failed COM call: scodes 0x800Annnn give number nnnn; others give
// the HRESULT itself as number. EXCEPINFO (may be null) supplies the text.
Error ErrorFromHResult(HRESULT hr, const EXCEPINFO* info = nullptr);
// Converts whatever is in flight (tk::Error, std::bad_alloc -> 7,
// std::out_of_range -> 9, anything else -> 51) into an Error.
using automation::CurrentError;

// Statement-level error skipping (see automation::ResumeNext):
//   tk::ResumeNext skip;
//   skip([&]{ stmt1; });
//   skip([&]{ stmt2; });
using automation::ResumeNext;

}  // namespace tk
