// The results list and the form as COM objects, the list read from another
// process, and the list's deferred repaint during bursts of additions.
#include <cstdio>
#include <fstream>
#include <limits>
#include <thread>

#include "tests/support/memory_bitmap.h"
#include "tests/toolkit/test_support.h"

namespace {

using tk::Kind;
using tk::Set;

struct ListForm : tk::Form {
  ListForm()
      : tk::Form({L"ListForm", L"Not Set", 0, 0, 9000, 4500, tk::FormSet().Centered()},
                 {{L"List1", Kind::ListBox, nullptr, 120, 120, 8000, 3000, Set()}}) {}
  tk::ListBox& List1 = Get<tk::ListBox>(L"List1");
};

// Runs body on a thread of the multithreaded apartment with a proxy of obj,
// so every call crosses apartments through COM's own marshalling; the test
// thread serves the calls meanwhile.
template <class Body>
void CallThroughProxy(IDispatch* obj, Body body) {
  IStream* stream = nullptr;
  ASSERT_EQ(S_OK, CoMarshalInterThreadInterfaceInStream(IID_IDispatch, obj, &stream));
  bool done = false;
  std::thread worker([&] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IDispatch* proxy = nullptr;
    if (SUCCEEDED(CoGetInterfaceAndReleaseStream(stream, IID_IDispatch, reinterpret_cast<void**>(&proxy)))) {
      body(proxy);
      proxy->Release();
    } else {
      ADD_FAILURE() << "no proxy";
    }
    CoUninitialize();
    done = true;
  });
  while (!done) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    tk::DoEvents();
  }
  worker.join();
}

DISPID IdOf(IDispatch* d, const wchar_t* name) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR n = const_cast<LPOLESTR>(name);
  EXPECT_EQ(S_OK, d->GetIDsOfNames(IID_NULL, &n, 1, LOCALE_USER_DEFAULT, &id)) << Narrow(name);
  return id;
}

HRESULT CallAddItem(IDispatch* d, DISPID id, VARIANT* arg, EXCEPINFO* ex) {
  DISPPARAMS p = {arg, nullptr, 1, 0};
  UINT argErr = 0;
  return d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &p, nullptr, ex, &argErr);
}

TEST(ListCom, AddItemByNameTakesTextInEveryFormTheCallersUse) {
  ListForm f;
  IDispatch* list = f.List1.Dispatch();
  ULONG before = f.List1.DispatchRefCount();
  CallThroughProxy(list, [](IDispatch* d) {
    DISPID id = IdOf(d, L"additem");
    BSTR plain = SysAllocString(L"C:\\a\\one.txt");
    BSTR byref = SysAllocString(L"C:\\a\\two.txt");
    VARIANT inner;
    VariantInit(&inner);
    V_VT(&inner) = VT_BSTR;
    V_BSTR(&inner) = SysAllocString(L"C:\\a\\three.txt");
    VARIANT a;
    struct Case { const char* form; VARTYPE vt; } cases[] = {
        {"VT_BSTR", VT_BSTR}, {"VT_BYREF|VT_BSTR", VT_BYREF | VT_BSTR}, {"VT_BYREF|VT_VARIANT", VT_BYREF | VT_VARIANT}};
    for (const auto& c : cases) {
      VariantInit(&a);
      V_VT(&a) = c.vt;
      if (c.vt == VT_BSTR) V_BSTR(&a) = plain;
      else if (c.vt == (VT_BYREF | VT_BSTR)) V_BSTRREF(&a) = &byref;
      else V_VARIANTREF(&a) = &inner;
      EXCEPINFO ex = {};
      EXPECT_EQ(S_OK, CallAddItem(d, id, &a, &ex)) << c.form;
    }
    SysFreeString(plain);
    SysFreeString(byref);
    VariantClear(&inner);
    LPOLESTR bad = const_cast<LPOLESTR>(L"RemoveAll");
    DISPID none;
    EXPECT_EQ(DISP_E_UNKNOWNNAME, d->GetIDsOfNames(IID_NULL, &bad, 1, LOCALE_USER_DEFAULT, &none));
  });
  ASSERT_EQ(3, f.List1.ListCount());
  EXPECT_EQ(L"C:\\a\\one.txt", f.List1.List(0));
  EXPECT_EQ(L"C:\\a\\two.txt", f.List1.List(1));
  EXPECT_EQ(L"C:\\a\\three.txt", f.List1.List(2));
  EXPECT_EQ(before, f.List1.DispatchRefCount()) << "the proxy's references all came back";
}

TEST(ListCom, AFullListRaisesError7OutOfMemory) {
  ListForm f;
  f.List1.SetVisible(false);
  for (int i = 0; i < tk::kListCapacity; ++i) f.List1.AddItem(std::to_wstring(i));
  EXPECT_EQ(32767, f.List1.ListCount());
  try {
    f.List1.AddItem(L"one too many");
    ADD_FAILURE() << "no error from a full list";
  } catch (const tk::Error& e) {
    EXPECT_EQ(7, e.number);
    EXPECT_EQ(L"Out of memory", e.description);
  }
  CallThroughProxy(f.List1.Dispatch(), [](IDispatch* d) {
    VARIANT a;
    VariantInit(&a);
    V_VT(&a) = VT_BSTR;
    V_BSTR(&a) = SysAllocString(L"C:\\more.txt");
    EXCEPINFO ex = {};
    HRESULT hr = CallAddItem(d, IdOf(d, L"AddItem"), &a, &ex);
    VariantClear(&a);
    EXPECT_EQ(DISP_E_EXCEPTION, hr);
    EXPECT_EQ(static_cast<SCODE>(0x800A0007), ex.scode);
    EXPECT_STREQ(L"Out of memory", ex.bstrDescription ? ex.bstrDescription : L"");
    SysFreeString(ex.bstrDescription);
    SysFreeString(ex.bstrSource);
    SysFreeString(ex.bstrHelpFile);
  });
  EXPECT_EQ(32767, f.List1.ListCount());
  EXPECT_EQ(L"32766", f.List1.List(32766));
}

TEST(FormCom, CaptionCanBeSetAndReadByName) {
  ListForm f;
  ULONG before = f.DispatchRefCount();
  std::wstring readBack;
  CallThroughProxy(f.Dispatch(), [&](IDispatch* d) {
    DISPID id = IdOf(d, L"Caption");
    VARIANT v;
    VariantInit(&v);
    V_VT(&v) = VT_BSTR;
    V_BSTR(&v) = SysAllocString(L"Searching C:\\Windows\\");
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS p = {&v, &put, 1, 1};
    EXPECT_EQ(S_OK, d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, nullptr));
    VariantClear(&v);
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(S_OK, d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &out, nullptr, nullptr));
    if (V_VT(&out) == VT_BSTR) readBack = V_BSTR(&out);
    VariantClear(&out);
  });
  EXPECT_EQ(L"Searching C:\\Windows\\", f.Caption());
  EXPECT_EQ(L"Searching C:\\Windows\\", readBack);
  wchar_t buf[64];
  GetWindowTextW(f.hWnd(), buf, 64);
  EXPECT_STREQ(L"Searching C:\\Windows\\", buf);
  EXPECT_EQ(before, f.DispatchRefCount());
}

TEST(ListWindow, AnotherProcessReadsTheEntriesByWindowNames) {
  ListForm f;
  const wchar_t* entries[] = {L"C:\\x\\a.txt", L"C:\\x\\b b.txt", L"C:\\x\\\x00e9t\x00e9.txt"};
  for (const wchar_t* e : entries) f.List1.AddItem(e);
  f.Show();
  wchar_t exe[MAX_PATH], temp[MAX_PATH], out[MAX_PATH];
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  GetTempPathW(MAX_PATH, temp);
  GetTempFileNameW(temp, L"tkl", 0, out);
  std::wstring cmd = std::wstring(L"\"") + exe + L"\" --read-list ListForm List1 \"" + out + L"\"";
  STARTUPINFOW si = {};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi = {};
  ASSERT_TRUE(CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  DWORD start = GetTickCount();
  while (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT && GetTickCount() - start < 60000) {
    MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 50, QS_ALLINPUT);
    tk::DoEvents();  // the reader's LB_GETTEXT is served here
  }
  DWORD code = 99;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  EXPECT_EQ(0u, code);
  std::wstring text;
  HANDLE h = CreateFileW(out, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    wchar_t buf[1024];
    DWORD got = 0;
    ReadFile(h, buf, sizeof(buf), &got, nullptr);
    text.assign(buf, got / sizeof(wchar_t));
    CloseHandle(h);
  }
  DeleteFileW(out);
  std::wstring expected;
  for (const wchar_t* e : entries) expected += std::wstring(e) + L"\n";
  EXPECT_EQ(expected, text);
}

// One turn of a message loop that is not ours, as a component's yield.
void ForeignYield() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// Turns a foreign loop until done() holds or ms have passed.
template <class Done>
bool YieldUntil(Done done, DWORD ms) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > ms) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    ForeignYield();
  }
  return true;
}

// GetTickCount's steps may be as coarse as 16 ms.
constexpr DWORD kTickSlack = 16;

// Pixels of a window's client area darker than mid-grey: the text drawn in it.
int DarkPixels(HWND w) {
  const testsupport::MemoryBitmap copy(w);
  int n = 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(copy.pixels());
  for (int i = 0; i < copy.count(); ++i, p += 4)
    if (p[0] + p[1] + p[2] < 3 * 128) ++n;
  return n;
}

struct LabelForm : tk::Form {
  LabelForm()
      : tk::Form({L"LabelForm", L"Labels", 0, 0, 6000, 2000, tk::FormSet().Centered().Back(0x00FFFFFF)},
                 {{L"Label1", Kind::Label, L"", 120, 120, 5000, 600,
                   Set().Back(0x00FFFFFF).Fore(0x00000000).WithFont(L"Tahoma", 14, true)}}) {}
  tk::Label& Label1 = Get<tk::Label>(L"Label1");
};

// A label written at every folder of a search: its window text follows each
// caption at once (for whoever reads it), its painting waits for the next
// repaint moment, and while captions keep coming at most every interval.
TEST(LabelWindow, TextFollowsAtOnceAndPaintWaitsForTheNextRepaintMoment) {
  LabelForm f;
  f.Show();
  PumpFor(150);
  HWND w = f.Label1.hWnd();
  ASSERT_EQ(0, DarkPixels(w)) << "an empty caption draws nothing";
  auto text = [&] {
    wchar_t buf[64] = {0};
    GetWindowTextW(w, buf, 64);
    return std::wstring(buf);
  };
  RECT dirty;
  f.Label1.SetCaption(L"MMMM");
  EXPECT_EQ(L"MMMM", text()) << "the window text at once";
  EXPECT_FALSE(GetUpdateRect(w, &dirty, FALSE)) << "no paint before the repaint moment";
  tk::DoEvents();
  const int drawn = DarkPixels(w);
  EXPECT_GT(drawn, 0) << "painted at the yield";
  // During a burst: written again right after that repaint, then yields of
  // another component's loop.
  const DWORD repainted = GetTickCount();
  f.Label1.SetCaption(L"");
  EXPECT_EQ(L"", text());
  ForeignYield();
  EXPECT_EQ(drawn, DarkPixels(w)) << "a yield right after a repaint leaves the label waiting";
  EXPECT_TRUE(YieldUntil([&] { return DarkPixels(w) == 0; }, 2000)) << "the repaint came round";
  EXPECT_GE(GetTickCount() - repainted + kTickSlack, tk::detail::kRepaintInterval) << "not before the interval";
  // Hidden, a label asks for no paint; shown again it shows its caption.
  f.Label1.SetVisible(false);
  f.Label1.SetCaption(L"MMMM");
  EXPECT_EQ(L"MMMM", text());
  f.Label1.SetVisible(true);
  PumpFor(50);
  EXPECT_EQ(drawn, DarkPixels(w)) << "shown with the caption it took while hidden";
}

// A form's caption written at every folder: Caption reads the new text at
// once, the window's title follows at the next repaint moment.
TEST(FormWindow, TitleFollowsTheCaptionAtTheNextRepaintMoment) {
  LabelForm f;
  f.Show();
  PumpFor(150);
  auto title = [&] {
    wchar_t buf[64] = {0};
    GetWindowTextW(f.hWnd(), buf, 64);
    return std::wstring(buf);
  };
  ASSERT_EQ(L"Labels", title());
  f.SetCaption(L"Searching C:\\");
  EXPECT_EQ(L"Searching C:\\", f.Caption()) << "the caption at once";
  EXPECT_EQ(L"Labels", title()) << "the title waits for the repaint moment";
  tk::DoEvents();
  EXPECT_EQ(L"Searching C:\\", title()) << "the title at the yield";
  const DWORD written = GetTickCount();
  f.SetCaption(L"Searching C:\\Windows");
  ForeignYield();
  EXPECT_EQ(L"Searching C:\\", title()) << "a yield right after a repaint leaves the title waiting";
  EXPECT_TRUE(YieldUntil([&] { return title() == L"Searching C:\\Windows"; }, 2000)) << "the title came round";
  EXPECT_GE(GetTickCount() - written + kTickSlack, tk::detail::kRepaintInterval) << "not before the interval";
  f.Unload();
  EXPECT_EQ(L"Labels", f.Caption()) << "unloading goes back to the design";
  EXPECT_EQ(L"Labels", title()) << "loaded again with the design's title";
}

// The system's own copy of a label's text, which other processes read with
// GetWindowText, follows the caption at the repaint moment; the window itself
// answers with the new caption at once.
TEST(LabelWindow, SystemCopyOfTheTextFollowsAtTheRepaintMoment) {
  LabelForm f;
  f.Show();
  PumpFor(150);
  HWND w = f.Label1.hWnd();
  auto systemCopy = [&] {
    wchar_t buf[64] = {0};
    InternalGetWindowText(w, buf, 64);
    return std::wstring(buf);
  };
  auto asked = [&] {
    wchar_t buf[64] = {0};
    SendMessageW(w, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buf));
    return std::wstring(buf);
  };
  f.Label1.SetCaption(L"Searching C:\\Windows");
  EXPECT_EQ(L"Searching C:\\Windows", asked()) << "asked, the window answers at once";
  EXPECT_EQ(static_cast<LRESULT>(20), SendMessageW(w, WM_GETTEXTLENGTH, 0, 0));
  wchar_t small[4] = {L'x', L'x', L'x', L'x'};
  EXPECT_EQ(static_cast<LRESULT>(3), SendMessageW(w, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(small)));
  EXPECT_EQ(std::wstring(L"Sea"), std::wstring(small)) << "cut to the buffer, terminated";
  EXPECT_EQ(L"", systemCopy()) << "the system's copy waits for the repaint moment";
  tk::DoEvents();
  EXPECT_EQ(L"Searching C:\\Windows", systemCopy()) << "and follows there";
  // A text set from outside stands in the window, as before.
  SetWindowTextW(w, L"from outside");
  EXPECT_EQ(L"from outside", asked());
  EXPECT_EQ(L"from outside", systemCopy());
}

// A form whose background takes long to paint, so that repainting its
// transparent label is slow.
constexpr DWORD kSlowPaintMs = 12;
struct SlowBackgroundForm : tk::Form {
  SlowBackgroundForm()
      : tk::Form({L"SlowBackgroundForm", L"Slow", 0, 0, 6000, 2000, tk::FormSet().Back(0x00FFFFFF)},
                 {{L"Label1", Kind::Label, L"", 120, 120, 5000, 600,
                   Set().Transparent().Fore(0x00000000).WithFont(L"Tahoma", 14, true)}}) {}
  void PaintBackground(HDC dc, int x, int y, int width, int height) override {
    if (slow) Sleep(kSlowPaintMs);
    tk::Form::PaintBackground(dc, x, y, width, height);
  }
  bool slow = false;
  tk::Label& Label1 = Get<tk::Label>(L"Label1");
};

// While changes keep coming, a window repaints at yields no more often than
// its last repaint's cost allows: a slow one waits RepaintSpacing of what it
// took, a cheap one beside it keeps the interval.
TEST(RepaintSchedule, ASlowRepaintWaitsInProportionACheapOneKeepsTheInterval) {
  SlowBackgroundForm slow;
  LabelForm cheap;
  slow.Show();
  cheap.Show();
  PumpFor(150);
  slow.slow = true;
  HWND ws = slow.Label1.hWnd(), wc = cheap.Label1.hWnd();
  slow.Label1.SetCaption(L"MMMM");
  cheap.Label1.SetCaption(L"MMMM");
  // Both repaint inside this yield, the cheap one before the slow one's paint
  // runs: counting from before the yield never makes a wait look shorter
  // than it was.
  const DWORD repainted = GetTickCount();
  tk::DoEvents();
  ASSERT_GT(DarkPixels(ws), 0) << "both painted at the yield";
  ASSERT_GT(DarkPixels(wc), 0);
  slow.Label1.SetCaption(L"");
  cheap.Label1.SetCaption(L"");
  ForeignYield();
  EXPECT_GT(DarkPixels(wc), 0) << "right after a repaint both wait";
  EXPECT_TRUE(YieldUntil([&] { return DarkPixels(wc) == 0; }, 2000)) << "the cheap label came round";
  const DWORD cheapAfter = GetTickCount() - repainted;
  EXPECT_GE(cheapAfter + kTickSlack, tk::detail::kRepaintInterval);
  EXPECT_GT(DarkPixels(ws), 0) << "the slow label still waits";
  EXPECT_TRUE(YieldUntil([&] { return DarkPixels(ws) == 0; }, 3000)) << "the slow label came round";
  const DWORD slowAfter = GetTickCount() - repainted;
  EXPECT_GE(slowAfter + kTickSlack, tk::detail::RepaintSpacing(kSlowPaintMs)) << "not before its spacing";
  EXPECT_LT(cheapAfter, slowAfter);
  slow.slow = false;
}

TEST(RepaintSchedule, SpacingIsTheIntervalOrAShareOfTheCostUpToTheMaximum) {
  struct Row { double costMs; DWORD spacing; } rows[] = {
      {0.0, 100}, {0.3, 100}, {2.0, 100}, {3.0, 150}, {5.5, 275}, {19.9, 995}, {20.0, 1000}, {400.0, 1000},
      {-1.0, 100},
  };
  for (const Row& r : rows) EXPECT_EQ(r.spacing, tk::detail::RepaintSpacing(r.costMs)) << r.costMs << " ms";
  EXPECT_EQ(tk::detail::kRepaintInterval, tk::detail::RepaintSpacing(std::numeric_limits<double>::quiet_NaN()));
}

// The width of a text in the list's own font, measured here on its own.
int TextWidthIn(HWND list, const std::wstring& text) {
  HDC dc = GetDC(list);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(list, dc);
  return size.cx;
}

// Scrolls the list all the way right, as a user drags its scroll bar, and
// tells whether the right end of a text as wide as WIDTH is then in view.
bool RightEndInView(HWND list, int width) {
  SendMessageW(list, WM_HSCROLL, MAKEWPARAM(SB_RIGHT, 0), 0);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  if (!GetScrollInfo(list, SB_HORZ, &si)) return false;
  RECT client;
  GetClientRect(list, &client);
  return width - si.nPos <= client.right;
}

// A long path is not cut off at the list's right edge: the list scrolls
// sideways as far as its widest entry, by pixels, not by characters, and no
// further once the wide entries are gone.
TEST(ListWindow, ALongEntryCanBeScrolledIntoView) {
  ListForm f;
  f.Show();
  PumpFor(50);
  HWND list = f.List1.hWnd();
  std::wstring path = L"C:\\";
  while (path.size() < 260) path += L"Folder" + std::to_wstring(path.size()) + L"\\";
  path = path.substr(0, 242) + L"\\end.txt";
  ASSERT_EQ(250u, path.size());
  const std::wstring narrow(300, L'i');       // many characters, few pixels
  const std::wstring wide(200, L'W');         // fewer characters, more pixels
  const std::wstring greek(230, L'\u03A9');  // outside ASCII: measured by the system
  ASSERT_GT(TextWidthIn(list, wide), TextWidthIn(list, narrow));
  ASSERT_GT(TextWidthIn(list, wide), TextWidthIn(list, path));
  struct Step { const char* what; std::vector<std::wstring> add; int remove; };
  const Step steps[] = {
      {"short entries fit", {L"C:\\a.txt", L"C:\\b\\c.txt"}, -1},
      {"the 250-character path", {path, L"C:\\d.txt"}, -1},
      {"a wider entry of fewer characters after a longer narrow one", {narrow, wide}, -1},
      {"the widest entry removed", {}, 5},
      {"an entry outside ASCII", {greek}, -1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    for (const std::wstring& e : step.add) f.List1.AddItem(e);
    if (step.remove >= 0) f.List1.RemoveItem(step.remove);
    tk::DoEvents();  // the next repaint moment
    RECT client;
    GetClientRect(list, &client);
    int need = 0;  // the widest entry, measured here entry by entry
    for (int i = 0; i < f.List1.ListCount(); ++i) need = std::max(need, TextWidthIn(list, f.List1.List(i)));
    if (need <= client.right) {
      EXPECT_EQ(0, f.List1.HorizontalExtent()) << "no sideways scrolling while every entry fits";
      continue;
    }
    EXPECT_GE(f.List1.HorizontalExtent(), need);
    EXPECT_LE(f.List1.HorizontalExtent(), need + 20) << "not much wider than the widest entry";
    EXPECT_TRUE(RightEndInView(list, need)) << "the widest entry's end can be scrolled into view";
  }
  f.List1.Clear();
  tk::DoEvents();
  EXPECT_EQ(0, f.List1.HorizontalExtent()) << "an empty list does not scroll sideways";
}

TEST(ListWindow, RedrawWaitsForTheNextYieldDuringABurst) {
  ListForm f;
  f.Show();
  PumpFor(50);
  const int n = 3000;
  LARGE_INTEGER freq, t0, t1, t2;
  QueryPerformanceFrequency(&freq);
  QueryPerformanceCounter(&t0);
  for (int i = 0; i < n; ++i) f.List1.AddItem(L"C:\\bench\\folder\\file" + std::to_wstring(i) + L".txt");
  QueryPerformanceCounter(&t1);
  EXPECT_TRUE(f.List1.RedrawSuspended()) << "redraw stays off while the burst lasts";
  RECT dirty;
  const DWORD beforeRepaint = GetTickCount();
  tk::DoEvents();
  QueryPerformanceCounter(&t2);
  EXPECT_FALSE(f.List1.RedrawSuspended());
  EXPECT_FALSE(GetUpdateRect(f.List1.hWnd(), &dirty, FALSE)) << "the list was painted at the yield";
  EXPECT_EQ(n, f.List1.ListCount());
  // A yield of another component (its own message loop, not ours) repaints
  // too; while additions keep coming, at most every kRepaintInterval ms: right
  // after a repaint the list waits, and its repaint comes round in that loop
  // once the interval has passed.
  const DWORD repainted = GetTickCount();
  f.List1.AddItem(L"one more");
  EXPECT_TRUE(f.List1.RedrawSuspended());
  ForeignYield();
  // Only a yield that came within the interval must leave it waiting (on a
  // loaded machine the thread can be held up longer between two lines).
  if (GetTickCount() - beforeRepaint + kTickSlack < tk::detail::kRepaintInterval) {
    EXPECT_TRUE(f.List1.RedrawSuspended()) << "a yield right after a repaint leaves the list waiting";
  }
  EXPECT_TRUE(YieldUntil([&] { return !f.List1.RedrawSuspended(); }, 2000)) << "the repaint came round";
  EXPECT_GE(GetTickCount() - repainted + kTickSlack, tk::detail::kRepaintInterval) << "not before the interval";
  EXPECT_FALSE(GetUpdateRect(f.List1.hWnd(), &dirty, FALSE)) << "painted in the same loop";
  EXPECT_EQ(L"one more", f.List1.List(n));
  // The same additions repainting after each one, for a sample of 100.
  ListForm g;
  g.Show();
  PumpFor(50);
  HWND raw = g.List1.hWnd();
  LARGE_INTEGER r0, r1;
  QueryPerformanceCounter(&r0);
  for (int i = 0; i < 100; ++i) {
    std::wstring s = L"C:\\bench\\folder\\file" + std::to_wstring(i) + L".txt";
    SendMessageW(raw, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
    UpdateWindow(raw);
  }
  QueryPerformanceCounter(&r1);
  // And plain LB_ADDSTRING with redraw off, for comparison with our AddItem.
  LARGE_INTEGER p0, p1;
  SendMessageW(raw, LB_RESETCONTENT, 0, 0);
  SendMessageW(raw, WM_SETREDRAW, FALSE, 0);
  QueryPerformanceCounter(&p0);
  for (int i = 0; i < n; ++i) {
    std::wstring s = L"C:\\bench\\folder\\file" + std::to_wstring(i) + L".txt";
    SendMessageW(raw, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
  }
  QueryPerformanceCounter(&p1);
  SendMessageW(raw, WM_SETREDRAW, TRUE, 0);
  auto ms = [&](LARGE_INTEGER a, LARGE_INTEGER b) { return 1000.0 * (b.QuadPart - a.QuadPart) / freq.QuadPart; };
  printf("[ figures ] %d plain LB_ADDSTRING with redraw off: %.1f ms\n", n, ms(p0, p1));
  double burst = ms(t0, t1), paint = ms(t1, t2), each = ms(r0, r1) / 100;
  printf("[ figures ] %d AddItem with redraw suspended: %.1f ms, repaint at the yield: %.1f ms\n", n, burst, paint);
  printf("[ figures ] repainting after each addition: %.2f ms each, %.0f ms projected for %d (%.0fx)\n", each,
         each * n, n, (burst + paint) > 0 ? each * n / (burst + paint) : 0.0);
}

}  // namespace

static HWND FindNamed(HWND parent, const std::wstring& name) {
  struct Search { std::wstring name; HWND found; } s{name, nullptr};
  struct Proc {
    static BOOL CALLBACK Visit(HWND w, LPARAM lp) {
      auto* s = reinterpret_cast<Search*>(lp);
      if (tk::WindowName(w) == s->name) {
        s->found = w;
        return FALSE;
      }
      return TRUE;
    }
  };
  WNDENUMPROC proc = Proc::Visit;
  if (parent) EnumChildWindows(parent, proc, reinterpret_cast<LPARAM>(&s));
  else EnumWindows(proc, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

int ReadListChild(int argc, char** argv) {
  if (argc < 5) return 2;
  auto wide = [](const char* s) {
    int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, s, -1, &w[0], n);
    w.resize(static_cast<size_t>(n > 0 ? n - 1 : 0));
    return w;
  };
  HWND form = FindNamed(nullptr, wide(argv[2]));
  HWND list = form ? FindNamed(form, wide(argv[3])) : nullptr;
  if (!list) return 3;
  std::wstring text;
  int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    int len = static_cast<int>(SendMessageW(list, LB_GETTEXTLEN, i, 0));
    std::wstring s(static_cast<size_t>(len) + 1, L'\0');
    len = static_cast<int>(SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&s[0])));
    s.resize(static_cast<size_t>(len > 0 ? len : 0));
    text += s + L"\n";
  }
  HANDLE h = CreateFileW(wide(argv[4]).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 4;
  DWORD put = 0;
  WriteFile(h, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &put, nullptr);
  CloseHandle(h);
  return 0;
}
