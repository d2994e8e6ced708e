// walk_bench.exe FOLDER [ROUNDS] [--listers=N] [--max-listers=N] [--window=N] [--cold] [--cmd] [--chain]:
// times, in rounds on the same tree,
//   (a)     a bare FindFirstFileExW walker in this process, the floor;
//   (b') on  SearchFile called directly with a host that only counts, with the
//           workers listing ahead (the machine's default, or N of them; slow
//           reads may add workers up to --max-listers, 0: none added);
//   (b') off the same with the lister off;
//   (b) on/off SearchFile through COM by dispatch id into a counting list
//           object and a caption object that does nothing (when
//           Trawlkit.Trawler is registered), the lister set through
//           TRAWLBOX_LISTERS;
//   (c)     with --cmd, Wine's "cmd /c dir /s /b FOLDER\*.txt", the whole process.
// Within a round the order of on and off alternates, and every ratio is to
// the floor of the same round. --cold drops the page cache (through
// Z:\proc\sys\vm\drop_caches, as root) before every walk. Prints each round,
// the medians and the worst ratios, and where the direct walk's time went
// (the host's yields, waits for a worker, the rest); it asserts nothing.
// With --chain, FOLDER holds the two chains of make_chain.sh instead (same:
// every level named alike, diff: every level named apart), and each round
// times the floor and SearchFile, lister on and off, on both, every walk
// repeated so that a measurement takes about a second; the ratios are to the
// floor of the same chain and round, and same against diff.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "automation/com_object.h"
#include "bench/floor_walk.h"
#include "tests/support/bench_clock.h"
#include "trawlbox/trawler.h"
#include "trawlbox/walk.h"

namespace {

using testsupport::Seconds;

class CountingHost : public trawlbox::WalkHost {
 public:
  long added = 0, captions = 0, yields = 0, messages = 0;
  double yieldSeconds = 0;
  void AddItem(const std::wstring&) override { ++added; }
  void SetCaption(const std::wstring&) override { ++captions; }
  void Yield() override {
    ++yields;
    const double t0 = Seconds();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    yieldSeconds += Seconds() - t0;
  }
  void ShowMessage(const std::wstring& text) override {
    ++messages;
    fwprintf(stderr, L"message: %ls\n", text.c_str());
  }
};

// A late-bound object with AddItem (counts) and Caption (ignored).
class CountingObject : public automation::ComObject<automation::Lifetime::kLivesElsewhere, IDispatch> {
 public:
  long added = 0, captions = 0;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override {
    for (UINT i = 0; i < count; ++i) {
      if (_wcsicmp(names[i], L"AddItem") == 0) ids[i] = 1;
      else if (_wcsicmp(names[i], L"Caption") == 0) ids[i] = 2;
      else { ids[i] = DISPID_UNKNOWN; return DISP_E_UNKNOWNNAME; }
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result,
                                   EXCEPINFO*, UINT*) override {
    if (result) VariantInit(result);
    if (id == 1) { ++added; return S_OK; }
    if (id == 2) { ++captions; return S_OK; }
    return DISP_E_MEMBERNOTFOUND;
  }
};

// SearchFile by dispatch id with all four arguments by reference.
bool ComSearch(IDispatch* trawler, const std::wstring& folder, long& added, long& captions) {
  CountingObject list, label;
  IDispatch* listRef = &list;
  IDispatch* labelRef = &label;
  BSTR start = SysAllocString(folder.c_str());
  BSTR pattern = SysAllocString(L"*.txt");
  VARIANT args[4];  // in reverse order: lbl, FilePattern, StartDir, List
  for (auto& a : args) VariantInit(&a);
  args[3].vt = VT_DISPATCH | VT_BYREF; args[3].ppdispVal = &listRef;
  args[2].vt = VT_BSTR | VT_BYREF;     args[2].pbstrVal = &start;
  args[1].vt = VT_BSTR | VT_BYREF;     args[1].pbstrVal = &pattern;
  args[0].vt = VT_DISPATCH | VT_BYREF; args[0].ppdispVal = &labelRef;
  DISPPARAMS params{args, nullptr, 4, 0};
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO info{};
  HRESULT hr = trawler->Invoke(TRAWLER_DISPID_SEARCHFILE, IID_NULL, LOCALE_USER_DEFAULT,
                               DISPATCH_METHOD, &params, &result, &info, nullptr);
  VariantClear(&result);
  SysFreeString(start);
  SysFreeString(pattern);
  if (FAILED(hr)) {
    fprintf(stderr, "SearchFile through COM failed: 0x%08lx\n", static_cast<unsigned long>(hr));
    return false;
  }
  added = list.added;
  captions = label.captions;
  return true;
}

// Empties the page cache, so that the next walk reads from the disk. A Wine
// program may not write /proc/sys/vm/drop_caches itself, so it asks run.sh's
// helper on the Unix side: it makes a request file, which the helper removes
// once the cache is dropped.
bool DropCaches() {
  const wchar_t* request = L"C:\\walk-bench-drop-request";
  HANDLE h = CreateFileW(request, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  for (int i = 0; i < 1000; ++i) {
    if (GetFileAttributesW(request) == INVALID_FILE_ATTRIBUTES) return true;
    Sleep(10);
  }
  DeleteFileW(request);
  return false;
}

double RunDir(const std::wstring& folder) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                           OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = nul;
  si.hStdError = nul;
  PROCESS_INFORMATION pi{};
  std::wstring cmd = L"cmd /c dir /s /b " + folder + L"\\*.txt";
  double t0 = Seconds();
  if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(nul);
    return -1;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  double t = Seconds() - t0;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  CloseHandle(nul);
  return t;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

struct Series {
  std::vector<double> seconds, ratios;
  void Add(double t, double floor) {
    seconds.push_back(t);
    ratios.push_back(t / floor);
  }
};


// One walk of `folder`, timed: SearchFile directly into a counting host.
double TimedSearch(const std::wstring& folder, const trawlbox::WalkOptions& options, long& added) {
  CountingHost host;
  const double t0 = Seconds();
  trawlbox::SearchFile(host, folder, L"*.txt", nullptr, options);
  added = host.added;
  return Seconds() - t0;
}

int RunChains(const std::wstring& root, int rounds, const trawlbox::WalkOptions& on) {
  trawlbox::WalkOptions off;
  off.listers = 0;
  const std::wstring same = root + L"\\same", diff = root + L"\\diff";
  constexpr int kRepeats = 10;
  struct Chain {
    const wchar_t* name;
    std::wstring folder;
    std::vector<double> floor, on, off;
  } chains[2] = {{L"same", same, {}, {}, {}}, {L"diff", diff, {}, {}, {}}};
  printf("chains of %ls, %d rounds of %d walks each\n", root.c_str(), rounds, kRepeats);
  bool countsOk = true;
  for (int r = 1; r <= rounds; ++r) {
    std::string line;
    for (auto& c : chains) {
      long floorMatches = 0, folders = 0;
      double t0 = Seconds();
      for (int k = 0; k < kRepeats; ++k) {
        floorMatches = 0;
        folders = bench::FloorWalk(c.folder, L".txt", [&](const std::wstring&, const wchar_t*) { ++floorMatches; });
      }
      const double floor = (Seconds() - t0) / kRepeats;
      c.floor.push_back(floor);
      double t[2] = {0, 0};
      for (int k = 0; k < 2 * kRepeats; ++k) {
        const bool lister = (k % 2 == 0) == (r % 2 == 1);
        long added = 0;
        try {
          t[lister ? 0 : 1] += TimedSearch(c.folder, lister ? on : off, added);
        } catch (const trawlbox::WalkError& e) {
          fwprintf(stderr, L"SearchFile failed: %ld %ls\n", e.number, e.description.c_str());
          return 1;
        }
        if (added != floorMatches) countsOk = false;
      }
      c.on.push_back(t[0] / kRepeats / floor);
      c.off.push_back(t[1] / kRepeats / floor);
      char buf[200];
      snprintf(buf, sizeof buf, "  %ls: floor %.2f ms a folder (%ld folders), on %.2f, off %.2f", c.name,
               floor * 1000 / folders, folders, c.on.back(), c.off.back());
      line += buf;
    }
    printf("round %d:%s\n", r, line.c_str());
    fflush(stdout);
  }
  printf("\nmedians over %d rounds (ratio to the floor of the same chain and round):\n", rounds);
  for (const auto& c : chains)
    printf("  %ls chain: floor %.2f ms, lister on %.2f (worst %.2f), off %.2f (worst %.2f)\n", c.name,
           Median(c.floor) * 1000, Median(c.on), Worst(c.on), Median(c.off), Worst(c.off));
  std::vector<double> sameOverDiffOn, sameOverDiffOff;
  for (size_t i = 0; i < chains[0].on.size(); ++i) {
    sameOverDiffOn.push_back(chains[0].on[i] * chains[0].floor[i] / (chains[1].on[i] * chains[1].floor[i]));
    sameOverDiffOff.push_back(chains[0].off[i] * chains[0].floor[i] / (chains[1].off[i] * chains[1].floor[i]));
  }
  printf("  same against diff, seconds of the same round: lister on %.2f (worst %.2f), off %.2f (worst %.2f)\n",
         Median(sameOverDiffOn), Worst(sameOverDiffOn), Median(sameOverDiffOff), Worst(sameOverDiffOff));
  printf("goals: same chain, lister on, <= 1.30 x the floor or within 10 %% of the diff chain%s\n",
         countsOk ? "" : "\nCOUNTS DIFFER between the walks");
  return countsOk ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: walk_bench FOLDER [ROUNDS] [--listers=N] [--window=N] [--cold] [--cmd]\n");
    return 2;
  }
  const std::wstring folder = argv[1];
  int rounds = 5;
  bool cold = false, withCmd = false, chainsMode = false;
  trawlbox::WalkOptions on;  // the machine's default unless --listers
  for (int i = 2; i < argc; ++i) {
    const std::wstring a = argv[i];
    if (a.rfind(L"--listers=", 0) == 0) on.listers = _wtoi(a.c_str() + 10);
    else if (a.rfind(L"--max-listers=", 0) == 0) on.maxListers = _wtoi(a.c_str() + 14);
    else if (a.rfind(L"--window=", 0) == 0) on.windowFolders = std::max(1, _wtoi(a.c_str() + 9));
    else if (a == L"--cold") cold = true;
    else if (a == L"--cmd") withCmd = true;
    else if (a == L"--chain") chainsMode = true;
    else rounds = std::max(1, _wtoi(a.c_str()));
  }
  if (chainsMode) return RunChains(folder, rounds, on);
  trawlbox::WalkOptions off;
  off.listers = 0;
  if (cold && !DropCaches()) {
    printf("--cold: the page cache cannot be dropped here (run through run.sh, as root)\n");
    cold = false;
  }
  const std::wstring comOn = on.listers >= 0 ? std::to_wstring(on.listers) : std::wstring();

  CoInitialize(nullptr);
  IDispatch* trawler = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_Trawler, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&trawler));
  if (FAILED(hr)) {
    trawler = nullptr;
    printf("(b) skipped: Trawlkit.Trawler is not registered here (0x%08lx)\n",
           static_cast<unsigned long>(hr));
  }
  printf("walk of %ls, %d rounds%s; lister on: %s workers, window %u folders\n", folder.c_str(), rounds,
         cold ? ", page cache dropped before every walk" : "",
         on.listers < 0 ? "default" : std::to_string(on.listers).c_str(), unsigned(on.windowFolders));

  std::vector<double> ta, tc, ownOn, ownOff, waitOn, yieldsOn, yieldsOff;
  Series dOn, dOff, cOn, cOff;
  long expectAdded = -1;
  bool countsOk = true;
  for (int r = 1; r <= rounds; ++r) {
    long matches = 0, folders = 0;
    if (cold) DropCaches();
    double t0 = Seconds();
    folders = bench::FloorWalk(folder, L".txt", [&](const std::wstring&, const wchar_t*) { ++matches; });
    const double floor = Seconds() - t0;
    ta.push_back(floor);
    if (expectAdded < 0) expectAdded = matches;

    std::string line;
    for (int k = 0; k < 2; ++k) {
      const bool lister = (k == 0) == (r % 2 == 1);
      CountingHost host;
      trawlbox::WalkStats stats;
      if (cold) DropCaches();
      t0 = Seconds();
      try {
        trawlbox::SearchFile(host, folder, L"*.txt", &stats, lister ? on : off);
      } catch (const trawlbox::WalkError& e) {
        fwprintf(stderr, L"SearchFile failed: %ld %ls\n", e.number, e.description.c_str());
        return 1;
      }
      const double t = Seconds() - t0;
      (lister ? dOn : dOff).Add(t, floor);
      (lister ? ownOn : ownOff).push_back(t - host.yieldSeconds - stats.waitedSeconds);
      (lister ? yieldsOn : yieldsOff).push_back(host.yieldSeconds);
      if (lister) waitOn.push_back(stats.waitedSeconds);
      if (host.added != matches || stats.foldersRead != folders) countsOk = false;
      char buf[256];
      snprintf(buf, sizeof buf, "  (b') %s %.3f s %.2f [added %ld, read %ld, ahead %ld, workers %d+%d, waits %ld]",
               lister ? "on " : "off", t, t / floor, host.added, stats.foldersRead, stats.foldersPrepared,
               stats.listers, stats.listersAdded, stats.waits);
      line += buf;
    }
    if (trawler) {
      for (int k = 0; k < 2; ++k) {
        const bool lister = (k == 0) == (r % 2 == 1);
        SetEnvironmentVariableW(L"TRAWLBOX_LISTERS", lister ? (comOn.empty() ? nullptr : comOn.c_str()) : L"0");
        long comAdded = -1, comCaptions = -1;
        if (cold) DropCaches();
        t0 = Seconds();
        if (!ComSearch(trawler, folder, comAdded, comCaptions)) return 1;
        const double t = Seconds() - t0;
        (lister ? cOn : cOff).Add(t, floor);
        if (comAdded != matches) countsOk = false;
        char buf[96];
        snprintf(buf, sizeof buf, "  (b) %s %.3f s %.2f", lister ? "on " : "off", t, t / floor);
        line += buf;
      }
      SetEnvironmentVariableW(L"TRAWLBOX_LISTERS", nullptr);
    }
    if (withCmd) {
      double dirTime = RunDir(folder);
      if (dirTime >= 0) tc.push_back(dirTime);
    }
    printf("round %d: (a) %.3f s, %ld folders, %ld matches |%s%s\n", r, floor, folders, matches, line.c_str(),
           withCmd && !tc.empty() ? ("  (c) " + std::to_string(tc.back()).substr(0, 5) + " s").c_str() : "");
    fflush(stdout);
  }

  const double a = Median(ta);
  printf("\nmedians over %d rounds (ratio: to the floor of the same round; worst: the largest such ratio):\n", rounds);
  printf("  (a)      bare FindFirstFileExW walker   %.3f s\n", a);
  auto show = [](const char* name, const Series& s) {
    if (s.seconds.empty()) {
      printf("  %-40s not measured\n", name);
      return;
    }
    printf("  %-40s %.3f s   ratio median %.2f, worst %.2f\n", name, Median(s.seconds), Median(s.ratios),
           Worst(s.ratios));
  };
  show("(b') SearchFile direct, lister on", dOn);
  show("(b') SearchFile direct, lister off", dOff);
  show("(b)  SearchFile through COM, lister on", cOn);
  show("(b)  SearchFile through COM, lister off", cOff);
  std::vector<double> onOff;
  for (size_t i = 0; i < dOn.seconds.size(); ++i) onOff.push_back(dOn.seconds[i] / dOff.seconds[i]);
  printf("  direct on / off of the same round: median %.2f, worst %.2f%s\n", Median(onOff), Worst(onOff),
         cold ? " (cold cache; goal: median <= 0.50)" : "");
  if (!tc.empty()) printf("  (c)  cmd /c dir /s /b                 %.3f s\n", Median(tc));
  printf("  direct walk's time (medians): on: yields %.3f s, waits for workers %.3f s, the rest %.3f s;"
         " off: yields %.3f s, the rest %.3f s\n",
         Median(yieldsOn), Median(waitOn), Median(ownOn), Median(yieldsOff), Median(ownOff));
  printf("goals: (b) on, ratio median <= 0.75, worst <= 0.9%s\n", countsOk ? "" : "\nCOUNTS DIFFER between the walks");
  if (trawler) trawler->Release();
  CoUninitialize();
  return countsOk ? 0 : 1;
}
