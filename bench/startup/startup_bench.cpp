// Start-up time of Dorvane: from the launch to the main window standing at
// opacity 230, against the time the chain's own timer ticks take (560 splash
// steps and 46 fade steps at the timer period measured here).
//
//   startup_bench --dorvane=PATH [--rounds=N]
//
// Each round is a later start (the first-use record exists), the path every
// start but the first takes; prints each round and the medians. A last round
// is a first start, timed from the click on Accept to the main window.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/driver/driver.h"

using namespace driver;

namespace {

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The period a 1 ms SetTimer really gives in this process: WM_TIMER messages
// counted over `ms`.
double timerPeriodMs(DWORD ms) {
  const UINT_PTR id = SetTimer(nullptr, 0, 1, nullptr);
  int ticks = 0;
  const auto start = Clock::now();
  MSG m;
  while (Clock::now() - start < Millis(ms)) {
    if (GetMessageW(&m, nullptr, 0, 0) > 0 && m.message == WM_TIMER) ++ticks;
  }
  const double elapsed = seconds(Clock::now() - start) * 1000.0;
  KillTimer(nullptr, id);
  return ticks ? elapsed / ticks : 0;
}

// The opacity of a layered window, or -1 when it is not layered (yet).
int opacity(HWND w) {
  BYTE alpha = 0;
  DWORD flags = 0;
  if (!(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_LAYERED)) return -1;
  if (!GetLayeredWindowAttributes(w, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA)) return -1;
  return alpha;
}

struct Round {
  double splash = 0;  // launch to the splash on screen
  double step500 = 0; // launch to the splash's caption of step 500
  double main = 0;    // launch to Form1 on screen
  double answers = 0; // launch to Form1's thread answering a message after it shows
  double at230 = 0;   // launch to Form1 at opacity 230 and answering (on screen when it does not fade)
  bool faded = false;
};

bool oneRound(const std::wstring& exe, Round& r, std::string& why) {
  if (!EnsureFirstUseRecord()) {
    why = "the first-use record cannot be written";
    return false;
  }
  Process dorvane;
  const auto start = Clock::now();
  if (!dorvane.Start(exe, L"", exe.substr(0, exe.find_last_of(L'\\')))) {
    why = Narrow(dorvane.error());
    return false;
  }
  HWND form1 = nullptr;
  bool sawSplash = false;
  int lastAlpha = -1;
  const bool done = WaitUntil(
      [&] {
        if (!dorvane.Running()) return true;
        if (!sawSplash) {
          HWND s = FindTopByName(dorvane.pid(), L"kvLoad");
          if (s && IsWindowVisible(s)) {
            sawSplash = true;
            r.splash = seconds(Clock::now() - start);
          }
        }
        if (sawSplash && !r.step500) {
          HWND s = FindTopByName(dorvane.pid(), L"kvLoad");
          if (s && WindowText(FindControl(s, L"Label3")) == L"Starting Program...")
            r.step500 = seconds(Clock::now() - start);
        }
        if (!form1) {
          HWND f = FindTopByName(dorvane.pid(), L"Form1");
          if (f && IsWindowVisible(f)) {
            form1 = f;
            r.main = seconds(Clock::now() - start);
            // A window on screen whose thread is still busy (closing the
            // splash, say) neither fades nor takes input yet.
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(f, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
            r.answers = seconds(Clock::now() - start);
          }
        }
        if (!form1) return false;
        lastAlpha = opacity(form1);
        if (lastAlpha == 230) {
          r.faded = true;
          r.at230 = seconds(Clock::now() - start);
          return true;
        }
        // A window that is not layered a second after it shows does not fade.
        if (lastAlpha < 0 && seconds(Clock::now() - start) > r.answers + 1.0) {
          r.at230 = r.answers;
          return true;
        }
        return false;
      },
      Millis(60000), Millis(1));
  dorvane.Close(Millis(5000));
  if (!done || !form1) {
    why = "Form1 did not stand within 60 s (last opacity " + std::to_string(lastAlpha) + ")";
    return false;
  }
  return true;
}

// A first start: the record removed, the agreement accepted as soon as it
// stands; the time from the click on Accept to Form1 shown and answering.
bool acceptRound(const std::wstring& exe, double& acceptToMain, std::string& why) {
  DeleteFileW(kFirstUseRecord);
  Process dorvane;
  if (!dorvane.Start(exe, L"", exe.substr(0, exe.find_last_of(L'\\')))) {
    why = Narrow(dorvane.error());
    return false;
  }
  HWND terms = WaitTopByName(dorvane.pid(), L"kvTerms", Millis(30000));
  if (!terms || !WaitUntil([&] { return IsWindowVisible(terms) != FALSE; }, Millis(30000))) {
    why = "the agreement did not stand";
    return false;
  }
  HWND check = FindControl(terms, L"Check1"), button = FindControl(terms, L"Command1");
  ClickButton(check);
  if (!WaitUntil([&] { return WindowText(button) == L"Ac&cept"; }, Millis(5000))) {
    why = "the button did not turn to Accept";
    return false;
  }
  const auto click = Clock::now();
  ClickButton(button);
  HWND form1 = nullptr;
  if (!WaitUntil([&] { return (form1 = FindTopByName(dorvane.pid(), L"Form1")) && IsWindowVisible(form1); },
                 Millis(30000), Millis(1))) {
    why = "Form1 did not show after Accept";
    return false;
  }
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(form1, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
  acceptToMain = seconds(Clock::now() - click);
  dorvane.Close(Millis(5000));
  return true;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::wstring exe;
  int rounds = 3;
  for (int i = 1; i < argc; ++i) {
    std::wstring a = argv[i];
    if (a.rfind(L"--dorvane=", 0) == 0) exe = WindowsPath(a.substr(10));
    if (a.rfind(L"--rounds=", 0) == 0) rounds = std::max(1, _wtoi(a.c_str() + 9));
  }
  LocalFree(argv);
  if (exe.empty()) {
    std::fprintf(stderr, "usage: startup_bench --dorvane=PATH [--rounds=N]\n");
    return 2;
  }
  const double period = timerPeriodMs(2000);
  const double inherent = (560 + 46) * period / 1000.0;
  std::printf("1 ms timer: one tick every %.2f ms; 560 splash + 46 fade ticks = %.2f s\n", period, inherent);
  std::vector<double> splash, main, at230, overhead;
  bool anyFade = false;
  for (int i = 1; i <= rounds; ++i) {
    Round r;
    std::string why;
    if (!oneRound(exe, r, why)) {
      std::fprintf(stderr, "startup_bench: round %d: %s\n", i, why.c_str());
      return 1;
    }
    anyFade = anyFade || r.faded;
    splash.push_back(r.splash);
    main.push_back(r.main);
    at230.push_back(r.at230);
    overhead.push_back(r.at230 - inherent);
    std::printf("round %d: splash %.2f s (a tick every %.2f ms), Form1 shown %.2f s and answering %.2f s, %s %.2f s\n",
                i, r.splash, r.step500 > r.splash ? (r.step500 - r.splash) * 1000.0 / 500 : 0.0, r.main, r.answers,
                r.faded ? "at 230" : "standing (no fade)", r.at230);
  }
  std::printf("median: splash shown %.2f s, Form1 shown %.2f s, Form1 %s %.2f s\n", median(splash), median(main),
              anyFade ? "at 230" : "standing", median(at230));
  std::printf("median beyond the inherent %.2f s of ticks: %.2f s (goal: at most 0.50 s); ratio %.2f\n", inherent,
              median(overhead), median(at230) / inherent);
  double acceptToMain = 0;
  std::string why;
  if (!acceptRound(exe, acceptToMain, why)) {
    std::fprintf(stderr, "startup_bench: first start: %s\n", why.c_str());
    return 1;
  }
  std::printf("first start: Accept to Form1 shown and answering %.2f s\n", acceptToMain);
  return 0;
}
