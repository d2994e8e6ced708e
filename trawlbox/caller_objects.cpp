#include "caller_objects.h"

#include <dispex.h>

#include "trawler.h"

namespace trawlbox {
namespace {

// Error numbers and texts of the automation runtime for failures that come
// without an exception record of their own.
constexpr long kOutOfMemory = 7;
constexpr long kObjectRequired = 91;
constexpr long kNoSuchMember = 438;

// IDispatchEx, {A6EF9860-C720-11D0-9337-00A0C90DCAA9} (not in the import libraries).
const IID kIidDispatchEx = {0xA6EF9860, 0xC720, 0x11D0, {0x93, 0x37, 0x00, 0xA0, 0xC9, 0x0D, 0xCA, 0xA9}};

std::wstring SystemMessage(HRESULT hr) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0,
                           nullptr);
  std::wstring result;
  if (n && text) {
    result.assign(text, n);
    while (!result.empty() && (result.back() == L'\r' || result.back() == L'\n' || result.back() == L' '))
      result.pop_back();
  }
  if (text) LocalFree(text);
  return result;
}

long NumberFromCode(HRESULT code) {
  if (code == E_OUTOFMEMORY) return kOutOfMemory;
  if (HRESULT_FACILITY(code) == FACILITY_CONTROL && (code & 0x80000000)) return HRESULT_CODE(code);
  if (code == DISP_E_MEMBERNOTFOUND || code == DISP_E_UNKNOWNNAME) return kNoSuchMember;
  return static_cast<long>(code);
}

std::wstring DefaultDescription(long number, HRESULT code) {
  switch (number) {
    case kOutOfMemory: return L"Out of memory";
    case kObjectRequired: return L"Object variable or With block variable not set";
    case kNoSuchMember: return L"Object doesn't support this property or method";
  }
  std::wstring text = SystemMessage(code);
  if (text.empty()) {
    wchar_t buf[64];
    wsprintfW(buf, L"Automation error 0x%08lX", static_cast<unsigned long>(code));
    text = buf;
  }
  return text;
}

}  // namespace

WalkError ErrorFromCall(HRESULT hr, const EXCEPINFO* info) {
  HRESULT code = hr;
  std::wstring description;
  long number = 0;
  if (hr == DISP_E_EXCEPTION && info) {
    if (info->wCode) {
      number = info->wCode;
      code = MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, info->wCode);
    } else if (FAILED(info->scode)) {
      code = info->scode;
    }
    if (info->bstrDescription) description.assign(info->bstrDescription, SysStringLen(info->bstrDescription));
  }
  if (!number) number = NumberFromCode(code);
  if (description.empty()) description = DefaultDescription(number, code);
  return WalkError{number, description};
}

DISPID CallerObjects::MemberId(IDispatch* object, const wchar_t* name, DISPID& cached, bool& looked_up) {
  if (!object) throw WalkError{kObjectRequired, DefaultDescription(kObjectRequired, E_POINTER)};
  if (looked_up) return cached;
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) {
    // Some script engines answer names only through IDispatchEx (Wine's
    // VBScript objects leave GetIDsOfNames unimplemented).
    IDispatchEx* ex = nullptr;
    if (SUCCEEDED(object->QueryInterface(kIidDispatchEx, reinterpret_cast<void**>(&ex)))) {
      BSTR bname = SysAllocString(name);
      HRESULT hr_ex = bname ? ex->GetDispID(bname, fdexNameCaseInsensitive, &id) : E_OUTOFMEMORY;
      SysFreeString(bname);
      ex->Release();
      if (SUCCEEDED(hr_ex)) hr = hr_ex;
      else if (hr == E_NOTIMPL) hr = hr_ex;
    }
  }
  if (FAILED(hr)) throw ErrorFromCall(hr, nullptr);
  cached = id;
  looked_up = true;
  return id;
}

namespace {

// Calls a member with one text argument; throws the callee's error.
void CallWithText(IDispatch* object, DISPID id, WORD flags, const std::wstring& text) {
  VARIANT arg;
  VariantInit(&arg);
  arg.vt = VT_BSTR;
  arg.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!arg.bstrVal) throw ErrorFromCall(E_OUTOFMEMORY, nullptr);
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params = {&arg, nullptr, 1, 0};
  if (flags == DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
  }
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO info = {};
  UINT bad_arg = 0;
  HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                              flags == DISPATCH_PROPERTYPUT ? nullptr : &result, &info, &bad_arg);
  VariantClear(&arg);
  VariantClear(&result);
  if (hr == DISP_E_EXCEPTION && info.pfnDeferredFillIn) info.pfnDeferredFillIn(&info);
  if (FAILED(hr)) {
    WalkError error = ErrorFromCall(hr, &info);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    throw error;
  }
  SysFreeString(info.bstrSource);
  SysFreeString(info.bstrDescription);
  SysFreeString(info.bstrHelpFile);
}

}  // namespace

void CallerObjects::AddItem(const std::wstring& path) {
  DISPID id = MemberId(list_, L"AddItem", add_item_, add_item_known_);
  CallWithText(list_, id, DISPATCH_METHOD, path);
}

void CallerObjects::SetCaption(const std::wstring& text) {
  DISPID id = MemberId(lbl_, L"Caption", caption_, caption_known_);
  CallWithText(lbl_, id, DISPATCH_PROPERTYPUT, text);
}

void CallerObjects::Yield() {
  // Like a classic DoEvents: run what is pending, then come back.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Leave the quit request for the host's own loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void CallerObjects::ShowMessage(const std::wstring& text) {
  MessageBoxW(GetActiveWindow(), text.c_str(), TRAWLBOX_TITLE, MB_OK);
}

}  // namespace trawlbox
