// Errors, units, fonts, the program object, the message pump and the
// clocks.
#include "internal.h"

#include "automation.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <map>
#include <new>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

namespace tk {

// --- errors ----------------------------------------------------------------

std::wstring ErrorDescription(long number) { return automation::StandardText(number); }

void Raise(long number, const std::wstring& description) {
  throw Error{number, description.empty() ? ErrorDescription(number) : description};
}

Error ErrorFromHResult(HRESULT hr, const EXCEPINFO* info) { return automation::FailureFromCall(hr, info); }

// Must run inside a catch block, because a bare throw with no exception in flight ends the
// process. The rethrow lets one chain of handlers sort whatever was caught. The two specific
// library types stand ahead of std::exception, their base, which would otherwise swallow them.
Error CurrentError() {
  try {
    throw;
  } catch (const Error& e) {
    return e;
  } catch (const std::bad_alloc&) {
    return Error{7, ErrorDescription(7)};
  } catch (const std::out_of_range&) {
    return Error{9, ErrorDescription(9)};
  } catch (const std::exception&) {
    return Error{51, ErrorDescription(51)};
  } catch (...) {
    return Error{51, ErrorDescription(51)};
  }
}

// Reads the number at the front of the text and ignores what follows: "  -12abc" gives -12, while
// "abc", "-" and an empty string give 0 because no digit was seen.
long LeadingNumber(const std::wstring& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
  long long v = 0;
  bool any = false;
  while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
    v = v * 10 + (text[i++] - L'0');
    // Clamping after every digit keeps v * 10 far inside long long, however many digits come. A
    // negative number may reach 2147483648, so that negating it gives the lowest 32-bit value.
    if (v > 2147483647LL) v = 2147483647LL + (negative ? 1 : 0);
    any = true;
  }
  if (!any) return 0;
  return static_cast<long>(negative ? -v : v);
}

// --- units and colours -----------------------------------------------------

static int ScreenDpi(int index) {
  static int cached[2] = {0, 0};
  int& slot = cached[index == LOGPIXELSX ? 0 : 1];
  if (!slot) {
    HDC dc = GetDC(nullptr);
    slot = dc ? GetDeviceCaps(dc, index) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    if (slot <= 0) slot = 96;
  }
  return slot;
}
int PixelsPerInchX() { return ScreenDpi(LOGPIXELSX); }
int PixelsPerInchY() { return ScreenDpi(LOGPIXELSY); }
// MulDiv works with a 64-bit product and rounds to the nearest whole number. At 96 pixels per inch
// 100 twips become 7 pixels (6.67 rounded), and 7 pixels go back to 105 twips, so a round trip
// need not restore the start value.
int TwipsToPixelsX(int twips) { return MulDiv(twips, PixelsPerInchX(), 1440); }
int TwipsToPixelsY(int twips) { return MulDiv(twips, PixelsPerInchY(), 1440); }
int PixelsToTwipsX(int pixels) { return MulDiv(pixels, 1440, PixelsPerInchX()); }
int PixelsToTwipsY(int pixels) { return MulDiv(pixels, 1440, PixelsPerInchY()); }

// A set top bit marks a system colour whose index is in the low byte: 0x8000000F asks GetSysColor
// for index 15. Other values are plain colours and lose their top byte.
COLORREF ResolveColor(COLORREF c) {
  if (c & 0x80000000u) return GetSysColor(static_cast<int>(c & 0xFF));
  return c & 0x00FFFFFFu;
}

// Reads back the atom that NameWindow stored as a window property. A window without one gives an
// empty string. Global atom names hold at most 255 characters, so the buffer is large enough.
std::wstring WindowName(HWND w) {
  ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(w, kNameProperty)));
  if (!atom) return {};
  wchar_t buf[256];
  UINT n = GlobalGetAtomNameW(atom, buf, 256);
  return std::wstring(buf, n);
}

namespace detail {

// --- registries ------------------------------------------------------------

static std::vector<Form*> g_forms;
static std::unordered_map<HWND, Control*> g_windows;
static std::vector<Deferred*> g_flush;
static bool g_flushPosted = false;  // a kFlushMessage is on its way
static bool g_flushTimed = false;   // the hidden window's kFlushTimer runs
// HiddenProc looks a timer up here before it trusts the pointer in a message, and SetClock walks
// the list to move running timers to another clock.
static std::vector<Timer*> g_running;
static HWND g_hidden = nullptr;
static bool g_inRun = false;
static bool g_ended = false;

void RegisterForm(Form* f) { g_forms.push_back(f); }
void UnregisterForm(Form* f) { g_forms.erase(std::remove(g_forms.begin(), g_forms.end(), f), g_forms.end()); }
const std::vector<Form*>& AllForms() { return g_forms; }

static int LoadedForms() {
  int n = 0;
  for (Form* f : g_forms) n += f->IsLoaded() ? 1 : 0;
  return n;
}
// Ends Run when the last loaded form goes. Outside Run nothing is posted, since a stray quit
// message would stop whichever message loop came next.
void FormUnloaded() {
  if (g_inRun && LoadedForms() == 0) PostQuitMessage(0);
}

void MapWindow(HWND w, Control* c) { g_windows[w] = c; }
void UnmapWindow(HWND w) { g_windows.erase(w); }
Control* ControlOf(HWND w) {
  auto it = g_windows.find(w);
  return it == g_windows.end() ? nullptr : it->second;
}

// Adds a reference to a global atom and hangs it on the window. Global atoms outlive the process
// that made them, so UnnameWindow has to be called before the window goes or gets another name.
void NameWindow(HWND w, const std::wstring& name) {
  ATOM atom = GlobalAddAtomW(name.c_str());
  SetPropW(w, kNameProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(atom)));
}
void UnnameWindow(HWND w) {
  ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(RemovePropW(w, kNameProperty)));
  if (atom) GlobalDeleteAtom(atom);
}

// The posted message makes any message loop a repaint moment: ours, a modal
// box's, or the yield of a component that pumps messages itself.
void RequestFlush(Deferred* d) {
  // A window waits in the list at most once, however many changes it reports before the repaint.
  if (std::find(g_flush.begin(), g_flush.end(), d) == g_flush.end()) g_flush.push_back(d);
  // One wake-up serves the entire list, so nothing is posted while a message or the timer is
  // already pending. If posting fails the flag stays false and the next request tries again.
  if (!g_flushPosted && !g_flushTimed && g_hidden)
    g_flushPosted = PostMessageW(g_hidden, kFlushMessage, 0, 0) != 0;
}
void CancelFlush(Deferred* d) { g_flush.erase(std::remove(g_flush.begin(), g_flush.end(), d), g_flush.end()); }

// Turns the cost of the last repaint into the pause before the next one: cost times
// kRepaintCostShare, held between kRepaintInterval and kRepaintIntervalMax. Slow windows are thus
// repainted less often during a run of changes.
DWORD RepaintSpacing(double costMs) {
  const double share = costMs * kRepaintCostShare;
  if (!(share > kRepaintInterval)) return kRepaintInterval;  // also a cost that is no number
  if (share >= kRepaintIntervalMax) return kRepaintIntervalMax;
  return static_cast<DWORD>(share + 0.5);
}

// The counter frequency is fixed while the system runs, so it is read once. At 10,000,000 ticks a
// second perMs is 10000, and 25000 ticks give 2.5 ms. Without a usable counter the cost counts as
// 0, which leads to the shortest spacing.
static double Milliseconds(LONGLONG ticks) {
  static const double perMs = [] {
    LARGE_INTEGER f;
    return QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? f.QuadPart / 1000.0 : 0.0;
  }();
  return perMs > 0 ? ticks / perMs : 0.0;
}
static LONGLONG Counter() {
  LARGE_INTEGER c;
  return QueryPerformanceCounter(&c) ? c.QuadPart : 0;
}

// Brings one window up to date and notes when a yield may repaint it again.
static void Repaint(Deferred* d) {
  const LONGLONG start = Counter();
  d->CatchUp();
  // The pause is counted from the end of the repaint, not from its start. The object is written to
  // after CatchUp, so it must still exist when that call returns.
  d->repaintAt = GetTickCount() + RepaintSpacing(Milliseconds(Counter() - start));
  d->repaintTimed = true;
}

static void StopFlushTimer() {
  if (!g_flushTimed) return;
  KillTimer(g_hidden, kFlushTimer);
  g_flushTimed = false;
}

// Repaints everything waiting, without regard to repaintAt. Each entry leaves the list before its
// repaint, so a change reported during CatchUp queues the window again and this same loop picks it
// up.
void FlushAll() {
  StopFlushTimer();
  while (!g_flush.empty()) {
    Deferred* d = g_flush.back();
    g_flush.pop_back();
    Repaint(d);
  }
}
// A yield while changes keep coming: repaint the windows whose time has come,
// and the others when theirs comes (the timer comes round in whatever loop is
// turning then).
static void FlushAtYield() {
  StopFlushTimer();
  const DWORD now = GetTickCount();
  // The due windows are collected first because CancelFlush and CatchUp can both alter g_flush,
  // which would invalidate a loop running over it.
  std::vector<Deferred*> due;
  // The signed difference stays right when GetTickCount wraps round to 0. With now at 0xFFFFFFFB
  // and repaintAt at 5 the difference is 10, so the window still waits, where a plain comparison
  // would call it due.
  for (Deferred* d : g_flush)
    if (!d->repaintTimed || static_cast<LONG>(d->repaintAt - now) <= 0) due.push_back(d);
  for (Deferred* d : due) {
    CancelFlush(d);
    Repaint(d);
  }
  if (g_flush.empty()) return;
  // The repaints above took time, so the remaining waits are measured from a fresh reading. The
  // shortest one sets the timer, and a window that came due meanwhile counts as 0.
  const DWORD after = GetTickCount();
  DWORD wait = kRepaintIntervalMax;
  for (Deferred* d : g_flush) {
    const LONG left = static_cast<LONG>(d->repaintAt - after);
    wait = std::min<DWORD>(wait, left > 0 ? static_cast<DWORD>(left) : 0);
  }
  g_flushTimed = SetTimer(g_hidden, kFlushTimer, std::max<DWORD>(wait, USER_TIMER_MINIMUM), nullptr) != 0;
  // Without a timer nothing would come back for the windows left over, so they are repainted now.
  if (!g_flushTimed) FlushAll();
}

// Hands out one shared font per distinct look. The handle stays in the cache and is returned to
// later callers too, so a caller must not delete it.
HFONT FontFor(const Font& f) {
  using Key = std::tuple<std::wstring, int, int, bool, bool>;
  static std::map<Key, HFONT> cache;
  const wchar_t* name = f.name ? f.name : L"MS Sans Serif";
  double size = f.size > 0 ? f.size : 8.25;
  // A negative height asks for the size of the characters without internal leading. At 96 pixels
  // per inch the default 8.25 points give 8.25 * 96 / 72 = 11, hence -11.
  int height = -static_cast<int>(std::lround(size * PixelsPerInchY() / 72.0));
  Key key{name, height, f.weight, f.italic, f.underline};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  LOGFONTW lf = {};
  lf.lfHeight = height;
  lf.lfWeight = f.weight;
  lf.lfItalic = f.italic;
  lf.lfUnderline = f.underline;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(lf.lfFaceName, name, LF_FACESIZE);
  HFONT h = CreateFontIndirectW(&lf);
  if (!h) h = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  cache[key] = h;
  return h;
}

// Brushes are shared in the same way as the fonts above: they belong to the cache and must not be
// deleted by callers.
HBRUSH SolidBrush(COLORREF c) {
  static std::map<COLORREF, HBRUSH> cache;
  auto it = cache.find(c);
  if (it != cache.end()) return it->second;
  HBRUSH b = CreateSolidBrush(c);
  cache[c] = b;
  return b;
}

std::vector<Timer*>& RunningTimers() { return g_running; }

// Packs the keys into bits: Shift 1, Ctrl 2, Alt 4, so Shift with Alt gives 5. GetKeyState reports
// the state as of the message being handled, not the keyboard at this instant.
int ShiftState() {
  return ((GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0) | ((GetKeyState(VK_CONTROL) & 0x8000) ? 2 : 0) |
         ((GetKeyState(VK_MENU) & 0x8000) ? 4 : 0);
}
int MouseButtons(WPARAM wp) {
  return ((wp & MK_LBUTTON) ? 1 : 0) | ((wp & MK_RBUTTON) ? 2 : 0) | ((wp & MK_MBUTTON) ? 4 : 0);
}

// --- the system clock ------------------------------------------------------

class SystemClock : public Clock {
 public:
  void Start(Timer* t, unsigned ms) override {
    SetTimer(g_hidden, reinterpret_cast<UINT_PTR>(t), ms < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : ms, nullptr);
  }
  void Stop(Timer* t) override { KillTimer(g_hidden, reinterpret_cast<UINT_PTR>(t)); }
};
static SystemClock g_systemClock;
static Clock* g_clock = &g_systemClock;

// Moves the running timers across: all are stopped on the old clock, then those not resting start
// on the new one with a full interval. Null selects the system clock.
void SetClock(Clock* c) {
  Clock* next = c ? c : &g_systemClock;
  if (next == g_clock) return;
  for (Timer* t : g_running) g_clock->Stop(t);
  g_clock = next;
  for (Timer* t : g_running)
    if (!t->Resting()) g_clock->Start(t, t->Interval());
}

static LRESULT CALLBACK HiddenProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && wp == kFlushTimer) {
    FlushAtYield();
    return 0;
  }
  // A WM_TIMER already in the queue survives KillTimer, so its pointer may belong to a timer that
  // has stopped or is gone. It is compared with the running list before use, and ignored while
  // another clock is in charge.
  if (msg == WM_TIMER) {
    Timer* t = reinterpret_cast<Timer*>(wp);
    if (std::find(g_running.begin(), g_running.end(), t) != g_running.end() && g_clock == &g_systemClock) t->Fire();
    return 0;
  }
  if (msg == kFlushMessage) {
    // Cleared before the repaints, so that a change reported during them can post a new message.
    g_flushPosted = false;
    FlushAtYield();
    return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

HWND HiddenWindow() { return g_hidden; }
bool Initialised() { return g_hidden != nullptr; }

const wchar_t kFormClass[] = L"TkForm";
const wchar_t kPictureClass[] = L"TkPictureBox";
const wchar_t kLabelClass[] = L"TkLabel";
const wchar_t kImageClass[] = L"TkImage";

}  // namespace detail

Clock& CurrentClock() { return *detail::g_clock; }

// --- manual clock ----------------------------------------------------------

ManualClock::ManualClock() : previous_(detail::g_clock) { detail::SetClock(this); }
ManualClock::~ManualClock() { detail::SetClock(previous_ == this ? nullptr : previous_); }

void ManualClock::Start(Timer* t, unsigned ms) {
  // Removing the old entry first keeps one entry per timer, so a restart begins a new interval. An
  // interval of 0 becomes 1, as Advance would otherwise find the same entry due forever.
  Stop(t);
  entries_.push_back(Entry{t, now_ + (ms ? ms : 1), ms ? ms : 1, ++order_});
}
void ManualClock::Stop(Timer* t) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [t](const Entry& e) { return e.timer == t; }),
                 entries_.end());
}
// Fires due timers in order of time, with now_ set to each due moment. Starting at 0 with A every
// 10 and B every 15, Advance(30) fires A at 10, B at 15 and A at 20. At 30 both are due and B goes
// first, since its entry was renewed earlier and has the lower order.
void ManualClock::Advance(unsigned ms) {
  const uint64_t target = now_ + ms;
  for (;;) {
    auto next = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->due <= target && (next == entries_.end() || it->due < next->due ||
                                (it->due == next->due && it->order < next->order)))
        next = it;
    if (next == entries_.end()) break;
    now_ = next->due;
    Timer* t = next->timer;
    // The entry is renewed before Fire, because the handler may change entries_ and leave the
    // iterator invalid. For the same reason the search starts afresh on every round.
    next->due += next->interval;
    next->order = ++order_;
    t->Fire();  // may start or stop timers, or advance the clock itself
  }
  // A handler that advanced the clock itself may have gone past target, and time must not run
  // backwards.
  if (now_ < target) now_ = target;
}

// --- the program -----------------------------------------------------------

static std::wstring g_title;
static HINSTANCE g_instance = nullptr;
static bool g_prevInstance = false;
static HANDLE g_instanceMutex = nullptr;

namespace App {
// A result as long as the buffer means the path was cut off, so the buffer doubles from MAX_PATH
// until there is room to spare. A failed call returns 0 and gives an empty path.
static std::wstring ModulePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, &buf[0], static_cast<DWORD>(buf.size()));
    if (n < buf.size()) {
      buf.resize(n);
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
}
std::wstring Path() {
  std::wstring p = ModulePath();
  size_t slash = p.find_last_of(L"\\/");
  std::wstring folder = slash == std::wstring::npos ? std::wstring() : p.substr(0, slash);
  // "C:" alone means the current folder of that drive, so for a program in the root the backslash
  // is put back: "C:\app.exe" gives "C:\".
  if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
  return folder;
}
std::wstring EXEName() {
  std::wstring p = ModulePath();
  size_t slash = p.find_last_of(L"\\/");
  std::wstring file = slash == std::wstring::npos ? p : p.substr(slash + 1);
  size_t dot = file.find_last_of(L'.');
  return dot == std::wstring::npos ? file : file.substr(0, dot);
}
// An empty title is replaced by the program name on first use, so setting an empty title returns
// to that name.
const std::wstring& Title() {
  if (g_title.empty()) g_title = EXEName();
  return g_title;
}
void SetTitle(const std::wstring& title) { g_title = title; }
bool PrevInstance() { return g_prevInstance; }
HINSTANCE Instance() { return g_instance ? g_instance : GetModuleHandleW(nullptr); }
}  // namespace App

LRESULT CALLBACK FormWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK PictureWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK LabelWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ImageWindowProc(HWND, UINT, WPARAM, LPARAM);

// The hidden window doubles as the mark that Init has run, and a second call returns at once. It
// is created last, after its class is registered.
void Init(HINSTANCE instance, const std::wstring& title) {
  if (detail::g_hidden) return;
  g_instance = instance ? instance : GetModuleHandleW(nullptr);
  g_title = title;
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

  std::wstring exe = App::EXEName();
  // Lower case makes the mutex name the same however the file name was typed, since mutex names
  // are case-sensitive.
  for (auto& ch : exe) ch = static_cast<wchar_t>(std::towlower(ch));
  g_instanceMutex = CreateMutexW(nullptr, FALSE, (L"Local\\TkInstance." + exe).c_str());
  // GetLastError has to be read straight after CreateMutexW, before another call overwrites it.
  // The handle is kept open so that a later instance in the same session finds the mutex.
  g_prevInstance = g_instanceMutex && GetLastError() == ERROR_ALREADY_EXISTS;

  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.hInstance = g_instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);

  wc.lpfnWndProc = detail::HiddenProc;
  wc.lpszClassName = L"TkHidden";
  RegisterClassExW(&wc);

  // Set after the hidden class is registered, so the four visible classes below receive
  // double-click messages and the hidden one does not.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = FormWindowProc;
  wc.lpszClassName = detail::kFormClass;
  RegisterClassExW(&wc);
  wc.lpfnWndProc = PictureWindowProc;
  wc.lpszClassName = detail::kPictureClass;
  RegisterClassExW(&wc);
  wc.lpfnWndProc = LabelWindowProc;
  wc.lpszClassName = detail::kLabelClass;
  RegisterClassExW(&wc);
  wc.lpfnWndProc = ImageWindowProc;
  wc.lpszClassName = detail::kImageClass;
  RegisterClassExW(&wc);

  // A top-level window that is never shown: it receives the system timers and
  // the deferred repaints, and owns the forms kept out of the taskbar.
  detail::g_hidden = CreateWindowExW(0, L"TkHidden", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, g_instance, nullptr);
}

static void Dispatch(MSG& m) {
  TranslateMessage(&m);
  DispatchMessageW(&m);
}

// Repaints before pumping, so that the screen shows the work done so far, and again afterwards for
// changes made by the handlers that ran. Returns the number of forms still loaded.
int DoEvents() {
  detail::FlushAll();
  automation::PumpMessages();  // a quit request stays for Run
  detail::FlushAll();
  return detail::LoadedForms();
}

int Run() {
  detail::g_inRun = true;
  MSG m;
  // Tested before waiting: with no form loaded, GetMessageW might block for good.
  while (!detail::g_ended && detail::LoadedForms() > 0) {
    // Idle: repaint lists. The look costs a round to Wine's server, so it is
    // made only when a repaint waits (an idle tick that changed nothing on
    // screen then costs one request fewer).
    const bool repaintWaits = !detail::g_flush.empty() || detail::g_flushTimed;
    if (repaintWaits && !PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) detail::FlushAll();
    BOOL got = GetMessageW(&m, nullptr, 0, 0);
    // 0 is the quit message and -1 an error, and both end the loop.
    if (got <= 0) break;
    Dispatch(m);
  }
  detail::g_inRun = false;
  return 0;
}

int Main(HINSTANCE instance, const std::wstring& title, const std::function<void()>& start) {
  Init(instance, title);
  detail::Guard([&] {
    if (start) start();
  });
  // The start function may already have called End, or failed and been reported, and then there is
  // no loop to enter.
  if (Ended()) return 0;
  return Run();
}

void End() {
  if (detail::g_ended) return;
  // Set before the forms unload, so that a nested call to End returns at once.
  detail::g_ended = true;
  // The loop runs over a copy because forms may leave g_forms while it is under way. Their unload
  // handlers are removed first, so no handler runs during the shutdown.
  std::vector<Form*> forms = detail::g_forms;
  for (Form* f : forms) {
    f->UnloadHandler = nullptr;
    f->Unload();
  }
  PostQuitMessage(0);
}
bool Ended() { return detail::g_ended; }

void ReportUnhandled(const Error& e) {
  // The message box pumps messages, so another error can arrive while it is open. That one is
  // dropped instead of stacking a second box, and the program ends once the first is closed.
  static bool reporting = false;
  if (reporting) return;
  reporting = true;
  MsgBox(L"Run-time error '" + std::to_wstring(e.number) + L"':\n\n" + e.description, MB_ICONHAND);
  reporting = false;
  End();
}

}  // namespace tk
