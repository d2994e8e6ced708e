// walk_bench.exe FOLDER [ROUNDS]: times, in alternating rounds on the same tree,
//   (a)  a bare FindFirstFileExW walker in this process, the floor;
//   (b') SearchFile called directly with a host that only counts;
//   (b)  SearchFile through COM by dispatch id into a counting list object and
//        a caption object that does nothing (when Trawlkit.Trawler is registered);
//   (c)  Wine's "cmd /c dir /s /b FOLDER\*.txt", the whole process.
// Prints each round, the medians and the ratios; it asserts nothing.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "bench/floor_walk.h"
#include "trawlbox/trawler.h"
#include "trawlbox/walk.h"

namespace {

double Now() {
  static LARGE_INTEGER freq = [] { LARGE_INTEGER f; QueryPerformanceFrequency(&f); return f; }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / double(freq.QuadPart);
}

class CountingHost : public trawlbox::WalkHost {
 public:
  long added = 0, captions = 0, yields = 0, messages = 0;
  void AddItem(const std::wstring&) override { ++added; }
  void SetCaption(const std::wstring&) override { ++captions; }
  void Yield() override {
    ++yields;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  void ShowMessage(const std::wstring& text) override {
    ++messages;
    fwprintf(stderr, L"message: %ls\n", text.c_str());
  }
};

// A late-bound object with AddItem (counts) and Caption (ignored).
class CountingObject : public IDispatch {
 public:
  long added = 0, captions = 0;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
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
  double t0 = Now();
  if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(nul);
    return -1;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  double t = Now() - t0;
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: walk_bench FOLDER [ROUNDS]\n");
    return 2;
  }
  const std::wstring folder = argv[1];
  const int rounds = argc > 2 ? std::max(1, _wtoi(argv[2])) : 5;

  CoInitialize(nullptr);
  IDispatch* trawler = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_Trawler, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&trawler));
  if (FAILED(hr)) {
    trawler = nullptr;
    printf("(b) skipped: Trawlkit.Trawler is not registered here (0x%08lx)\n",
           static_cast<unsigned long>(hr));
  }

  std::vector<double> ta, tbd, tb, tc;
  for (int r = 1; r <= rounds; ++r) {
    long matches = 0, folders = 0;
    double t0 = Now();
    folders = bench::FloorWalk(folder, L".txt", [&](const std::wstring&, const wchar_t*) { ++matches; });
    ta.push_back(Now() - t0);

    CountingHost host;
    trawlbox::WalkStats stats;
    t0 = Now();
    try {
      trawlbox::SearchFile(host, folder, L"*.txt", &stats);
    } catch (const trawlbox::WalkError& e) {
      fwprintf(stderr, L"SearchFile failed: %ld %ls\n", e.number, e.description.c_str());
      return 1;
    }
    tbd.push_back(Now() - t0);

    long comAdded = -1, comCaptions = -1;
    if (trawler) {
      t0 = Now();
      if (ComSearch(trawler, folder, comAdded, comCaptions)) tb.push_back(Now() - t0);
    }

    double dirTime = RunDir(folder);
    if (dirTime >= 0) tc.push_back(dirTime);

    printf("round %d: (a) %.3f s  (b') %.3f s  (b) %s  (c) %.3f s | folders %ld, matches %ld, "
           "walk added %ld, captions %ld, yields %ld, folders read %ld, COM added %ld\n",
           r, ta.back(), tbd.back(),
           trawler && !tb.empty() ? (std::to_string(tb.back()).substr(0, 5) + " s").c_str() : "-",
           dirTime, folders, matches, host.added, host.captions, host.yields, stats.foldersRead,
           comAdded);
    fflush(stdout);
  }

  const double a = Median(ta), bd = Median(tbd), b = Median(tb), c = Median(tc);
  printf("\nmedians over %d rounds:\n", rounds);
  printf("  (a)  bare FindFirstFileExW walker      %.3f s\n", a);
  printf("  (b') SearchFile, direct call           %.3f s   %.2f x (a)   %.2f of (c)\n", bd, bd / a, bd / c);
  if (!tb.empty())
    printf("  (b)  SearchFile through COM            %.3f s   %.2f x (a)   %.2f of (c)\n", b, b / a, b / c);
  else
    printf("  (b)  SearchFile through COM            not measured\n");
  printf("  (c)  cmd /c dir /s /b                  %.3f s\n", c);
  printf("goals: (b) <= 1.30 x (a) and <= 0.33 of (c)\n");
  if (trawler) trawler->Release();
  CoUninitialize();
  return 0;
}
