#include "trawlbox/caller_objects.h"

#include <dispex.h>

#include "automation/automation.h"
#include "trawlbox/trawler.h"

namespace trawlbox {
namespace {

// IDispatchEx, {A6EF9860-C720-11D0-9337-00A0C90DCAA9} (not in the import libraries).
const IID kIidDispatchEx = {0xA6EF9860, 0xC720, 0x11D0, {0x93, 0x37, 0x00, 0xA0, 0xC9, 0x0D, 0xCA, 0xA9}};

}  // namespace

WalkError ErrorFromCall(HRESULT hr, const EXCEPINFO* info) { return automation::FailureFromCall(hr, info); }

DISPID CallerObjects::MemberId(IDispatch* object, const wchar_t* name, DISPID& cached, bool& looked_up) {
  if (!object) automation::Raise(automation::kObjectVariableNotSet);  // a reference that is Nothing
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
  if (FAILED(hr)) throw automation::TakeFailure(hr, info);
  automation::ClearException(info);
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
  automation::PumpMessages();
}

void CallerObjects::ShowMessage(const std::wstring& text) {
  MessageBoxW(GetActiveWindow(), text.c_str(), TRAWLBOX_TITLE, MB_OK);
}

}  // namespace trawlbox
