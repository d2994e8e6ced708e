// Trawlkit.Trawler hosted as a control by the platform's own control-hosting
// window class of atl.dll, created by its ProgID.
#include <gtest/gtest.h>

#include "tests/support/memory_bitmap.h"
#include "tests/trawlbox/test_support.h"

using namespace trawltest;

namespace {

// A sink for the event interface; the control never calls it.
class EventSink : public automation::ComObject<automation::Lifetime::kLivesElsewhere, IDispatch> {
 public:
  // The event interface has no members of its own: it is answered by IDispatch.
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    // A request for DIID___Trawler is passed on as one for IID_IDispatch, and other ids go through
    // unchanged. A connection point usually asks a new sink for its own event interface, so Advise
    // in the last test depends on this mapping.
    return ComObject::QueryInterface(IsEqualIID(riid, DIID___Trawler) ? IID_IDispatch : riid, out);
  }
  STDMETHODIMP GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    // Counted whatever the member id, so an event of any kind would show up in the count.
    ++calls;
    return S_OK;
  }
  int calls = 0;
};

// Builds a frame, an ATL host window in it and the control inside that, afresh for each test. A
// failed ASSERT in SetUp skips the test body but still runs TearDown, which is why the handles
// start null and are checked there.
class HostingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The module stays loaded after the test, since the window class registered from it lives on
    // for the process and its window procedure is code in atl.dll.
    atl = LoadLibraryW(L"atl.dll");
    ASSERT_NE(atl, nullptr) << "atl.dll is not there";
    auto init = Export<BOOL(WINAPI*)()>(atl, "AtlAxWinInit");
    get_control = Export<HRESULT(WINAPI*)(HWND, IUnknown**)>(atl, "AtlAxGetControl");
    ASSERT_TRUE(init && get_control);
    // Wine's AtlAxWinInit answers FALSE once the class is registered, so
    // the class is made once per process.
    static const bool registered = init();
    // The static holds the answer of the first call, so later tests check that stored result and
    // do not call init again.
    ASSERT_TRUE(registered);
    // A parent for the child window below. It is never shown, so nothing appears on the screen
    // although the host has WS_VISIBLE.
    frame = CreateWindowExW(0, L"STATIC", L"Trawlbox hosting test", WS_OVERLAPPEDWINDOW, 0, 0, 400, 200, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    // AtlAxWin takes its window text as the name of the control to create. The empty wide literal
    // in front turns the narrow ProgID macro into a wide string.
    host = CreateWindowExW(0, L"AtlAxWin", L"" TRAWLER_PROGID, WS_CHILD | WS_VISIBLE, 10, 10, 306, 42, frame,
                           nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr) << "AtlAxWin did not create a window for " TRAWLER_PROGID;
    // AtlAxGetControl hands out a counted reference, which TearDown releases.
    ASSERT_EQ(get_control(host, &control), S_OK);
    ASSERT_NE(control, nullptr);
  }
  void TearDown() override {
    // The test's reference goes before the host is destroyed, and the host before the frame,
    // because destroying the frame first would also destroy its child and leave a dead handle in
    // host.
    if (control) control->Release();
    if (host) DestroyWindow(host);
    if (frame) DestroyWindow(frame);
    // Empties the thread's queue so that messages left by these windows do not reach the next
    // test.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }

  // As a member it is constructed before SetUp and destroyed after TearDown, so OLE is up for as
  // long as the control is referenced.
  ComApartment com;
  HMODULE atl = nullptr;
  HRESULT(WINAPI* get_control)(HWND, IUnknown**) = nullptr;
  HWND frame = nullptr;
  HWND host = nullptr;
  IUnknown* control = nullptr;
};

}  // namespace

TEST_F(HostingTest, HostedControlIsSitedAndSearches) {
  IOleObject* ole = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)), S_OK);
  IOleClientSite* site = nullptr;
  EXPECT_EQ(ole->GetClientSite(&site), S_OK);
  EXPECT_NE(site, nullptr) << "the container set its site";
  if (site) site->Release();
  DWORD status = 0;
  EXPECT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &status), S_OK);
  // 0x20591 is 132497 in decimal, the text the registration test expects under MiscStatus.
  EXPECT_EQ(status, 0x20591u);
  SIZEL extent = {};  // whatever the container has set
  EXPECT_EQ(ole->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
  EXPECT_GT(extent.cx, 0);
  EXPECT_GT(extent.cy, 0);
  // The verbs run in this order on one control. OLEOBJ_S_INVALIDVERB is itself a success code, so
  // the results are compared exactly; a SUCCEEDED test could not tell an unknown verb from an
  // accepted one.
  struct Verb {
    LONG verb;
    HRESULT expected;
  } verbs[] = {{OLEIVERB_PRIMARY, S_OK},         {OLEIVERB_SHOW, S_OK},   {OLEIVERB_INPLACEACTIVATE, S_OK},
               {OLEIVERB_UIACTIVATE, S_OK},      {OLEIVERB_HIDE, S_OK},   {OLEIVERB_DISCARDUNDOSTATE, S_OK},
               {7, OLEOBJ_S_INVALIDVERB}};
  for (const Verb& v : verbs) {
    RECT r = {0, 0, 306, 42};
    EXPECT_EQ(ole->DoVerb(v.verb, nullptr, nullptr, 0, host, &r), v.expected) << "verb " << v.verb;
  }
  CLSID clsid = {};
  EXPECT_EQ(ole->GetUserClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_Trawler));
  ole->Release();

  // The matching file lies one folder below the start folder, so finding it also shows that the
  // search descends.
  TempTree tree(L"C:", L"trawlbox-hosted", {L"sub\\", L"sub\\found.txt"});
  IDispatch* disp = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp)), S_OK);
  RecordingList list;
  RecordingCaption caption;
  VARIANT args[4];
  for (VARIANT& v : args) VariantInit(&v);
  args[3].vt = VT_DISPATCH, args[3].pdispVal = &list;  // rgvarg holds the arguments last to first
  args[2].vt = VT_BSTR, args[2].bstrVal = SysAllocString(tree.Root().c_str());
  args[1].vt = VT_BSTR, args[1].bstrVal = SysAllocString(L"*.txt");
  args[0].vt = VT_DISPATCH, args[0].pdispVal = &caption;
  DISPPARAMS params = {args, nullptr, 4, 0};
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(disp->Invoke(TRAWLER_DISPID_SEARCHFILE, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr),
            S_OK);
  EXPECT_EQ(result.vt, VT_EMPTY);
  EXPECT_EQ(list.texts, std::vector<std::wstring>{tree.Path(L"sub\\found.txt")});
  // Back to the test's own reference: the control kept none after the call.
  EXPECT_EQ(list.Refs(), 1u);
  // Only the two strings are cleared. The object arguments were stored without AddRef, and
  // VariantClear would release a reference nobody took.
  VariantClear(&args[2]);
  VariantClear(&args[1]);
  disp->Release();
}

TEST_F(HostingTest, DrawsItsBannerForADesigner) {
  IViewObject2* view = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IViewObject2, reinterpret_cast<void**>(&view)), S_OK);
  SIZEL extent = {};
  EXPECT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent), S_OK);
  EXPECT_GT(extent.cx, 0);

  const int w = 306, h = 42;  // 4590 x 630 twips at 96 dpi
  testsupport::MemoryBitmap bitmap(w, h);
  ASSERT_TRUE(bitmap.ok());
  HDC dc = bitmap.dc();
  // Fills the bitmap with a known colour before drawing, so that untouched pixels can be told from
  // painted ones.
  const DWORD kMarker = 0x00123456;
  uint32_t* px = bitmap.pixels();
  for (int i = 0; i < w * h; ++i) px[i] = kMarker;
  RECTL bounds = {0, 0, w, h};
  EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), S_OK);
  px = bitmap.pixels();
  int changed = 0, background = 0;
  DWORD face = GetSysColor(COLOR_BTNFACE);
  // A COLORREF keeps red in the low byte, a 32-bit bitmap pixel keeps blue there, so the two are
  // swapped: 0x00C8D0D4 becomes 0x00D4D0C8.
  DWORD face_px = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
  for (int i = 0; i < w * h; ++i) {
    if ((px[i] & 0xFFFFFF) != kMarker) ++changed;
    if ((px[i] & 0xFFFFFF) == face_px) ++background;
  }
  // 306 x 42 is 12852 pixels, so more than 6426 must have changed.
  EXPECT_GT(changed, w * h / 2) << "the banner covers the control";
  EXPECT_LT(background, changed) << "text and border are drawn on the face";
  EXPECT_EQ(view->Draw(DVASPECT_ICON, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0), DV_E_DVASPECT);
  view->Release();
}

TEST_F(HostingTest, ClassInfoAndTheEmptyEventInterface) {
  IProvideClassInfo2* pci = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&pci)), S_OK);
  GUID source = {};
  EXPECT_EQ(pci->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
  EXPECT_TRUE(IsEqualGUID(source, DIID___Trawler));
  ITypeInfo* info = nullptr;
  ASSERT_EQ(pci->GetClassInfo(&info), S_OK);
  TYPEATTR* ta = nullptr;
  info->GetTypeAttr(&ta);
  EXPECT_TRUE(IsEqualGUID(ta->guid, CLSID_Trawler));
  info->ReleaseTypeAttr(ta);
  info->Release();
  pci->Release();

  IConnectionPointContainer* cpc = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc)), S_OK);
  IConnectionPoint* cp = nullptr;
  // The lookup goes by exact id: IDispatch is refused although the event interface is a dispatch
  // interface.
  EXPECT_EQ(cpc->FindConnectionPoint(IID_IDispatch, &cp), CONNECT_E_NOCONNECTION);
  ASSERT_EQ(cpc->FindConnectionPoint(DIID___Trawler, &cp), S_OK);
  IID iid = {};
  EXPECT_EQ(cp->GetConnectionInterface(&iid), S_OK);
  EXPECT_TRUE(IsEqualIID(iid, DIID___Trawler));
  EventSink sink;
  DWORD cookie = 0;
  EXPECT_EQ(cp->Advise(&sink, &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  // One reference is the test's and one the connection's. The sink is on the stack, so it must be
  // unadvised before the test ends.
  EXPECT_EQ(sink.Refs(), 2u) << "the connection holds the sink";
  EXPECT_EQ(cp->Unadvise(cookie), S_OK);
  EXPECT_EQ(cp->Unadvise(cookie), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(sink.Refs(), 1u);
  EXPECT_EQ(sink.calls, 0);
  IEnumConnectionPoints* points = nullptr;
  ASSERT_EQ(cpc->EnumConnectionPoints(&points), S_OK);
  IConnectionPoint* first = nullptr;
  ULONG fetched = 0;
  EXPECT_EQ(points->Next(1, &first, &fetched), S_OK);
  EXPECT_EQ(first, cp);
  if (first) first->Release();
  // A second step finds nothing more, so the container has exactly one connection point.
  EXPECT_EQ(points->Next(1, &first, &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
  points->Release();
  cp->Release();
  cpc->Release();

  IOleControl* ctl = nullptr;
  ASSERT_EQ(control->QueryInterface(IID_IOleControl, reinterpret_cast<void**>(&ctl)), S_OK);
  CONTROLINFO ci = {};
  // The caller states the structure's size before the call.
  ci.cb = sizeof ci;
  EXPECT_EQ(ctl->GetControlInfo(&ci), S_OK);
  EXPECT_EQ(ci.cAccel, 0);
  ctl->Release();
}
