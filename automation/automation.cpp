// Error numbers and texts, variants as text and the yield's message pump.
#include "automation/automation.h"

#include <map>

namespace automation {

// Turns failure codes into a run-time error number with a text, and turns such errors back into
// what a dispatch call returns. FailureFromHResult is the centre: it picks a number through
// NumberFromHResult, then a text from StandardText or SystemText. FailureFromCall and TakeFailure
// wrap it and differ in who keeps the record's strings. FillException goes the other way, through
// HResultFromNumber. VariantText and PumpMessages stand apart from this path. The table below is
// built on the first call and only read afterwards.
std::wstring StandardText(long number) {
  static const std::map<long, const wchar_t*> texts = {
      {3, L"Return without GoSub"},
      {5, L"Invalid procedure call or argument"},
      {6, L"Overflow"},
      {7, L"Out of memory"},
      {9, L"Subscript out of range"},
      {11, L"Division by zero"},
      {13, L"Type mismatch"},
      {28, L"Out of stack space"},
      {51, L"Internal error"},
      {52, L"Bad file name or number"},
      {53, L"File not found"},
      {54, L"Bad file mode"},
      {55, L"File already open"},
      {57, L"Device I/O error"},
      {58, L"File already exists"},
      {61, L"Disk full"},
      {62, L"Input past end of file"},
      {67, L"Too many files"},
      {68, L"Device unavailable"},
      {70, L"Permission denied"},
      {71, L"Disk not ready"},
      {75, L"Path/File access error"},
      {76, L"Path not found"},
      {91, L"Object variable or With block variable not set"},
      {94, L"Invalid use of Null"},
      {326, L"Resource with identifier not found"},
      {340, L"Control array element does not exist"},
      {364, L"Object was unloaded"},
      {380, L"Invalid property value"},
      {381, L"Invalid property array index"},
      {383, L"Property is read-only"},
      {424, L"Object required"},
      {429, L"ActiveX component can't create object"},
      {430, L"Class does not support Automation or does not support expected interface"},
      {438, L"Object doesn't support this property or method"},
      {446, L"Object doesn't support named arguments"},
      {448, L"Named argument not found"},
      {449, L"Argument not optional"},
      {450, L"Wrong number of arguments or invalid property assignment"},
      {481, L"Invalid picture"},
  };
  auto it = texts.find(number);
  return it != texts.end() ? it->second : L"Application-defined or object-defined error";
}

long NumberFromHResult(HRESULT hr) {
  const unsigned long code = static_cast<unsigned long>(hr);
  // For example, 0x800A01B6 passes the mask test and its low half 0x01B6 gives 438.
  if ((code & 0xFFFF0000UL) == 0x800A0000UL) return static_cast<long>(code & 0xFFFF);
  switch (hr) {
    case E_OUTOFMEMORY: return 7;
    case DISP_E_OVERFLOW: return 6;
    case DISP_E_BADINDEX: return 9;
    case DISP_E_DIVBYZERO: return 11;
    case DISP_E_TYPEMISMATCH: return 13;
    case REGDB_E_CLASSNOTREG:
    case CO_E_CLASSSTRING: return 429;
    case E_NOINTERFACE: return 430;
    case DISP_E_MEMBERNOTFOUND:
    case DISP_E_UNKNOWNNAME: return 438;
    case DISP_E_NONAMEDARGS: return 446;
    case DISP_E_PARAMNOTFOUND: return 448;
    case DISP_E_PARAMNOTOPTIONAL: return 449;
    case DISP_E_BADPARAMCOUNT: return 450;
    // A failure status is negative as a long, so it cannot collide with the positive numbers
    // above, and HResultFromNumber later hands it back unchanged.
    default: return static_cast<long>(hr);
  }
}

long NumberFromWin32(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND: return 53;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME: return 76;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return 70;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return 61;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return 52;
    case ERROR_INVALID_DRIVE: return 68;
    case ERROR_NOT_READY: return 71;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return 7;
    // Success has no case of its own and would also give 75, so call this only after a failure.
    default: return 75;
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

Failure FailureFromHResult(HRESULT hr, EXCEPINFO* info) {
  HRESULT code = hr;
  Failure f;
  if (hr == DISP_E_EXCEPTION && info) {
    // The fill-in has to run before any field is read, since it may supply the number and the
    // text. Clearing the pointer keeps it from running twice on one record.
    if (info->pfnDeferredFillIn) {
      info->pfnDeferredFillIn(info);
      info->pfnDeferredFillIn = nullptr;
    }
    // A nonzero wCode wins. With wCode 0 and scode 0x800A000D, the number becomes 13. With neither
    // set, code stays DISP_E_EXCEPTION and the number is that status itself.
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
      // The lookup takes the status in code, which may be the record's scode instead of hr.
      f.description = SystemText(static_cast<unsigned long>(code));
      if (f.description.empty()) f.description = L"Automation error";
    }
  }
  return f;
}

Failure FailureFromCall(HRESULT hr, const EXCEPINFO* info) {
  EXCEPINFO record = {};
  // The copy is shallow: both records hold the same string pointers until the fill-in replaces
  // one. Comparing pointers afterwards therefore shows which strings to free.
  if (info) record = *info;  // a deferred fill-in writes into our copy
  Failure f = FailureFromHResult(hr, info ? &record : nullptr);
  // Texts the fill-in added are ours; the caller's own stay the caller's.
  if (info && record.bstrSource != info->bstrSource) SysFreeString(record.bstrSource);
  if (info && record.bstrDescription != info->bstrDescription) SysFreeString(record.bstrDescription);
  if (info && record.bstrHelpFile != info->bstrHelpFile) SysFreeString(record.bstrHelpFile);
  return f;
}

Failure TakeFailure(HRESULT hr, EXCEPINFO& info) {
  Failure f = FailureFromHResult(hr, &info);
  // The description was copied into f, so its string can be freed now. The record is cleared
  // whatever hr was.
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

HRESULT FillException(const Failure& failure, const wchar_t* source, EXCEPINFO* info) {
  if (info) {
    // Old string pointers are overwritten, not freed, so the record must not own any on entry.
    // wCode stays 0, which sends a reader to scode for the number.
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
