// What a container asks of the control: the OLE object and in-place object
// of a control that is invisible at run time, its persistence, the view that
// draws its banner in a form designer, its class information and its one
// connection point.
#include "trawlbox/control.h"

#include <new>

namespace trawlbox {
namespace {

// A one-line banner that names the component; seen only in a form designer.
const wchar_t kBanner[] = L"Trawl Box \x2014 Kelvarin file search";

// Persisted form of the control's state: a format number and its extent.
constexpr DWORD kStreamFormat = 1;
// SetExtent and the stream Load apply the same limit, so a size accepted by one can be saved and
// read back by the other.
constexpr LONG kMaxExtent = 1000000;  // HIMETRIC, 10 m: anything larger is damage

// An inch is 1440 twips or 2540 HIMETRIC units. MulDiv rounds to nearest: 4590 twips give 8096 and
// 630 give 1111.
LONG TwipsToHimetric(LONG twips) { return MulDiv(twips, 2540, 1440); }

// IEnumConnectionPoints over the control's one connection point.
class OnePointEnum final
    : public automation::ComObject<automation::Lifetime::kDeleteOnLastRelease, IEnumConnectionPoints> {
 public:
  // The reference taken here counts on the control, so an enumerator still in use keeps the
  // control alive.
  OnePointEnum(IConnectionPoint* point, ULONG pos) : point_(point), pos_(pos) { point_->AddRef(); }
  STDMETHODIMP Next(ULONG count, IConnectionPoint** out, ULONG* fetched) override {
    // COM lets fetched be null only when exactly one item is asked for; otherwise the caller could
    // not tell how many arrived.
    if (!out || (count != 1 && !fetched)) return E_POINTER;
    ULONG n = 0;
    // pos_ is 0 before the single item and 1 after it. Asking for 3 from the start returns one
    // item and S_FALSE; asking again returns none.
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
    // Comparing with what is left keeps pos_ within 0 and 1 however large count is. Skipping 2
    // from the start moves to the end and returns S_FALSE.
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
  // Balances the AddRef in the constructor, which Clone runs as well, so each copy holds its own
  // reference.
  ~OnePointEnum() override { point_->Release(); }
  IConnectionPoint* point_;
  ULONG pos_;
};

}  // namespace

// ---- Connection point ------------------------------------------------------

EventConnectionPoint::~EventConnectionPoint() {
  // Sinks that never called Unadvise are let go here, when the control itself is destroyed.
  for (auto& c : connections_) c.sink->Release();
}

// Its references are the control's: a connection point keeps its container alive.
STDMETHODIMP_(ULONG) EventConnectionPoint::AddRef() { return owner_->AddRef(); }
// May destroy the control and this object with it, so nothing here may be used after the last
// reference goes.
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
  // A sink may answer for the event interface itself or only for plain IDispatch; either is
  // accepted. Whichever query succeeds leaves an added reference in held.
  if (FAILED(sink->QueryInterface(DIID___Trawler, reinterpret_cast<void**>(&held))) &&
      FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&held))))
    return CONNECT_E_CANNOTCONNECT;
  try {
    connections_.push_back(Connection{next_cookie_, held});
  } catch (const std::bad_alloc&) {
    // The entry was not stored, so the reference from QueryInterface has to be given back here.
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
      // The entry is removed before its sink is released, so a sink that calls back during Release
      // finds the list already consistent. The erase invalidates the iterator, hence the immediate
      // return.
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

// ---- IOleObject -------------------------------------------------------------

STDMETHODIMP TrawlerControl::SetClientSite(IOleClientSite* site) {
  // The new site is referenced before the old one is released, so setting the same site again
  // cannot drop its last reference.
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
  // Done while site_ is still set, so that the site gets its deactivation notice.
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
  // A repeated show verb must not notify the site twice, and without a site there is nobody to
  // ask.
  if (in_place_active_ || !site_) return;
  IOleInPlaceSite* place = nullptr;
  if (FAILED(site_->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&place)))) return;
  // The flag is set only if the site agrees and its activation call succeeds. Otherwise the
  // control stays inactive and InPlaceDeactivate sends no unmatched notice.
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
      // Returned even when the site declined the activation or none is set.
      return S_OK;
    case OLEIVERB_HIDE:
      InPlaceDeactivate();
      return S_OK;
    case OLEIVERB_DISCARDUNDOSTATE:
      return S_OK;
    default:
      // Positive numbers are verbs an object defines itself; an unknown one gets a success code
      // that says so. An unsupported negative, predefined verb is an error.
      return verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
  }
}

STDMETHODIMP TrawlerControl::EnumVerbs(IEnumOLEVERB** out) {
  if (!out) return E_POINTER;
  // The verbs are read from the class's registry entries, so they depend on how the control was
  // registered.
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
  // Checked before anything changes, so a refused size leaves both the extent and the dirty flag
  // alone.
  if (size->cx < 0 || size->cy < 0 || size->cx > kMaxExtent || size->cy > kMaxExtent) return E_INVALIDARG;
  // Setting the size it already has does not make the control dirty, which spares the container a
  // needless save.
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
  // The holder is made on demand; from then on it keeps the sinks and hands out the cookies.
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
  // With no holder there are no sinks, which is reported as success with a null enumerator.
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
  // Containers must therefore take the failure as normal for this control and not expect a handle.
  return E_FAIL;  // no window of its own: nothing is drawn at run time
}

STDMETHODIMP TrawlerControl::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

STDMETHODIMP TrawlerControl::InPlaceDeactivate() {
  if (!in_place_active_) return S_OK;
  // Cleared before the site is called, so a site that calls back into this method returns at once
  // and is not notified twice.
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

// S_FALSE means clean; since it is a success code too, callers have to compare with S_OK.
STDMETHODIMP TrawlerControl::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

STDMETHODIMP TrawlerControl::Load(LPSTREAM stream) {
  if (!stream) return E_POINTER;
  // Three DWORDs, 12 bytes: format, width, height. Save writes the same layout and GetSizeMax
  // reports its size, so the three must change together.
  DWORD record[3];
  ULONG got = 0;
  HRESULT hr = stream->Read(record, sizeof record, &got);
  if (FAILED(hr)) return hr;
  // A stream can end early without returning a failure code, so the byte count is checked as well.
  if (got != sizeof record) return STG_E_READFAULT;
  LONG cx = static_cast<LONG>(record[1]), cy = static_cast<LONG>(record[2]);
  // The members are assigned only after this test, so a bad record leaves the control as it was. A
  // stored 0xFFFFFFFF becomes -1 in the cast and is refused as negative.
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
  // Reached only after a complete write; a failed save leaves the control dirty, so it can be
  // tried again.
  if (clear_dirty) dirty_ = false;
  return S_OK;
}

STDMETHODIMP TrawlerControl::GetSizeMax(ULARGE_INTEGER* size) {
  if (!size) return E_POINTER;
  size->QuadPart = 3 * sizeof(DWORD);
  return S_OK;
}

STDMETHODIMP TrawlerControl::InitNew() {
  // The design size is in twips while the extent is kept in HIMETRIC, hence the conversion.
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
  // An empty or inverted rectangle has nothing to draw and counts as success.
  if (width <= 0 || height <= 0) return S_OK;

  // The caller owns the device context. Background mode and text colour are changed below, and
  // RestoreDC puts them back.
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
  // A negative height asks for character height without internal leading. Drawn 42 units high, the
  // banner gets a font of -16 and a label from 8 to 33.
  HFONT font = CreateFontW(-MulDiv(height, 240, TRAWLER_HEIGHT_TWIPS), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_SWISS, L"Arial");
  HGDIOBJ old_font = font ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  // The text keeps to one line and ends in an ellipsis when the label is too narrow; DT_NOPREFIX
  // makes an ampersand print as itself.
  DrawTextW(dc, kBanner, -1, &label, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  // The font must be out of the device context before it is deleted. If CreateFontW failed, the
  // text was drawn in the context's current font and both steps are skipped.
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
  // Same order as in SetClientSite: the new sink is referenced first, in case it is the one
  // already held. Null removes the sink.
  if (sink) sink->AddRef();
  if (view_sink_) view_sink_->Release();
  view_sink_ = sink;
  view_aspects_ = aspects;
  view_flags_ = flags;
  return S_OK;
}

STDMETHODIMP TrawlerControl::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
  // Each output is optional, so a caller may ask for just the part it needs. A returned sink
  // carries a reference that the caller must release.
  if (aspects) *aspects = view_aspects_;
  if (flags) *flags = view_flags_;
  if (sink) {
    *sink = view_sink_;
    if (view_sink_) view_sink_->AddRef();
  }
  return S_OK;
}

STDMETHODIMP TrawlerControl::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
  // Index and target device do not matter, as the control has one size for every device.
  return GetExtent(aspect, size);
}

// ---- Class information and connection points ----------------------------------

STDMETHODIMP TrawlerControl::GetClassInfo(ITypeInfo** out) { return LoadTypeInfo(CLSID_Trawler, out); }

STDMETHODIMP TrawlerControl::GetGUID(DWORD kind, GUID* guid) {
  if (!guid) return E_POINTER;
  // The only GUID offered is that of the default event interface, the same one the connection
  // point reports.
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
  // Only the event interface has a connection point; asking for IDispatch, for example, finds
  // none.
  if (riid != DIID___Trawler) return CONNECT_E_NOCONNECTION;
  *out = &events_;
  // This adds a reference to the control itself, so it stays alive while the caller holds the
  // connection point.
  events_.AddRef();
  return S_OK;
}

}  // namespace trawlbox
