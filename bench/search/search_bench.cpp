// Benchmark of a whole search in Dorvane against the floor, round by round.
// Each round is a bare FindFirstFileExW walk of the drive in this process
// (basic information, large fetch, the same matches), and at once after it
// the whole Dorvane search: from the Enter in the pattern box to the summary
// box appearing, with the results going into the visible list and every timer
// running. The ratio of a round is its Dorvane time over its own floor, so
// that a machine busy with other work moves both alike.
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
  Process dorvane;
  HWND form1 = nullptr, text1 = nullptr, list1 = nullptr, label20 = nullptr;
  if (withDorvane) {
    std::string why;  // through the splash; the first-use record is written beforehand
    form1 = StartAtMainWindow(dorvane, dorvanePath, Millis(40000), FirstStart::WriteRecord, &why);
    if (!form1) return Fail(why.c_str());
    text1 = FindControl(form1, L"Text1");
    list1 = FindControl(form1, L"List1");
    label20 = FindControl(form1, L"Label20");
    HWND text2 = FindControl(form1, L"Text2"), drive1 = FindControl(form1, L"Drive1");
    if (!text1 || !text2 || !drive1 || !list1 || !label20)
      return Fail("Form1 lacks Text1, Text2, Drive1, List1 or Label20");
    if (PickComboEntry(drive1, drive) < 0) {
      std::string entries;
      for (const auto& e : ComboEntries(drive1)) entries += " [" + Narrow(e) + "]";
      return Fail(("Drive1 does not list the benchmark drive; it lists" + entries).c_str());
    }
    const std::wstring lookIn = ComboSelection(drive1).substr(0, 3);
    if (!WaitUntil([&] { return WindowText(text2) == lookIn; }, Millis(3000)))
      return Fail("look-in box did not follow");
    SetText(text1, L"");
    TypeChars(text1, pattern);
    if (!WaitUntil([&] { return WindowText(text1) == pattern; }, Millis(5000))) return Fail("pattern not typed");
  }

  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  const std::wstring listFile = std::wstring(tmp) + L"search_bench_dir.txt";

  std::printf("Search of %s for %s, %d rounds, each the floor and at once the whole search (seconds)\n",
              Narrow(drive).c_str(), Narrow(pattern).c_str(), rounds);
  std::printf("%-6s %9s %7s %9s %7s %7s", "round", "floor", "found", "Dorvane", "found", "ratio");
  if (withCmd) std::printf(" %11s %7s", "cmd dir /s", "lines");
  std::printf("\n");
  std::vector<double> tDorvane, tFloor, tCmd, ratios;
  bool counts_ok = true;
  for (int r = 1; r <= rounds; ++r) {
    if (withDorvane) {
      // Dorvane must be idle again (a closing box keeps Wine busy for a moment).
      WaitUntil([&] { return IsWindowEnabled(form1) && !FindMessageBox(dorvane.pid(), L"Search Result"); },
                Millis(10000));
      DWORD_PTR ignored;
      SendMessageTimeoutW(form1, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
      Sleep(500);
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
    if (withDorvane) {
      const auto d0 = Clock::now();
      PressEnter(text1);
      HWND box = nullptr;
      WaitUntil([&] { return (box = FindMessageBox(dorvane.pid(), L"Search Result")) != nullptr; }, Millis(600000),
                Millis(pollMs));
      const auto d1 = Clock::now();
      if (!box) return Fail("no summary box within ten minutes");
      tDorvane.push_back(Seconds(d0, d1));
      ratios.push_back(tDorvane.back() / tFloor.back());
      listed = ListCount(list1);
      counted = std::wcstol(WindowText(label20).c_str(), nullptr, 10);
      const auto lines = SplitLines(MessageBoxText(box));
      found = lines.size() > 8 ? lines[8] : L"?";
      AnswerMessageBox(box, IDOK);
    }

    long cmdLines = expect;
    if (withCmd) {
      const auto c0 = Clock::now();
      cmdLines = CmdDir(drive + L"\\" + pattern, listFile);
      const auto c1 = Clock::now();
      tCmd.push_back(Seconds(c0, c1));
    }

    std::printf("%-6d %9.3f %7ld", r, tFloor.back(), static_cast<long>(matches.size()));
    if (withDorvane)
      std::printf(" %9.3f %7d %7.2f", tDorvane.back(), listed, ratios.back());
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
    if (r == rounds && counted == floorFolders)
      std::printf("       FOLDERS: %ld, as many as the floor entered\n", counted);
  }
  std::printf("%-6s %9.3f %7s", "median", Median(tFloor), "");
  if (withDorvane) std::printf(" %9.3f %7s %7.2f", Median(tDorvane), "", Median(ratios));
  else std::printf(" %9s %7s %7s", "-", "", "-");
  if (withCmd) std::printf(" %11.3f", Median(tCmd));
  std::printf("\n");
  if (withDorvane) {
    std::printf("%-6s %9.3f %7s %9.3f %7s %7.2f\n", "worst", Worst(tFloor), "", Worst(tDorvane), "", Worst(ratios));
    std::printf("Dorvane / floor of its round: median %.2f (goal: at most 1.30), worst %.2f (goal: at most 1.60)\n",
                Median(ratios), Worst(ratios));
    if (withCmd) std::printf("Dorvane / cmd dir /s (medians) = %.2f\n", Median(tDorvane) / Median(tCmd));
  }
  if (withCmd) std::printf("floor / cmd dir /s (medians)   = %.2f\n", Median(tFloor) / Median(tCmd));
  if (withDorvane) dorvane.Close(Millis(5000));
  return counts_ok ? 0 : 1;
}
