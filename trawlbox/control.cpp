#include "control.h"

#include <new>
#include <string>

#include "automation.h"
#include "caller_objects.h"
#include "module.h"
#include "walk.h"

namespace trawlbox {
namespace {

// A one-line banner that names the component; seen only in a form designer.
const wchar_t kBanner[] = L"Trawl Box \x2014 Kelvarin file search";
const wchar_t kErrorSource[] = L"Trawlbox";
const wchar_t kMethodName[] = L"SearchFile";
const wchar_t* const kParamNames[] = {L"List", L"StartDir", L"FilePattern", L"lbl"};
constexpr UINT kParamCount = 4;
// Error reported when SearchFile is called while a search of the same
// control is still running (from inside one of its yields).
constexpr long kBusyNumber = 5;
const wchar_t kBusyText[] = L"SearchFile is already running on this control";

// Persisted form of the control's state: a format number and its extent.
constexpr DWORD kStreamFormat = 1;
constexpr LONG kMaxExtent = 1000000;  // HIMETRIC, 10 m: anything larger is damage

LONG TwipsToHimetric(LONG twips) { return MulDiv(twips, 2540, 1440); }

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
  automation::FillException(automation::Failure{error.number, error.description}, kErrorSource, excep);
  return scode;
}

// Finds the object that an argument holds: by value or by reference, directly
// or inside a variant. Returns an added reference (or null for Nothing).
HRESULT ObjectArgument(const VARIANT* arg, IDispatch** out) {
  *out = nullptr;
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
    case VT_ERROR:
      return arg->scode == DISP_E_PARAMNOTFOUND ? DISP_E_PARAMNOTOPTIONAL : DISP_E_TYPEMISMATCH;
    default: return DISP_E_TYPEMISMATCH;
  }
  if (unknown)
    return unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out)) == S_OK ? S_OK
                                                                                        : DISP_E_TYPEMISMATCH;
  if (*out) (*out)->AddRef();
  return S_OK;
}

// IEnumConnectionPoints over the control's one connection point.
class OnePointEnum final : public IEnumConnectionPoints {
 public:
  OnePointEnum(IConnectionPoint* point, ULONG pos) : point_(point), pos_(pos) { point_->AddRef(); }
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IEnumConnectionPoints) {
      *out = static_cast<IEnumConnectionPoints*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&refs_); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG n = InterlockedDecrement(&refs_);
    if (!n) delete this;
    return n;
  }
  STDMETHODIMP Next(ULONG count, IConnectionPoint** out, ULONG* fetched) override {
    if (!out || (count != 1 && !fetched)) return E_POINTER;
    ULONG n = 0;
    if (count > 0 && pos_ == 0) {
      out[0] = point_;
      point_->AddRef();
      pos_ = 1;
      n = 1;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    ULONG left = 1 - pos_;
    pos_ = count >= left ? 1 : pos_ + count;
    return count <= left ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    pos_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumConnectionPoints** out) override {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) OnePointEnum(point_, pos_);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

 private:
  ~OnePointEnum() { point_->Release(); }
  LONG refs_ = 1;
  IConnectionPoint* point_;
  ULONG pos_;
};

}  // namespace

// ---- Connection point ------------------------------------------------------

EventConnectionPoint::~EventConnectionPoint() {
  for (auto& c : connections_) c.sink->Release();
}

STDMETHODIMP EventConnectionPoint::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
    *out = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}
STDMETHODIMP_(ULONG) EventConnectionPoint::AddRef() { return owner_->AddRef(); }
STDMETHODIMP_(ULONG) EventConnectionPoint::Release() { return owner_->Release(); }

STDMETHODIMP EventConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = DIID___Trawler;
  return S_OK;
}

STDMETHODIMP EventConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
  if (!out) return E_POINTER;
  *out = static_cast<IConnectionPointContainer*>(owner_);
  (*out)->AddRef();
  return S_OK;
}

STDMETHODIMP EventConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_POINTER;
  IUnknown* held = nullptr;
  if (FAILED(sink->QueryInterface(DIID___Trawler, reinterpret_cast<void**>(&held))) &&
      FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&held))))
    return CONNECT_E_CANNOTCONNECT;
  try {
    connections_.push_back(Connection{next_cookie_, held});
  } catch (const std::bad_alloc&) {
    held->Release();
    return E_OUTOFMEMORY;
  }
  *cookie = next_cookie_++;
  return S_OK;
}

STDMETHODIMP EventConnectionPoint::Unadvise(DWORD cookie) {
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    if (it->cookie == cookie) {
      IUnknown* sink = it->sink;
      connections_.erase(it);
      sink->Release();
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

STDMETHODIMP EventConnectionPoint::EnumConnections(IEnumConnections** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

// ---- Control: life and identity ------------------------------------------

TrawlerControl::TrawlerControl() : events_(this) {
  extent_.cx = TwipsToHimetric(TRAWLER_WIDTH_TWIPS);
  extent_.cy = TwipsToHimetric(TRAWLER_HEIGHT_TWIPS);
  ObjectCreated();
}

TrawlerControl::~TrawlerControl() {
  if (site_) site_->Release();
  if (advise_holder_) advise_holder_->Release();
  if (view_sink_) view_sink_->Release();
  if (type_lib_) type_lib_->Release();
  ObjectDestroyed();
}

STDMETHODIMP TrawlerControl::QueryInterface(REFIID riid, void** out) {
  if (!out) return E_POINTER;
  void* p = nullptr;
  if (riid == IID_IUnknown) p = Identity();
  else if (riid == IID_IDispatch || riid == IID__Trawler) p = static_cast<_Trawler*>(this);
  else if (riid == IID_IOleObject) p = static_cast<IOleObject*>(this);
  else if (riid == IID_IOleControl) p = static_cast<IOleControl*>(this);
  else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject) p = static_cast<IOleInPlaceObject*>(this);
  else if (riid == IID_IPersist || riid == IID_IPersistStreamInit) p = static_cast<IPersistStreamInit*>(this);
  else if (riid == IID_IPersistPropertyBag) p = static_cast<IPersistPropertyBag*>(this);
  else if (riid == IID_IViewObject || riid == IID_IViewObject2) p = static_cast<IViewObject2*>(this);
  else if (riid == IID_IProvideClassInfo || riid == IID_IProvideClassInfo2)
    p = static_cast<IProvideClassInfo2*>(this);
  else if (riid == IID_IConnectionPointContainer) p = static_cast<IConnectionPointContainer*>(this);
  else if (riid == IID_ISupportErrorInfo) p = static_cast<ISupportErrorInfo*>(this);
  *out = p;
  if (!p) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) TrawlerControl::AddRef() { return InterlockedIncrement(&refs_); }

STDMETHODIMP_(ULONG) TrawlerControl::Release() {
  LONG n = InterlockedDecrement(&refs_);
  if (n == 0) delete this;
  return n;
}

HRESULT TrawlerControl::LoadTypeInfo(REFGUID guid, ITypeInfo** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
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
    if (p < 0 || p >= static_cast<DISPID>(kParamCount) || filled[p]) {
      if (arg_err) *arg_err = i;
      return DISP_E_PARAMNOTFOUND;
    }
    slot[p] = i;
    filled[p] = true;
  }
  UINT positional = params->cArgs - params->cNamedArgs;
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
  if (FAILED(hr = ObjectArgument(&params->rgvarg[slot[0]], &list))) bad = slot[0];
  else if (FAILED(hr = automation::VariantText(&params->rgvarg[slot[1]], start))) bad = slot[1];
  else if (FAILED(hr = automation::VariantText(&params->rgvarg[slot[2]], pattern))) bad = slot[2];
  else if (FAILED(hr = ObjectArgument(&params->rgvarg[slot[3]], &lbl))) bad = slot[3];
  if (SUCCEEDED(hr)) {
    hr = RunSearch(list, start.c_str(), static_cast<UINT>(start.size()), pattern.c_str(),
                   static_cast<UINT>(pattern.size()), lbl, excep);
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
  if (searching_) return RaiseError(WalkError{kBusyNumber, kBusyText}, excep);
  searching_ = true;
  AddRef();  // the control stays alive even if the host drops it during a yield
  HRESULT hr = S_OK;
  try {
    CallerObjects host(list, lbl);
    trawlbox::SearchFile(host, std::wstring(start, start_len), std::wstring(pattern, pattern_len));
  } catch (const WalkError& error) {
    hr = RaiseError(error, excep);
  } catch (const std::bad_alloc&) {
    hr = RaiseError(OutOfMemoryError(), excep);
  } catch (...) {
    hr = RaiseError(InternalError(), excep);
  }
  searching_ = false;
  Release();
  return hr;
}

// ---- IOleObject -------------------------------------------------------------

STDMETHODIMP TrawlerControl::SetClientSite(IOleClientSite* site) {
  if (site) site->AddRef();
  if (site_) site_->Release();
  site_ = site;
  return S_OK;
}

STDMETHODIMP TrawlerControl::GetClientSite(IOleClientSite** site) {
  if (!site) return E_POINTER;
  *site = site_;
  if (site_) site_->AddRef();
  return S_OK;
}

STDMETHODIMP TrawlerControl::SetHostNames(LPCOLESTR, LPCOLESTR) { return S_OK; }

STDMETHODIMP TrawlerControl::Close(DWORD) {
  InPlaceDeactivate();
  if (advise_holder_) advise_holder_->SendOnClose();
  return S_OK;
}

STDMETHODIMP TrawlerControl::SetMoniker(DWORD, IMoniker*) { return E_NOTIMPL; }

STDMETHODIMP TrawlerControl::GetMoniker(DWORD, DWORD, IMoniker** mk) {
  if (mk) *mk = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP TrawlerControl::InitFromData(IDataObject*, BOOL, DWORD) { return E_NOTIMPL; }

STDMETHODIMP TrawlerControl::GetClipboardData(DWORD, IDataObject** data) {
  if (data) *data = nullptr;
  return E_NOTIMPL;
}

void TrawlerControl::ActivateInPlace() {
  if (in_place_active_ || !site_) return;
  IOleInPlaceSite* place = nullptr;
  if (FAILED(site_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&place)))) return;
  if (place->CanInPlaceActivate() == S_OK && SUCCEEDED(place->OnInPlaceActivate())) in_place_active_ = true;
  place->Release();
}

STDMETHODIMP TrawlerControl::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) {
  switch (verb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_OPEN:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
      // Nothing to show: the control has no run-time surface and no user
      // interface to activate; it only tells the site that it is active.
      ActivateInPlace();
      return S_OK;
    case OLEIVERB_HIDE:
      InPlaceDeactivate();
      return S_OK;
    case OLEIVERB_DISCARDUNDOSTATE:
      return S_OK;
    default:
      return verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
  }
}

STDMETHODIMP TrawlerControl::EnumVerbs(IEnumOLEVERB** out) {
  if (!out) return E_POINTER;
  return OleRegEnumVerbs(CLSID_Trawler, out);
}

STDMETHODIMP TrawlerControl::Update() { return S_OK; }
STDMETHODIMP TrawlerControl::IsUpToDate() { return S_OK; }

STDMETHODIMP TrawlerControl::GetUserClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_Trawler;
  return S_OK;
}

STDMETHODIMP TrawlerControl::GetUserType(DWORD form, LPOLESTR* type) {
  if (!type) return E_POINTER;
  return OleRegGetUserType(CLSID_Trawler, form, type);
}

STDMETHODIMP TrawlerControl::SetExtent(DWORD aspect, SIZEL* size) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!size) return E_POINTER;
  if (size->cx < 0 || size->cy < 0 || size->cx > kMaxExtent || size->cy > kMaxExtent) return E_INVALIDARG;
  if (size->cx != extent_.cx || size->cy != extent_.cy) dirty_ = true;
  extent_ = *size;
  return S_OK;
}

STDMETHODIMP TrawlerControl::GetExtent(DWORD aspect, SIZEL* size) {
  if (!size) return E_POINTER;
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  *size = extent_;
  return S_OK;
}

STDMETHODIMP TrawlerControl::Advise(IAdviseSink* sink, DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!sink) return E_INVALIDARG;
  if (!advise_holder_) {
    HRESULT hr = CreateOleAdviseHolder(&advise_holder_);
    if (FAILED(hr)) return hr;
  }
  return advise_holder_->Advise(sink, cookie);
}

STDMETHODIMP TrawlerControl::Unadvise(DWORD cookie) {
  return advise_holder_ ? advise_holder_->Unadvise(cookie) : OLE_E_NOCONNECTION;
}

STDMETHODIMP TrawlerControl::EnumAdvise(IEnumSTATDATA** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return advise_holder_ ? advise_holder_->EnumAdvise(out) : S_OK;
}

STDMETHODIMP TrawlerControl::GetMiscStatus(DWORD, DWORD* status) {
  if (!status) return E_POINTER;
  *status = TRAWLER_MISCSTATUS;
  return S_OK;
}

STDMETHODIMP TrawlerControl::SetColorScheme(LOGPALETTE*) { return E_NOTIMPL; }

// ---- IOleControl ------------------------------------------------------------

STDMETHODIMP TrawlerControl::GetControlInfo(CONTROLINFO* info) {
  if (!info) return E_POINTER;
  info->cb = sizeof *info;
  info->hAccel = nullptr;  // no mnemonics
  info->cAccel = 0;
  info->dwFlags = 0;
  return S_OK;
}

STDMETHODIMP TrawlerControl::OnMnemonic(MSG*) { return E_NOTIMPL; }
STDMETHODIMP TrawlerControl::OnAmbientPropertyChange(DISPID) { return S_OK; }
STDMETHODIMP TrawlerControl::FreezeEvents(BOOL) { return S_OK; }

// ---- IOleInPlaceObject ------------------------------------------------------

STDMETHODIMP TrawlerControl::GetWindow(HWND* hwnd) {
  if (!hwnd) return E_POINTER;
  *hwnd = nullptr;
  return E_FAIL;  // no window of its own: nothing is drawn at run time
}

STDMETHODIMP TrawlerControl::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

STDMETHODIMP TrawlerControl::InPlaceDeactivate() {
  if (!in_place_active_) return S_OK;
  in_place_active_ = false;
  if (site_) {
    IOleInPlaceSite* place = nullptr;
    if (SUCCEEDED(site_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&place)))) {
      place->OnInPlaceDeactivate();
      place->Release();
    }
  }
  return S_OK;
}

STDMETHODIMP TrawlerControl::UIDeactivate() { return S_OK; }
STDMETHODIMP TrawlerControl::SetObjectRects(LPCRECT, LPCRECT) { return S_OK; }
STDMETHODIMP TrawlerControl::ReactivateAndUndo() { return E_NOTIMPL; }

// ---- Persistence --------------------------------------------------------------

STDMETHODIMP TrawlerControl::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_Trawler;
  return S_OK;
}

STDMETHODIMP TrawlerControl::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

STDMETHODIMP TrawlerControl::Load(LPSTREAM stream) {
  if (!stream) return E_POINTER;
  DWORD record[3];
  ULONG got = 0;
  HRESULT hr = stream->Read(record, sizeof record, &got);
  if (FAILED(hr)) return hr;
  if (got != sizeof record) return STG_E_READFAULT;
  LONG cx = static_cast<LONG>(record[1]), cy = static_cast<LONG>(record[2]);
  if (record[0] != kStreamFormat || cx < 0 || cy < 0 || cx > kMaxExtent || cy > kMaxExtent) return E_FAIL;
  extent_.cx = cx;
  extent_.cy = cy;
  dirty_ = false;
  return S_OK;
}

STDMETHODIMP TrawlerControl::Save(LPSTREAM stream, BOOL clear_dirty) {
  if (!stream) return E_POINTER;
  DWORD record[3] = {kStreamFormat, static_cast<DWORD>(extent_.cx), static_cast<DWORD>(extent_.cy)};
  ULONG put = 0;
  HRESULT hr = stream->Write(record, sizeof record, &put);
  if (FAILED(hr)) return hr;
  if (put != sizeof record) return STG_E_WRITEFAULT;
  if (clear_dirty) dirty_ = false;
  return S_OK;
}

STDMETHODIMP TrawlerControl::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  size->QuadPart = 3 * sizeof(DWORD);
  return S_OK;
}

STDMETHODIMP TrawlerControl::InitNew() {
  extent_.cx = TwipsToHimetric(TRAWLER_WIDTH_TWIPS);
  extent_.cy = TwipsToHimetric(TRAWLER_HEIGHT_TWIPS);
  dirty_ = false;
  return S_OK;
}

// The control has no properties of its own to keep in a property bag.
STDMETHODIMP TrawlerControl::Load(IPropertyBag* bag, IErrorLog*) { return bag ? S_OK : E_POINTER; }
STDMETHODIMP TrawlerControl::Save(IPropertyBag* bag, BOOL clear_dirty, BOOL) {
  if (!bag) return E_POINTER;
  if (clear_dirty) dirty_ = false;
  return S_OK;
}

// ---- IViewObject2: the designer's banner --------------------------------------

STDMETHODIMP TrawlerControl::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds,
                                  LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
  if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
  if (!dc || !bounds) return E_INVALIDARG;
  RECT frame = {bounds->left, bounds->top, bounds->right, bounds->bottom};
  LONG width = frame.right - frame.left, height = frame.bottom - frame.top;
  if (width <= 0 || height <= 0) return S_OK;

  int saved = SaveDC(dc);
  // The picture box that holds the banner: 4575 x 615 of the control's 4590 x 630.
  RECT box = {frame.left, frame.top, frame.left + MulDiv(width, 4575, TRAWLER_WIDTH_TWIPS),
              frame.top + MulDiv(height, 615, TRAWLER_HEIGHT_TWIPS)};
  FillRect(dc, &frame, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT);
  // The label: at 0,120, 4455 x 375, centred, Arial 12 bold (240 of the 630
  // twips of height, so the text scales with the drawing).
  RECT label = {box.left, frame.top + MulDiv(height, 120, TRAWLER_HEIGHT_TWIPS),
                box.left + MulDiv(width, 4455, TRAWLER_WIDTH_TWIPS),
                frame.top + MulDiv(height, 495, TRAWLER_HEIGHT_TWIPS)};
  HFONT font = CreateFontW(-MulDiv(height, 240, TRAWLER_HEIGHT_TWIPS), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_SWISS, L"Arial");
  HGDIOBJ old_font = font ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawTextW(dc, kBanner, -1, &label, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (old_font) SelectObject(dc, old_font);
  if (font) DeleteObject(font);
  RestoreDC(dc, saved);
  return S_OK;
}

STDMETHODIMP TrawlerControl::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors) {
  if (colors) *colors = nullptr;
  return S_FALSE;  // system colours only
}

STDMETHODIMP TrawlerControl::Freeze(DWORD, LONG, void*, DWORD* freeze) {
  if (freeze) *freeze = 0;
  return E_NOTIMPL;
}

STDMETHODIMP TrawlerControl::Unfreeze(DWORD) { return E_NOTIMPL; }

STDMETHODIMP TrawlerControl::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
  if (sink) sink->AddRef();
  if (view_sink_) view_sink_->Release();
  view_sink_ = sink;
  view_aspects_ = aspects;
  view_flags_ = flags;
  return S_OK;
}

STDMETHODIMP TrawlerControl::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
  if (aspects) *aspects = view_aspects_;
  if (flags) *flags = view_flags_;
  if (sink) {
    *sink = view_sink_;
    if (view_sink_) view_sink_->AddRef();
  }
  return S_OK;
}

STDMETHODIMP TrawlerControl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
  return GetExtent(aspect, size);
}

// ---- Class information and connection points ----------------------------------

STDMETHODIMP TrawlerControl::GetClassInfo(ITypeInfo** out) { return LoadTypeInfo(CLSID_Trawler, out); }

STDMETHODIMP TrawlerControl::GetGUID(DWORD kind, GUID* guid) {
  if (!guid) return E_POINTER;
  if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) {
    *guid = GUID_NULL;
    return E_INVALIDARG;
  }
  *guid = DIID___Trawler;
  return S_OK;
}

STDMETHODIMP TrawlerControl::EnumConnectionPoints(IEnumConnectionPoints** out) {
  if (!out) return E_POINTER;
  *out = new (std::nothrow) OnePointEnum(&events_, 0);
  return *out ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP TrawlerControl::FindConnectionPoint(REFIID riid, IConnectionPoint** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (riid != DIID___Trawler) return CONNECT_E_NOCONNECTION;
  *out = &events_;
  events_.AddRef();
  return S_OK;
}

STDMETHODIMP TrawlerControl::InterfaceSupportsErrorInfo(REFIID riid) {
  return riid == IID__Trawler ? S_OK : S_FALSE;
}

}  // namespace trawlbox
