// Benchmark of a whole search in Dorvane against the floor, round by round.
// Each round measures the search with the control's lister on and off, in
// alternating order. Each of the two is a Dorvane started for it (the control
// reads TRAWLBOX_LISTERS, which Dorvane inherits; a second Dorvane cannot run
// beside the first), one search made and dismissed, then a bare
// FindFirstFileExW walk of the drive in this process (basic information,
// large fetch, the same matches), and at once after it the whole Dorvane
// search: from the Enter in the pattern box to the summary box appearing,
// with the results going into the visible list and every timer running. The
// ratio is the Dorvane time over the floor just before it, so that a machine
// busy with other work moves both alike.
// With --cmd, each round also runs Wine's "cmd /c dir /s /b DRIVE\PATTERN",
// the whole process, after the search.
// It prints every round, the medians and the worst ratio; it asserts nothing
// about time.
//
//   search_bench.exe --dorvane=PATH --drive=N: [--pattern=*.txt] [--expect=8000] [--rounds=5] [--poll=20] [--cmd]
//
// Without --dorvane it measures the references only.
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "tests/driver/driver.h"
#include "bench/floor_walk.h"

using namespace driver;

namespace {

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Runs "cmd /c dir /s /b TARGET > FILE", cmd writing the list into a file as
// a user would, then counts the lines of the file. Returns -1 when cmd cannot
// be started. (Through a pipe to this process it measured a fifth slower.)
long CmdDir(const std::wstring& target, const std::wstring& listFile) {
  DeleteFileW(listFile.c_str());
  STARTUPINFOW si{};
  si.cb = sizeof si;
  std::wstring cmd = L"cmd.exe /c dir /s /b " + target + L" > \"" + listFile + L"\"";
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
    return -1;
  WaitForSingleObject(pi.hProcess, INFINITE);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  HANDLE h = CreateFileW(listFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  long lines = 0;
  char buf[65536];
  DWORD got;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0)
    lines += static_cast<long>(std::count(buf, buf + got, '\n'));
  CloseHandle(h);
  DeleteFileW(listFile.c_str());
  return lines;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

int Fail(const char* what) {
  std::fprintf(stderr, "search_bench: %s\n", what);
  return 1;
}

}  // namespace

int main() {
  std::wstring dorvanePath, drive, pattern = L"*.txt";
  long expect = 8000;
  int rounds = 5;
  bool withCmd = false;
  // How often the summary box is looked for: often enough for the figures,
  // seldom enough not to slow the search (each look asks the wineserver,
  // which Dorvane shares; every 1 ms made a search a third slower).
  int pollMs = 20;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    auto value = [&](const wchar_t* key) { return a.substr(wcslen(key)); };
    if (a.rfind(L"--dorvane=", 0) == 0)
      dorvanePath = WindowsPath(value(L"--dorvane="));
    else if (a.rfind(L"--drive=", 0) == 0)
      drive = value(L"--drive=");
    else if (a.rfind(L"--pattern=", 0) == 0)
      pattern = value(L"--pattern=");
    else if (a.rfind(L"--expect=", 0) == 0)
      expect = std::wcstol(value(L"--expect=").c_str(), nullptr, 10);
    else if (a.rfind(L"--poll=", 0) == 0)
      pollMs = std::max(1, _wtoi(value(L"--poll=").c_str()));
    else if (a.rfind(L"--rounds=", 0) == 0)
      rounds = std::max(1, _wtoi(value(L"--rounds=").c_str()));
    else if (a == L"--cmd")
      withCmd = true;
  }
  LocalFree(argv);
  if (drive.size() != 2 || pattern.size() < 2 || pattern[0] != L'*')
    return Fail(
        "usage: search_bench --dorvane=PATH --drive=N: [--pattern=*.ext] [--expect=N] [--rounds=N] [--poll=MS] "
        "[--cmd]");
  const std::wstring suffix = pattern.substr(1);

  const bool withDorvane = !dorvanePath.empty();
  // One Dorvane session: started with the lister on (the control's default)
  // or off (TRAWLBOX_LISTERS=0, which the control reads at every search), the
  // drive picked and the pattern typed; one search is made and dismissed
  // first, so that every measured search finds Dorvane as after earlier ones.
  struct Session {
    Process dorvane;
    HWND form1 = nullptr, text1 = nullptr, list1 = nullptr, label20 = nullptr;
  };
  auto waitIdle = [&](Session& s) {
    // Dorvane must be idle again (a closing box keeps Wine busy for a moment).
    WaitUntil([&] { return IsWindowEnabled(s.form1) && !FindMessageBox(s.dorvane.pid(), L"Search Result"); },
              Millis(10000));
    DWORD_PTR ignored;
    SendMessageTimeoutW(s.form1, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
    Sleep(500);
  };
  auto open = [&](Session& s, bool lister, std::string& why) -> bool {
    SetEnvironmentVariableW(L"TRAWLBOX_LISTERS", lister ? nullptr : L"0");
    s.form1 = StartAtMainWindow(s.dorvane, dorvanePath, Millis(40000), FirstStart::WriteRecord, &why);
    SetEnvironmentVariableW(L"TRAWLBOX_LISTERS", nullptr);
    if (!s.form1) return false;
    s.text1 = FindControl(s.form1, L"Text1");
    s.list1 = FindControl(s.form1, L"List1");
    s.label20 = FindControl(s.form1, L"Label20");
    HWND text2 = FindControl(s.form1, L"Text2"), drive1 = FindControl(s.form1, L"Drive1");
    if (!s.text1 || !text2 || !drive1 || !s.list1 || !s.label20) {
      why = "Form1 lacks Text1, Text2, Drive1, List1 or Label20";
      return false;
    }
    if (PickComboEntry(drive1, drive) < 0) {
      why = "Drive1 does not list the benchmark drive; it lists";
      for (const auto& e : ComboEntries(drive1)) why += " [" + Narrow(e) + "]";
      return false;
    }
    const std::wstring lookIn = ComboSelection(drive1).substr(0, 3);
    if (!WaitUntil([&] { return WindowText(text2) == lookIn; }, Millis(3000))) {
      why = "look-in box did not follow";
      return false;
    }
    SetText(s.text1, L"");
    TypeChars(s.text1, pattern);
    if (!WaitUntil([&] { return WindowText(s.text1) == pattern; }, Millis(5000))) {
      why = "pattern not typed";
      return false;
    }
    HWND box = nullptr;
    waitIdle(s);
    PressEnter(s.text1);
    WaitUntil([&] { return (box = FindMessageBox(s.dorvane.pid(), L"Search Result")) != nullptr; },
              Millis(600000), Millis(pollMs));
    if (!box) {
      why = "no summary box for the first search";
      return false;
    }
    AnswerMessageBox(box, IDOK);
    return true;
  };

  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring listFile = std::wstring(tmp) + L"search_bench_dir.txt";

  std::printf("Search of %s for %s, %d rounds; each round the lister on and off in alternating order, each\n"
              "the floor and at once the whole search in a Dorvane started for it (seconds)\n",
              Narrow(drive).c_str(), Narrow(pattern).c_str(), rounds);
  std::printf("%-6s %-4s %9s %7s %9s %7s %7s", "round", "list", "floor", "found", "Dorvane", "found", "ratio");
  if (withCmd) std::printf(" %11s %7s", "cmd dir /s", "lines");
  std::printf("\n");
  std::vector<double> tFloor, tCmd, tOn, tOff, rOn, rOff, onOff;
  bool counts_ok = true;
  for (int r = 1; r <= rounds; ++r) {
    double roundOn = 0, roundOff = 0;
    for (int k = 0; k < (withDorvane ? 2 : 1); ++k) {
      const bool lister = (k == 0) == (r % 2 == 1);
      Session session;
      if (withDorvane) {
        std::string why;
        if (!open(session, lister, why)) return Fail(why.c_str());
        waitIdle(session);
      }

      std::vector<std::wstring> matches;
      matches.reserve(static_cast<size_t>(expect));
      const auto f0 = Clock::now();
      const long floorFolders = bench::FloorWalk(drive, suffix, [&](const std::wstring& folder, const wchar_t* name) {
        matches.push_back(folder + L"\\" + name);
      });
      const auto f1 = Clock::now();
      tFloor.push_back(Seconds(f0, f1));

      int listed = -1;
      long counted = floorFolders;  // FOLDERS as Dorvane shows it
      std::wstring found = L"Result found: " + std::to_wstring(expect);
      double t = 0;
      if (withDorvane) {
        const auto d0 = Clock::now();
        PressEnter(session.text1);
        HWND box = nullptr;
        WaitUntil([&] { return (box = FindMessageBox(session.dorvane.pid(), L"Search Result")) != nullptr; },
                  Millis(600000), Millis(pollMs));
        const auto d1 = Clock::now();
        if (!box) return Fail("no summary box within ten minutes");
        t = Seconds(d0, d1);
        (lister ? tOn : tOff).push_back(t);
        (lister ? rOn : rOff).push_back(t / tFloor.back());
        (lister ? roundOn : roundOff) = t;
        listed = ListCount(session.list1);
        counted = std::wcstol(WindowText(session.label20).c_str(), nullptr, 10);
        const auto lines = SplitLines(MessageBoxText(box));
        found = lines.size() > 8 ? lines[8] : L"?";
        AnswerMessageBox(box, IDOK);
        WaitUntil([&] { return !FindMessageBox(session.dorvane.pid(), L"Search Result"); }, Millis(10000));
        session.dorvane.Close(Millis(5000));
      }

      long cmdLines = expect;
      if (withCmd) {
        const auto c0 = Clock::now();
        cmdLines = CmdDir(drive + L"\\" + pattern, listFile);
        const auto c1 = Clock::now();
        tCmd.push_back(Seconds(c0, c1));
      }

      std::printf("%-6d %-4s %9.3f %7ld", r, withDorvane ? (lister ? "on" : "off") : "-", tFloor.back(),
                  static_cast<long>(matches.size()));
      if (withDorvane)
        std::printf(" %9.3f %7d %7.2f", t, listed, t / tFloor.back());
      else
        std::printf(" %9s %7s %7s", "-", "-", "-");
      if (withCmd) std::printf(" %11.3f %7ld", tCmd.back(), cmdLines);
      std::printf("\n");
      std::fflush(stdout);
      if (found != L"Result found: " + std::to_wstring(expect) || (withDorvane && listed != expect) ||
          static_cast<long>(matches.size()) != expect || cmdLines != expect) {
        counts_ok = false;
        std::printf("       counts differ from the expected %ld (summary: %s)\n", expect, Narrow(found).c_str());
      }
      if (counted != floorFolders) {
        counts_ok = false;
        std::printf("       FOLDERS shows %ld, the floor entered %ld folders\n", counted, floorFolders);
      }
      if (r == rounds && k == 1 && counted == floorFolders)
        std::printf("       FOLDERS: %ld, as many as the floor entered\n", counted);
    }
    if (withDorvane) onOff.push_back(roundOn / roundOff);
  }
  std::printf("median floor %.3f s", Median(tFloor));
  if (withCmd) std::printf(", cmd dir /s %.3f s", Median(tCmd));
  std::printf("\n");
  if (withDorvane) {
    std::printf("lister on:  Dorvane %.3f s, ratio to the floor of its round: median %.2f, worst %.2f "
                "(goal: at most 0.95 and 1.20)\n",
                Median(tOn), Median(rOn), Worst(rOn));
    std::printf("lister off: Dorvane %.3f s, ratio to the floor of its round: median %.2f, worst %.2f\n",
                Median(tOff), Median(rOff), Worst(rOff));
    std::printf("on / off of the same round: median %.2f, worst %.2f\n", Median(onOff), Worst(onOff));
    if (withCmd) std::printf("Dorvane (lister on) / cmd dir /s (medians) = %.2f\n", Median(tOn) / Median(tCmd));
  }
  if (withCmd) std::printf("floor / cmd dir /s (medians)   = %.2f\n", Median(tFloor) / Median(tCmd));
  return counts_ok ? 0 : 1;
}
