// What one turn of a yield costs under Wine, each way it can ask the queue,
// with a shown window on the thread as in Dorvane:
//   peek      PeekMessage(PM_REMOVE) until the queue is empty
//   wait      ask first with MsgWaitForMultipleObjectsEx (time-out 0, every
//             kind of message, input already seen included), then the loop
//   status    ask first with GetQueueStatus(QS_ALLINPUT), then the loop
//   built     automation::PumpMessages as built (the control's yield at
//             every folder, and DoEvents)
// Each is timed on an empty queue, and with a posted message before every
// tenth turn (a turn that has work, and the one after it). It prints the
// figures; it asserts nothing about time.
//
//   yield_bench.exe [TURNS]     (10000 unless given)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "automation/automation.h"
#include "tests/support/bench_clock.h"

namespace {

using testsupport::Seconds;

int g_handled = 0;
LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_APP) ++g_handled;
  return DefWindowProcW(w, msg, wp, lp);
}

void Loop() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

void Peek() { Loop(); }
void Wait() {
  if (MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_TIMEOUT) return;
  Loop();
}
void Status() {
  if (!HIWORD(GetQueueStatus(QS_ALLINPUT))) return;
  Loop();
}
void Built() { automation::PumpMessages(); }

// Microseconds per turn; every `every`-th turn has a posted message waiting.
double Measure(void (*yield)(), HWND w, int turns, int every) {
  g_handled = 0;
  const double t0 = Seconds();
  for (int i = 0; i < turns; ++i) {
    if (every && i % every == 0) PostMessageW(w, WM_APP, 0, 0);
    yield();
  }
  const double t1 = Seconds();
  Loop();
  const int posted = every ? (turns + every - 1) / every : 0;
  if (g_handled != posted) std::printf("  (handled %d of %d posted messages)\n", g_handled, posted);
  return (t1 - t0) * 1e6 / turns;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int turns = argc > 1 ? std::max(100, std::atoi(argv[1])) : 10000;
  WNDCLASSW wc = {};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"YieldBench";
  RegisterClassW(&wc);
  HWND w = CreateWindowW(L"YieldBench", L"Yield bench", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                         wc.hInstance, nullptr);
  ShowWindow(w, SW_SHOWNOACTIVATE);
  UpdateWindow(w);
  for (int i = 0; i < 50; ++i) {
    Loop();
    Sleep(10);
  }

  struct Way {
    const char* name;
    void (*yield)();
  } ways[] = {{"peek", Peek}, {"wait", Wait}, {"status", Status}, {"built", Built}};
  std::printf("One turn of a yield, microseconds (median of 5 runs of %d turns, ways alternating)\n", turns);
  std::printf("%-8s %12s %22s\n", "way", "empty queue", "a message every 10th");
  constexpr int kWays = sizeof ways / sizeof ways[0];
  std::vector<double> empty[kWays], mixed[kWays];
  for (int run = 0; run < 5; ++run)
    for (int k = 0; k < kWays; ++k) {
      empty[k].push_back(Measure(ways[k].yield, w, turns, 0));
      mixed[k].push_back(Measure(ways[k].yield, w, turns, 10));
    }
  for (int k = 0; k < kWays; ++k)
    std::printf("%-8s %12.1f %22.1f\n", ways[k].name, Median(empty[k]), Median(mixed[k]));
  DestroyWindow(w);
  return 0;
}
