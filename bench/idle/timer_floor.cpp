// The floor of an idle main window under Wine: one hidden window, a 1 ms
// system timer whose ticks do nothing, and a bare message loop. Its CPU use
// (bench/idle/run.sh measures it beside Dorvane's) is what the mirror's tick
// rate costs before any work is done.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = L"TimerFloor";
  RegisterClassW(&wc);
  HWND w = CreateWindowW(L"TimerFloor", L"Timer floor", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                         instance, nullptr);
  SetTimer(w, 1, 1, nullptr);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
  return 0;
}
