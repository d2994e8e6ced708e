// Run-time errors: a number and a description, thrown as tk::Error, and the
// statement-level skipping of handlers that go on after a failure.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

#include "automation/automation.h"

namespace tk {

// Errors: a number and a description, thrown as an exception; the one record
// the search control's errors arrive in too.
using Error = automation::Failure;

// Standard description for a run-time error number ("Out of memory" for 7,
// "Invalid procedure call or argument" for 5, "Subscript out of range" for 9,
// "Invalid property value" for 380, ...); "Application-defined or
// object-defined error" for numbers it does not know.
std::wstring ErrorDescription(long number);
// Throws Error{number, description or ErrorDescription(number)}.
[[noreturn]] void Raise(long number, const std::wstring& description = {});
// Error for a failed COM call: scodes 0x800Annnn give number nnnn; others give
// the HRESULT itself as number. EXCEPINFO (may be null) supplies the text.
Error ErrorFromHResult(HRESULT hr, const EXCEPINFO* info = nullptr);
// Converts whatever is in flight (tk::Error, std::bad_alloc -> 7,
// std::out_of_range -> 9, other std::exception -> 51) into an Error.
Error CurrentError();

// Statement-level error skipping, visible at each statement:
//   tk::ResumeNext skip;
//   skip([&]{ stmt1; });
//   skip([&]{ stmt2; });
// Each call runs its statement; a failure is dropped (kept in Err()) and the
// next call runs. Handlers without a ResumeNext let failures pass.
class ResumeNext {
 public:
  template <class F>
  bool operator()(F&& statement) {
    try {
      statement();
      return true;
    } catch (...) {
      err_ = CurrentError();
      ++skipped_;
      return false;
    }
  }
  const Error& Err() const { return err_; }  // the last dropped failure
  int Skipped() const { return skipped_; }   // how many statements failed

 private:
  Error err_;
  int skipped_ = 0;
};

}  // namespace tk
