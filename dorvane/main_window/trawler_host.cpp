#include "dorvane/main_window/trawler_host.h"

#include "automation/com_object.h"
#include "trawlbox/trawler.h"

namespace dorvane {
namespace {

// The smallest client site a control can be given: it knows no container,
// no moniker and no storage, and it never shows the control.
class MinimalSite final
    : public automation::ComObject<automation::Lifetime::kDeleteOnLastRelease, IOleClientSite> {
 public:
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** m) override {
    if (m) *m = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetContainer(IOleContainer** c) override {
    if (c) *c = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }
};

CLSID g_classId = CLSID_Trawler;

}  // namespace

void TrawlerHost::setClassId(const CLSID& clsid) { g_classId = clsid; }

bool TrawlerHost::create() {
  destroy();
  IUnknown* unknown = nullptr;
  lastError_ = CoCreateInstance(g_classId, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IUnknown, reinterpret_cast<void**>(&unknown));
  if (FAILED(lastError_)) return false;
  // Place it on the form: a control flagged "set client site first" gets its
  // site before anything else is asked of it.
  if (SUCCEEDED(unknown->QueryInterface(IID_IOleObject,
                                        reinterpret_cast<void**>(&oleObject_)))) {
    site_ = new MinimalSite;
    oleObject_->SetClientSite(site_);
  }
  lastError_ = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&control_));
  unknown->Release();
  if (FAILED(lastError_)) {
    control_ = nullptr;
    destroy();
    return false;
  }
  return true;
}

void TrawlerHost::destroy() {
  if (oleObject_) {
    oleObject_->Close(OLECLOSE_NOSAVE);
    oleObject_->SetClientSite(nullptr);
    oleObject_->Release();
    oleObject_ = nullptr;
  }
  if (site_) {
    site_->Release();
    site_ = nullptr;
  }
  if (control_) {
    control_->Release();
    control_ = nullptr;
  }
}

void TrawlerHost::searchFile(IDispatch* list, const std::wstring& startDir,
                             const std::wstring& pattern, IDispatch* progress) {
  if (!control_) throw automation::FailureFromCall(lastError_ == S_OK ? E_FAIL : lastError_, nullptr);
  IDispatch* listRef = list;
  IDispatch* progressRef = progress;
  BSTR start = SysAllocStringLen(startDir.data(), static_cast<UINT>(startDir.size()));
  BSTR pat = SysAllocStringLen(pattern.data(), static_cast<UINT>(pattern.size()));
  if (!start || !pat) {
    SysFreeString(start);
    SysFreeString(pat);
    throw automation::FailureFromCall(E_OUTOFMEMORY, nullptr);
  }
  // Invoke takes its arguments last first.
  VARIANTARG args[4];
  for (VARIANTARG& a : args) VariantInit(&a);
  args[3].vt = VT_DISPATCH | VT_BYREF;  args[3].ppdispVal = &listRef;
  args[2].vt = VT_BSTR | VT_BYREF;      args[2].pbstrVal = &start;
  args[1].vt = VT_BSTR | VT_BYREF;      args[1].pbstrVal = &pat;
  args[0].vt = VT_DISPATCH | VT_BYREF;  args[0].ppdispVal = &progressRef;
  DISPPARAMS params = {args, nullptr, 4, 0};
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO excep = {};
  UINT badArg = 0;
  control_->AddRef();  // the control stays alive even if Form1 goes meanwhile
  IDispatch* control = control_;
  HRESULT hr = control->Invoke(TRAWLER_DISPID_SEARCHFILE, IID_NULL, LOCALE_USER_DEFAULT,
                               DISPATCH_METHOD, &params, &result, &excep, &badArg);
  control->Release();
  VariantClear(&result);
  // The control's own record is read before its texts are freed.
  automation::RunTimeError failure;
  if (FAILED(hr)) failure = automation::TakeFailure(hr, excep);
  automation::ClearException(excep);
  // The callee may have replaced the texts it got by reference; free what is
  // there now. The object references are borrowed and not ours to release.
  SysFreeString(start);
  SysFreeString(pat);
  if (FAILED(hr)) throw failure;
}

}  // namespace dorvane
