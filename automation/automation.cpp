// Error numbers and texts, raising errors, variants as text and the yield's
// message pump.
#include "automation/automation.h"

#include <map>
#include <new>
#include <stdexcept>

namespace automation {

std::wstring StandardText(long number) {
  static const std::map<long, const wchar_t*> texts = {
      {kReturnWithoutGoSub, L"Return without GoSub"},
      {kInvalidProcedureCall, L"Invalid procedure call or argument"},
      {kOverflow, L"Overflow"},
      {kOutOfMemory, L"Out of memory"},
      {kSubscriptOutOfRange, L"Subscript out of range"},
      {kDivisionByZero, L"Division by zero"},
      {kTypeMismatch, L"Type mismatch"},
      {kOutOfStackSpace, L"Out of stack space"},
      {kInternalError, L"Internal error"},
      {kBadFileNameOrNumber, L"Bad file name or number"},
      {kFileNotFound, L"File not found"},
      {kBadFileMode, L"Bad file mode"},
      {kFileAlreadyOpen, L"File already open"},
      {kDeviceIoError, L"Device I/O error"},
      {kFileAlreadyExists, L"File already exists"},
      {kDiskFull, L"Disk full"},
      {kInputPastEndOfFile, L"Input past end of file"},
      {kTooManyFiles, L"Too many files"},
      {kDeviceUnavailable, L"Device unavailable"},
      {kPermissionDenied, L"Permission denied"},
      {kDiskNotReady, L"Disk not ready"},
      {kPathFileAccessError, L"Path/File access error"},
      {kPathNotFound, L"Path not found"},
      {kObjectVariableNotSet, L"Object variable or With block variable not set"},
      {kInvalidUseOfNull, L"Invalid use of Null"},
      {kResourceNotFound, L"Resource with identifier not found"},
      {kControlArrayElementMissing, L"Control array element does not exist"},
      {kObjectUnloaded, L"Object was unloaded"},
      {kInvalidPropertyValue, L"Invalid property value"},
      {kInvalidPropertyArrayIndex, L"Invalid property array index"},
      {kPropertyReadOnly, L"Property is read-only"},
      {kObjectRequired, L"Object required"},
      {kCannotCreateObject, L"ActiveX component can't create object"},
      {kNoAutomationInterface, L"Class does not support Automation or does not support expected interface"},
      {kMemberNotSupported, L"Object doesn't support this property or method"},
      {kNoNamedArguments, L"Object doesn't support named arguments"},
      {kNamedArgumentNotFound, L"Named argument not found"},
      {kArgumentNotOptional, L"Argument not optional"},
      {kWrongNumberOfArguments, L"Wrong number of arguments or invalid property assignment"},
      {kInvalidPicture, L"Invalid picture"},
  };
  auto it = texts.find(number);
  return it != texts.end() ? it->second : L"Application-defined or object-defined error";
}

long NumberFromHResult(HRESULT hr) {
  const unsigned long code = static_cast<unsigned long>(hr);
  if ((code & 0xFFFF0000UL) == 0x800A0000UL) return static_cast<long>(code & 0xFFFF);
  switch (hr) {
    case E_OUTOFMEMORY: return kOutOfMemory;
    case DISP_E_OVERFLOW: return kOverflow;
    case DISP_E_BADINDEX: return kSubscriptOutOfRange;
    case DISP_E_DIVBYZERO: return kDivisionByZero;
    case DISP_E_TYPEMISMATCH: return kTypeMismatch;
    case REGDB_E_CLASSNOTREG:
    case CO_E_CLASSSTRING: return kCannotCreateObject;
    case E_NOINTERFACE: return kNoAutomationInterface;
    case DISP_E_MEMBERNOTFOUND:
    case DISP_E_UNKNOWNNAME: return kMemberNotSupported;
    case DISP_E_NONAMEDARGS: return kNoNamedArguments;
    case DISP_E_PARAMNOTFOUND: return kNamedArgumentNotFound;
    case DISP_E_PARAMNOTOPTIONAL: return kArgumentNotOptional;
    case DISP_E_BADPARAMCOUNT: return kWrongNumberOfArguments;
    default: return static_cast<long>(hr);
  }
}

long NumberFromWin32(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND: return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return kPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return kPermissionDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return kDiskFull;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return kBadFileNameOrNumber;
    case ERROR_INVALID_DRIVE: return kDeviceUnavailable;
    case ERROR_NOT_READY: return kDiskNotReady;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return kOutOfMemory;
    default: return kPathFileAccessError;
  }
}

long TransferNumberFromWin32(unsigned long code) {
  const long number = NumberFromWin32(code);
  return number == kPathFileAccessError ? kDeviceIoError : number;
}

void Raise(long number, const std::wstring& description) {
  throw RunTimeError{number, description.empty() ? StandardText(number) : description};
}

void RaiseLastError() { Raise(NumberFromWin32(GetLastError())); }

void RaiseLastTransferError() { Raise(TransferNumberFromWin32(GetLastError())); }

RunTimeError CurrentError() {
  try {
    throw;
  } catch (const RunTimeError& e) {
    return e;
  } catch (const std::bad_alloc&) {
    return RunTimeError{kOutOfMemory, StandardText(kOutOfMemory)};
  } catch (const std::out_of_range&) {
    return RunTimeError{kSubscriptOutOfRange, StandardText(kSubscriptOutOfRange)};
  } catch (...) {
    return RunTimeError{kInternalError, StandardText(kInternalError)};
  }
}

std::wstring SystemText(unsigned long code) {
  wchar_t* buf = nullptr;
  std::wstring text;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address in buf, hence the
  // cast of &buf and the LocalFree. IGNORE_INSERTS leaves marks such as %1 alone, as no arguments
  // are passed for them.
  if (FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr) &&
      buf)
    text = buf;
  if (buf) LocalFree(buf);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  return text;
}

RunTimeError FailureFromHResult(HRESULT hr, EXCEPINFO* info) {
  HRESULT code = hr;
  RunTimeError f;
  if (hr == DISP_E_EXCEPTION && info) {
    if (info->pfnDeferredFillIn) {
      info->pfnDeferredFillIn(info);
      info->pfnDeferredFillIn = nullptr;
    }
    if (info->wCode) {
      f.number = info->wCode;
    } else if (FAILED(info->scode)) {
      code = info->scode;
    }
    if (info->bstrDescription) f.description.assign(info->bstrDescription, SysStringLen(info->bstrDescription));
  }
  if (!f.number) f.number = NumberFromHResult(code);
  if (f.description.empty()) {
    if (f.number > 0 && f.number < 65536) {
      f.description = StandardText(f.number);
    } else {
      f.description = SystemText(static_cast<unsigned long>(code));
      if (f.description.empty()) f.description = L"Automation error";
    }
  }
  return f;
}

RunTimeError FailureFromCall(HRESULT hr, const EXCEPINFO* info) {
  EXCEPINFO record = {};
  if (info) record = *info;  // a deferred fill-in writes into our copy
  RunTimeError f = FailureFromHResult(hr, info ? &record : nullptr);
  // Texts the fill-in added are ours; the caller's own stay the caller's.
  if (info && record.bstrSource != info->bstrSource) SysFreeString(record.bstrSource);
  if (info && record.bstrDescription != info->bstrDescription) SysFreeString(record.bstrDescription);
  if (info && record.bstrHelpFile != info->bstrHelpFile) SysFreeString(record.bstrHelpFile);
  return f;
}

RunTimeError TakeFailure(HRESULT hr, EXCEPINFO& info) {
  RunTimeError f = FailureFromHResult(hr, &info);
  ClearException(info);
  return f;
}

void ClearException(EXCEPINFO& info) {
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
  // Resetting the pointers keeps a second call from freeing the same strings again.
  info = EXCEPINFO{};
}

HRESULT HResultFromNumber(long number) {
  // 13 becomes 0x800A000D, which NumberFromHResult turns back into 13.
  if (number > 0 && number <= 0xFFFF) return static_cast<HRESULT>(0x800A0000UL | static_cast<unsigned long>(number));
  if (number < 0) return static_cast<HRESULT>(number);
  return E_FAIL;
}

HRESULT FillException(const RunTimeError& failure, const wchar_t* source, EXCEPINFO* info) {
  if (info) {
    ZeroMemory(info, sizeof(*info));
    info->scode = HResultFromNumber(failure.number);
    info->bstrSource = SysAllocString(source ? source : L"");
    info->bstrDescription =
        SysAllocStringLen(failure.description.data(), static_cast<UINT>(failure.description.size()));
  }
  return DISP_E_EXCEPTION;
}

HRESULT VariantText(const VARIANT* value, std::wstring& out) {
  while (value && V_VT(value) == (VT_BYREF | VT_VARIANT)) value = V_VARIANTREF(value);
  // Catches a null argument as well as a null pointer met while following references.
  if (!value) return DISP_E_TYPEMISMATCH;
  if (V_VT(value) == VT_BSTR || V_VT(value) == (VT_BYREF | VT_BSTR)) {
    // A null BSTR counts as an empty text. The stored length is used, so embedded null characters
    // survive.
    BSTR b = V_VT(value) == VT_BSTR ? V_BSTR(value) : (V_BSTRREF(value) ? *V_BSTRREF(value) : nullptr);
    out.assign(b ? b : L"", b ? SysStringLen(b) : 0);
    return S_OK;
  }
  // Automation marks an omitted argument with this error value. It is tested before the conversion
  // so that it keeps its own status.
  if (V_VT(value) == VT_ERROR && V_ERROR(value) == DISP_E_PARAMNOTFOUND) return DISP_E_PARAMNOTOPTIONAL;
  VARIANT copy;
  // VariantChangeType clears its destination first, so copy must be a valid empty variant. The
  // caller's value is left unchanged, and out too if the conversion fails.
  VariantInit(&copy);
  if (FAILED(VariantChangeType(&copy, const_cast<VARIANT*>(value), 0, VT_BSTR))) return DISP_E_TYPEMISMATCH;
  out.assign(V_BSTR(&copy) ? V_BSTR(&copy) : L"", V_BSTR(&copy) ? SysStringLen(V_BSTR(&copy)) : 0);
  VariantClear(&copy);
  return S_OK;
}

void PumpMessages() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      // PM_REMOVE has already taken the quit message, so it is posted again with its exit code.
      // Without the break, the loop would fetch it again and never end.
      PostQuitMessage(static_cast<int>(m.wParam));  // leave it for the program's own loop
      break;
    }
    TranslateMessage(&m);
    // Window procedures run here, inside the caller's yield, so the caller's state may have
    // changed when this returns.
    DispatchMessageW(&m);
  }
}

}  // namespace automation
