// The floor of an idle main window under Wine: one hidden window and a bare
// message loop that wakes as often as a 1 ms timer fires, doing nothing.
// bench/idle/run.sh measures it beside Dorvane:
//   idle_timer_floor          a 1 ms system timer (SetTimer), as the toolkit's
//                             timers are made today; it fires every 10 ms
//                             (USER_TIMER_MINIMUM)
//   idle_timer_floor wait     no system timer: the loop waits for messages
//                             with a 10 ms time-out (MsgWaitForMultipleObjects),
//                             the same rate of wake-ups
#include <windows.h>

#include <cstring>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = L"TimerFloor";
  RegisterClassW(&wc);
  HWND w = CreateWindowW(L"TimerFloor", L"Timer floor", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                         instance, nullptr);
  MSG m;
  if (std::strstr(commandLine, "wait")) {
    for (;;) {
      if (MsgWaitForMultipleObjectsEx(0, nullptr, USER_TIMER_MINIMUM, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_TIMEOUT) continue;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) return 0;
        DispatchMessageW(&m);
      }
    }
  }
  SetTimer(w, 1, 1, nullptr);
  while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
  return 0;
}
