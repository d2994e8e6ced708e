// Automation support that the toolkit and the search control both use, so
// that a failed late-bound call, a system error, an argument's text and a
// yield mean the same on either side of the component boundary.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <string>

#include "automation/error_numbers.h"

namespace automation {

// A run-time error: its number (error_numbers.h names them) and description.
// The toolkit throws it as tk::Error, the walk as trawlbox::WalkError.
struct RunTimeError {
  long number = 0;
  std::wstring description;
};

// Throws RunTimeError{number, description or StandardText(number)}.
[[noreturn]] void Raise(long number, const std::wstring& description = {});

// Raises the error of the system call that just failed (GetLastError), as
// NumberFromWin32 numbers it.
[[noreturn]] void RaiseLastError();

// The same for a failed read, write or flush of a file already open, as
// TransferNumberFromWin32 numbers it.
[[noreturn]] void RaiseLastTransferError();

// Converts whatever is in flight into a RunTimeError: a RunTimeError as it
// is, std::bad_alloc 7, std::out_of_range 9, anything else 51.
RunTimeError CurrentError();

// Statement-level error skipping, visible at each statement:
//   automation::ResumeNext skip;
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
  const RunTimeError& Err() const { return err_; }  // the last dropped failure
  int Skipped() const { return skipped_; }          // how many statements failed

 private:
  RunTimeError err_;
  int skipped_ = 0;
};

// The standard description of a run-time error number ("Out of memory" for 7,
// "Object doesn't support this property or method" for 438, ...);
// "Application-defined or object-defined error" for a number it does not know.
std::wstring StandardText(long number);

// The error number a failed call's status stands for: scodes 0x800Annnn give
// nnnn; the standard dispatch and class failures their runtime numbers
// (DISP_E_MEMBERNOTFOUND and DISP_E_UNKNOWNNAME 438, DISP_E_TYPEMISMATCH 13,
// E_OUTOFMEMORY 7, ...); any other status is its own number.
long NumberFromHResult(HRESULT hr);

// The failure of a call that returned hr. For DISP_E_EXCEPTION the exception
// record (may be null) gives the number (wCode, else scode) and the text; a
// deferred fill-in is run first. Without a text of its own the failure gets
// the standard text of its number, or for a bare status the system's message
// for it ("Automation error" when the system has none).
RunTimeError FailureFromHResult(HRESULT hr, EXCEPINFO* info = nullptr);

// The same for a record the caller keeps as it is: a deferred fill-in writes
// into a copy, and the texts it added there are freed again.
RunTimeError FailureFromCall(HRESULT hr, const EXCEPINFO* info);

// The same for a record that is spent with the call: its texts are freed and
// its fields cleared.
RunTimeError TakeFailure(HRESULT hr, EXCEPINFO& info);

// Frees an exception record's texts and clears its fields.
void ClearException(EXCEPINFO& info);

// The error number of a system error code from a file or folder call:
// 53 for a missing file, 76 for a missing path, 70 when access is refused or
// the file is held, 61 for a full disk, 52 for a name that is no name, 68 for
// a drive that is not there, 71 for one that is not ready, 7 when memory ran
// out, 75 for anything else.
long NumberFromWin32(unsigned long code);

// The error number of a failed read, write or flush of a file that is open:
// NumberFromWin32's, but what it leaves at 75 is 57 "Device I/O error" here,
// since the path was already reached.
long TransferNumberFromWin32(unsigned long code);

// The system's own text for a system error code or a status, without its
// line end; empty when the system has none.
std::wstring SystemText(unsigned long code);

// The scode that carries an error number out of a dispatch call: 1 to 65535
// become 0x800Annnn, a negative number (a status already) stays as it is,
// anything else is E_FAIL.
HRESULT HResultFromNumber(long number);

// Fills an exception record (source and description as new strings) for the
// failure and returns DISP_E_EXCEPTION.
HRESULT FillException(const RunTimeError& failure, const wchar_t* source, EXCEPINFO* info);

// The text of an argument: a text by value or by reference, through any
// number of variant references, or another type converted as the runtime
// converts it. DISP_E_PARAMNOTOPTIONAL for a missing argument, and
// DISP_E_TYPEMISMATCH for a value that has no text.
HRESULT VariantText(const VARIANT* value, std::wstring& out);

// One turn of a yield: handles every message waiting for the thread, then
// returns. A quit request is left in the queue for the program's own loop.
void PumpMessages();

}  // namespace automation
