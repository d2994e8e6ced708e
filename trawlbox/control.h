// The Trawler control object: the dual interface _Trawler with SearchFile,
// and the interfaces a container uses to site, activate, persist and draw a
// control that is invisible at run time.
#pragma once
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <vector>

#include "automation/com_object.h"
#include "trawlbox/trawler.h"

namespace trawlbox {

// Declared ahead because the connection point stores a pointer to its owner, while the control
// holds the connection point by value and so needs its full definition first.
class TrawlerControl;

// The one connection point, for the event interface __Trawler. It accepts
// sinks and never calls them: the control raises no events. Its references
// count on the control that owns it.
class EventConnectionPoint final
    : public automation::ComObject<automation::Lifetime::kLivesElsewhere, IConnectionPoint> {
 public:
  // Called while the control is still being constructed, so the pointer may only be stored here,
  // not used.
  explicit EventConnectionPoint(TrawlerControl* owner) : owner_(owner) {}
  ~EventConnectionPoint();

  // Forwarded to the control, since this object is a member of it and cannot be freed on its own.
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP GetConnectionInterface(IID* iid) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** out) override;
  // Keeps a reference to the sink until Unadvise or destruction. The cookie is 0 on failure.
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override;
  STDMETHODIMP EnumConnections(IEnumConnections** out) override;

 private:
  // One accepted sink. The entry owns the reference in sink, which Unadvise or the destructor
  // gives back.
  struct Connection {
    DWORD cookie;
    IUnknown* sink;
  };
  // Not counted: the control contains this object and outlives it, and a reference from here would
  // keep the control alive for good.
  TrawlerControl* owner_;
  std::vector<Connection> connections_;
  // Starts at 1 so that 0, which Advise writes on failure, does not name the first connection.
  DWORD next_cookie_ = 1;
};

// Its identity is the dual interface, the first listed; it is made with new
// and goes with its last reference. Identity, dispatch and the search are in
// control.cpp; what a container asks of an invisible control (OLE object,
// in-place object, persistence, view, class information and connection
// points) is in control_ole.cpp.
class TrawlerControl final
    : public automation::ComObject<automation::Lifetime::kDeleteOnLastRelease,
                                   automation::Face<_Trawler, IDispatch>,
                                   IOleObject,
                                   IOleControl,
                                   automation::Face<IOleInPlaceObject, IOleWindow>,
                                   automation::Face<IPersistStreamInit, IPersist>,
                                   IPersistPropertyBag,
                                   automation::Face<IViewObject2, IViewObject>,
                                   automation::Face<IProvideClassInfo2, IProvideClassInfo>,
                                   IConnectionPointContainer,
                                   ISupportErrorInfo> {
 public:
  TrawlerControl();

  // IDispatch
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** out) override;
  // Resolves the method name and, after it, parameter names, ignoring case.
  STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  // Accepts only SearchFile, called as a method with exactly four arguments, positional or named.
  // A failed search comes back as DISP_E_EXCEPTION with its details in excep.
  STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* excep, UINT* arg_err) override;
  // _Trawler
  STDMETHODIMP SearchFile(IDispatch** List, BSTR* StartDir, BSTR* FilePattern, IDispatch** lbl,
                          VARIANT* result) override;

  // IOleObject
  STDMETHODIMP SetClientSite(IOleClientSite* site) override;
  STDMETHODIMP GetClientSite(IOleClientSite** site) override;
  STDMETHODIMP SetHostNames(LPCOLESTR app, LPCOLESTR obj) override;
  // Deactivates first, then notifies the advise sinks. The save option is ignored.
  STDMETHODIMP Close(DWORD save) override;
  STDMETHODIMP SetMoniker(DWORD which, IMoniker* mk) override;
  STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** mk) override;
  STDMETHODIMP InitFromData(IDataObject* data, BOOL creation, DWORD reserved) override;
  STDMETHODIMP GetClipboardData(DWORD reserved, IDataObject** data) override;
  // The showing verbs mark the control active in place through the stored site; the site, parent
  // window and rectangle passed in are ignored.
  STDMETHODIMP DoVerb(LONG verb, LPMSG msg, IOleClientSite* site, LONG index, HWND parent,
                      LPCRECT rect) override;
  STDMETHODIMP EnumVerbs(IEnumOLEVERB** out) override;
  STDMETHODIMP Update() override;
  STDMETHODIMP IsUpToDate() override;
  STDMETHODIMP GetUserClassID(CLSID* clsid) override;
  STDMETHODIMP GetUserType(DWORD form, LPOLESTR* type) override;
  // Takes HIMETRIC, for the content aspect only; sides outside 0 to 1000000 are refused.
  STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override;
  // The IOleObject form. The IViewObject2 overload further down forwards here, so both report the
  // same size.
  STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override;
  STDMETHODIMP Advise(IAdviseSink* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override;
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** out) override;
  STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
  STDMETHODIMP SetColorScheme(LOGPALETTE* palette) override;

  // IOleControl
  STDMETHODIMP GetControlInfo(CONTROLINFO* info) override;
  STDMETHODIMP OnMnemonic(MSG* msg) override;
  STDMETHODIMP OnAmbientPropertyChange(DISPID id) override;
  STDMETHODIMP FreezeEvents(BOOL freeze) override;

  // IOleWindow / IOleInPlaceObject
  STDMETHODIMP GetWindow(HWND* hwnd) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL enter) override;
  STDMETHODIMP InPlaceDeactivate() override;
  STDMETHODIMP UIDeactivate() override;
  STDMETHODIMP SetObjectRects(LPCRECT pos, LPCRECT clip) override;
  STDMETHODIMP ReactivateAndUndo() override;

  // IPersist / IPersistStreamInit / IPersistPropertyBag
  STDMETHODIMP GetClassID(CLSID* clsid) override;
  STDMETHODIMP IsDirty() override;
  // Replaces the extent only once the whole record has been read and checked.
  STDMETHODIMP Load(LPSTREAM stream) override;
  STDMETHODIMP Save(LPSTREAM stream, BOOL clear_dirty) override;
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
  // Resets the extent to the design size and clears the dirty flag. The constructor calls it too,
  // so a control that is never loaded still has a valid extent.
  STDMETHODIMP InitNew() override;
  STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* log) override;
  STDMETHODIMP Save(IPropertyBag* bag, BOOL clear_dirty, BOOL save_all) override;

  // IViewObject / IViewObject2
  STDMETHODIMP Draw(DWORD aspect, LONG index, void* aspect_info, DVTARGETDEVICE* target, HDC target_dc,
                    HDC dc, LPCRECTL bounds, LPCRECTL window_bounds, BOOL(STDMETHODCALLTYPE* cont)(ULONG_PTR),
                    ULONG_PTR cont_arg) override;
  STDMETHODIMP GetColorSet(DWORD aspect, LONG index, void* aspect_info, DVTARGETDEVICE* target,
                           HDC target_dc, LOGPALETTE** colors) override;
  STDMETHODIMP Freeze(DWORD aspect, LONG index, void* aspect_info, DWORD* freeze) override;
  STDMETHODIMP Unfreeze(DWORD freeze) override;
  STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
  STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
  STDMETHODIMP GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* target, LPSIZEL size) override;

  // IProvideClassInfo / IProvideClassInfo2
  STDMETHODIMP GetClassInfo(ITypeInfo** out) override;
  // Supports only the default source interface kind; any other yields GUID_NULL and E_INVALIDARG.
  STDMETHODIMP GetGUID(DWORD kind, GUID* guid) override;

  // IConnectionPointContainer
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** out) override;
  STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** out) override;

  // ISupportErrorInfo
  STDMETHODIMP InterfaceSupportsErrorInfo(REFIID riid) override;

 private:
  // Private, so that code outside cannot delete the control or put it on the stack; it goes
  // through Release.
  ~TrawlerControl() override;
  // Returns the type description for a GUID in the type library, loading the library on first use.
  HRESULT LoadTypeInfo(REFGUID guid, ITypeInfo** out);
  // Shared by Invoke and SearchFile. The caller must keep list, lbl and both texts alive
  // throughout; excep is null when called from SearchFile.
  HRESULT RunSearch(IDispatch* list, const wchar_t* start, UINT start_len, const wchar_t* pattern,
                    UINT pattern_len, IDispatch* lbl, EXCEPINFO* excep);
  void ActivateInPlace();

  // True while RunSearch is walking; a second search on this control is refused meanwhile.
  bool searching_ = false;
  // Set when SetExtent changes the size; cleared by InitNew, by a stream load, and by a save that
  // asks for it.
  bool dirty_ = false;
  // True only between a successful OnInPlaceActivate and the next InPlaceDeactivate, so the site's
  // two notifications stay paired.
  bool in_place_active_ = false;
  // Has no initial value here; the constructor fills it through InitNew.
  SIZEL extent_;  // HIMETRIC
  IOleClientSite* site_ = nullptr;
  // Created by the first Advise; null until then, which the other advise methods must allow for.
  IOleAdviseHolder* advise_holder_ = nullptr;
  IAdviseSink* view_sink_ = nullptr;
  DWORD view_aspects_ = 0;
  DWORD view_flags_ = 0;
  // Cache filled by LoadTypeInfo and released in the destructor.
  ITypeLib* type_lib_ = nullptr;
  // Shares the control's lifetime and reference count; its own destructor releases sinks still
  // connected.
  EventConnectionPoint events_;
};

}  // namespace trawlbox
