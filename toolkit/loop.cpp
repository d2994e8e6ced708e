// The event loop: the hidden window's messages, the yield, Run and the end
// of the program, and the report of an error no handler caught.
#include "toolkit/internal.h"

#include "automation/automation.h"

namespace tk {
namespace detail {

static bool g_inRun = false;
static bool g_ended = false;

void FormUnloaded() {
  if (g_inRun && LoadedForms() == 0) PostQuitMessage(0);
}

int ShiftState() {
  return ((GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0) | ((GetKeyState(VK_CONTROL) & 0x8000) ? 2 : 0) |
         ((GetKeyState(VK_MENU) & 0x8000) ? 4 : 0);
}
int MouseButtons(WPARAM wp) {
  return ((wp & MK_LBUTTON) ? 1 : 0) | ((wp & MK_RBUTTON) ? 2 : 0) | ((wp & MK_MBUTTON) ? 4 : 0);
}

LRESULT CALLBACK HiddenProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && wp == kFlushTimer) {
    FlushAtYield();
    return 0;
  }
  if (msg == WM_TIMER) {
    SystemTimerFired(wp);
    return 0;
  }
  if (msg == kFlushMessage) {
    FlushPosted();
    return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace detail

static void Dispatch(MSG& m) {
  TranslateMessage(&m);
  DispatchMessageW(&m);
}

int DoEvents() {
  detail::FlushAll();
  automation::PumpMessages();  // a quit request stays for Run
  detail::FlushAll();
  return detail::LoadedForms();
}

int Run() {
  detail::g_inRun = true;
  MSG m;
  while (!detail::g_ended && detail::LoadedForms() > 0) {
    // Idle: repaint lists. The look costs a round to Wine's server, so it is
    // made only when a repaint waits (an idle tick that changed nothing on
    // screen then costs one request fewer).
    const bool repaintWaits = detail::RepaintWaits();
    if (repaintWaits && !PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) detail::FlushAll();
    BOOL got = GetMessageW(&m, nullptr, 0, 0);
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
  if (Ended()) return 0;
  return Run();
}

void End() {
  if (detail::g_ended) return;
  detail::g_ended = true;
  std::vector<Form*> forms = detail::AllForms();
  for (Form* f : forms) {
    f->UnloadHandler = nullptr;
    f->Unload();
  }
  PostQuitMessage(0);
}
bool Ended() { return detail::g_ended; }

void ReportUnhandled(const Error& e) {
  static bool reporting = false;
  if (reporting) return;
  reporting = true;
  MsgBox(L"Run-time error '" + std::to_wstring(e.number) + L"':\n\n" + e.description, MB_ICONHAND);
  reporting = false;
  End();
}

}  // namespace tk
