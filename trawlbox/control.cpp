#include "trawlbox/control.h"

#include <new>
#include <string>

#include "automation/automation.h"
#include "trawlbox/caller_objects.h"
#include "trawlbox/module.h"
#include "trawlbox/walk.h"

namespace trawlbox {
namespace {

const wchar_t kErrorSource[] = L"Trawlbox";
const wchar_t kMethodName[] = L"SearchFile";
const wchar_t* const kParamNames[] = {L"List", L"StartDir", L"FilePattern", L"lbl"};
constexpr UINT kParamCount = 4;
// Error reported when SearchFile is called while a search of the same
// control is still running (from inside one of its yields).
constexpr long kBusyNumber = automation::kInvalidProcedureCall;
const wchar_t kBusyText[] = L"SearchFile is already running on this control";

// Publishes the error both ways a client may look for it: the EXCEPINFO of
// the Invoke call, and the thread's error object.
HRESULT RaiseError(const WalkError& error, EXCEPINFO* excep) {
  HRESULT scode = automation::HResultFromNumber(error.number);
  ICreateErrorInfo* create = nullptr;
  if (SUCCEEDED(CreateErrorInfo(&create))) {
    create->SetGUID(IID__Trawler);
    create->SetSource(const_cast<LPOLESTR>(kErrorSource));
    create->SetDescription(const_cast<LPOLESTR>(error.description.c_str()));
    IErrorInfo* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
      SetErrorInfo(0, info);
      info->Release();
    }
    create->Release();
  }
  automation::FillException(automation::RunTimeError{error.number, error.description}, kErrorSource, excep);
  return scode;
}

// Finds the object that an argument holds: by value or by reference, directly
// or inside a variant. Returns an added reference (or null for Nothing).
HRESULT ObjectArgument(const VARIANT* arg, IDispatch** out) {
  *out = nullptr;
  // Only one level of by-reference variant is unwrapped; a second one inside it ends in the
  // default case as a type mismatch.
  if (arg->vt == (VT_BYREF | VT_VARIANT)) {
    if (!arg->pvarVal) return DISP_E_TYPEMISMATCH;
    arg = arg->pvarVal;
  }
  IUnknown* unknown = nullptr;
  switch (arg->vt) {
    case VT_DISPATCH: *out = arg->pdispVal; break;
    case VT_BYREF | VT_DISPATCH: *out = arg->ppdispVal ? *arg->ppdispVal : nullptr; break;
    case VT_UNKNOWN: unknown = arg->punkVal; break;
    case VT_BYREF | VT_UNKNOWN: unknown = arg->ppunkVal ? *arg->ppunkVal : nullptr; break;
    // Automation marks an omitted argument as VT_ERROR with DISP_E_PARAMNOTFOUND. No parameter
    // here may be omitted, so that gets its own error code.
    case VT_ERROR:
      return arg->scode == DISP_E_PARAMNOTFOUND ? DISP_E_PARAMNOTOPTIONAL : DISP_E_TYPEMISMATCH;
    default: return DISP_E_TYPEMISMATCH;
  }
  // QueryInterface already returns an added reference, so only the VT_DISPATCH cases reach the
  // AddRef below. A null IUnknown also gets there and yields S_OK with a null object.
  if (unknown)
    return unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out)) == S_OK ? S_OK
                                                                                        : DISP_E_TYPEMISMATCH;
  if (*out) (*out)->AddRef();
  return S_OK;
}

}  // namespace

// ---- Control: life and identity ------------------------------------------

TrawlerControl::TrawlerControl() : events_(this) {
  InitNew();  // the design extent, not dirty
  ObjectCreated();
}

TrawlerControl::~TrawlerControl() {
  if (site_) site_->Release();
  if (advise_holder_) advise_holder_->Release();
  if (view_sink_) view_sink_->Release();
  if (type_lib_) type_lib_->Release();
  ObjectDestroyed();
}
HRESULT TrawlerControl::LoadTypeInfo(REFGUID guid, ITypeInfo** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The library is loaded once and kept until the destructor. REGKIND_NONE loads it without
  // touching the registry.
  if (!type_lib_) {
    HRESULT hr = LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, &type_lib_);
    if (FAILED(hr)) return hr;
  }
  return type_lib_->GetTypeInfoOfGuid(guid, out);
}

// ---- IDispatch and SearchFile ---------------------------------------------

STDMETHODIMP TrawlerControl::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

STDMETHODIMP TrawlerControl::GetTypeInfo(UINT index, LCID, ITypeInfo** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  return LoadTypeInfo(IID__Trawler, out);
}

STDMETHODIMP TrawlerControl::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!names || !ids || count == 0) return E_INVALIDARG;
  HRESULT hr = S_OK;
  bool method = names[0] && lstrcmpiW(names[0], kMethodName) == 0;
  ids[0] = method ? TRAWLER_DISPID_SEARCHFILE : DISPID_UNKNOWN;
  if (!method) hr = DISP_E_UNKNOWNNAME;
  // An unknown name does not end the loop, so every id is written. For SearchFile, lbl, foo the
  // ids are TRAWLER_DISPID_SEARCHFILE, 3 and DISPID_UNKNOWN, and the result is DISP_E_UNKNOWNNAME.
  for (UINT i = 1; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    for (UINT p = 0; method && p < kParamCount; ++p)
      if (names[i] && lstrcmpiW(names[i], kParamNames[p]) == 0) ids[i] = static_cast<DISPID>(p);
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

STDMETHODIMP TrawlerControl::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                                    VARIANT* result, EXCEPINFO* excep, UINT* arg_err) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (result) VariantInit(result);
  if (id != TRAWLER_DISPID_SEARCHFILE || !(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  if (!params || (params->cArgs && !params->rgvarg) || (params->cNamedArgs && !params->rgdispidNamedArgs))
    return E_INVALIDARG;
  if (params->cArgs != kParamCount || params->cNamedArgs > params->cArgs) return DISP_E_BADPARAMCOUNT;

  // Place each argument: named ones by their id, the rest by position
  // (rgvarg holds the positional arguments last to first, after the named).
  UINT slot[kParamCount];
  bool filled[kParamCount] = {};
  for (UINT i = 0; i < params->cNamedArgs; ++i) {
    DISPID p = params->rgdispidNamedArgs[i];
    // The range test must come first, since p then indexes filled. A parameter named twice is
    // refused here too.
    if (p < 0 || p >= static_cast<DISPID>(kParamCount) || filled[p]) {
      if (arg_err) *arg_err = i;
      return DISP_E_PARAMNOTFOUND;
    }
    slot[p] = i;
    filled[p] = true;
  }
  UINT positional = params->cArgs - params->cNamedArgs;
  // With three positional arguments and lbl named, slot becomes 3, 2, 1, 0. If StartDir is the
  // named one, position 1 collides with it and the call is refused. Four arguments without a
  // collision fill all four slots, so slot needs no initial values.
  for (UINT p = 0; p < positional; ++p) {
    if (filled[p]) return DISP_E_BADPARAMCOUNT;
    slot[p] = params->cArgs - 1 - p;
    filled[p] = true;
  }

  IDispatch* list = nullptr;
  IDispatch* lbl = nullptr;
  std::wstring start, pattern;
  HRESULT hr = S_OK;
  UINT bad = 0;
  // Conversion stops at the first failure, and bad keeps that argument's index in rgvarg, which is
  // what arg_err reports.
  if (FAILED(hr = ObjectArgument(&params->rgvarg[slot[0]], &list))) bad = slot[0];
  else if (FAILED(hr = automation::VariantText(&params->rgvarg[slot[1]], start))) bad = slot[1];
  else if (FAILED(hr = automation::VariantText(&params->rgvarg[slot[2]], pattern))) bad = slot[2];
  else if (FAILED(hr = ObjectArgument(&params->rgvarg[slot[3]], &lbl))) bad = slot[3];
  if (SUCCEEDED(hr)) {
    hr = RunSearch(list, start.c_str(), static_cast<UINT>(start.size()), pattern.c_str(),
                   static_cast<UINT>(pattern.size()), lbl, excep);
    // A late-bound client expects this code and reads the details from excep; SearchFile returns
    // the specific code instead.
    if (FAILED(hr)) hr = DISP_E_EXCEPTION;
  } else if (arg_err) {
    *arg_err = bad;
  }
  if (list) list->Release();
  if (lbl) lbl->Release();
  return hr;
}

STDMETHODIMP TrawlerControl::SearchFile(IDispatch** List, BSTR* StartDir, BSTR* FilePattern, IDispatch** lbl,
                                        VARIANT* result) {
  if (result) VariantInit(result);
  if (!List || !StartDir || !FilePattern || !lbl) return E_POINTER;
  // Hold our own references and copies for the length of the call, so that
  // a caller's object that changes the caller's variables cannot pull them
  // away mid-walk.
  IDispatch* list = *List;
  IDispatch* progress = *lbl;
  // A null BSTR counts as an empty string. The length comes from SysStringLen, so embedded nulls
  // survive the copy.
  std::wstring start(*StartDir ? *StartDir : L"", *StartDir ? SysStringLen(*StartDir) : 0);
  std::wstring pattern(*FilePattern ? *FilePattern : L"", *FilePattern ? SysStringLen(*FilePattern) : 0);
  if (list) list->AddRef();
  if (progress) progress->AddRef();
  HRESULT hr = RunSearch(list, start.c_str(), static_cast<UINT>(start.size()), pattern.c_str(),
                         static_cast<UINT>(pattern.size()), progress, nullptr);
  if (list) list->Release();
  if (progress) progress->Release();
  return hr;
}

HRESULT TrawlerControl::RunSearch(IDispatch* list, const wchar_t* start, UINT start_len, const wchar_t* pattern,
                                  UINT pattern_len, IDispatch* lbl, EXCEPINFO* excep) {
  // The refusal must come before the flag is touched, or a nested call would clear it for the
  // search still running.
  if (searching_) return RaiseError(WalkError{kBusyNumber, kBusyText}, excep);
  searching_ = true;
  AddRef();  // the control stays alive even if the host drops it during a yield
  HRESULT hr = S_OK;
  // COM callers cannot receive C++ exceptions, so they are converted to result codes here.
  try {
    // The host only borrows both pointers; Invoke and SearchFile hold the references until this
    // call returns.
    CallerObjects host(list, lbl);
    trawlbox::SearchFile(host, std::wstring(start, start_len), std::wstring(pattern, pattern_len));
  } catch (const WalkError& error) {
    hr = RaiseError(error, excep);
  } catch (const std::bad_alloc&) {
    hr = RaiseError(OutOfMemoryError(), excep);
  } catch (...) {
    hr = RaiseError(InternalError(), excep);
  }
  // Clear the flag before Release, which may delete the control; no member is touched after it.
  searching_ = false;
  Release();
  return hr;
}

// ---- ISupportErrorInfo -------------------------------------------------------

STDMETHODIMP TrawlerControl::InterfaceSupportsErrorInfo(REFIID riid) {
  // S_OK tells a client that the thread's error object is meaningful after a failed _Trawler call.
  return riid == IID__Trawler ? S_OK : S_FALSE;
}

}  // namespace trawlbox
