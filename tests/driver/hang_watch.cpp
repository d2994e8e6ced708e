#include "tests/driver/hang_watch.h"

#include <psapi.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "tests/driver/driver.h"

namespace driver {

namespace {

// --- the handler ----------------------------------------------------------------

std::mutex g_handlerMutex;
HangHandler g_handler;

void DefaultHangHandler(const HangReport& r, HANDLE process) {
  std::fprintf(stderr,
               "\n*** HANG: %s (pid %lu) has not answered window messages for %u s"
               " (window %s, thread 0x%lx).\n*** Stacks of every thread%s%s:\n%s\n"
               "*** The test fails here: the program stopped answering; it is ended.\n",
               Narrow(r.program).c_str(), static_cast<unsigned long>(r.pid), r.seconds,
               Narrow(r.window).c_str(), static_cast<unsigned long>(r.thread),
               r.file.empty() ? "" : ", also saved to ", Narrow(r.file).c_str(), r.stacks.c_str());
  std::fflush(stderr);
  TerminateProcess(process, 3);
  WaitForSingleObject(process, 5000);
  // At once, whatever the test's own thread holds: the run has failed.
  TerminateProcess(GetCurrentProcess(), 3);
}

// --- PE files and their symbols -------------------------------------------------

std::vector<char> ReadWhole(const std::wstring& path) {
  std::vector<char> bytes;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return bytes;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(h, &size) && size.QuadPart > 0 && size.QuadPart < (256LL << 20)) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (!ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) || got != bytes.size())
      bytes.clear();
  }
  CloseHandle(h);
  return bytes;
}

// A PE file's sections and function symbols, as far as its headers allow.
struct PeImage {
  std::vector<char> bytes;
  WORD machine = 0;
  uint64_t imageBase = 0;
  std::vector<IMAGE_SECTION_HEADER> sections;
  struct Symbol { DWORD rva; std::string name; };
  std::vector<Symbol> symbols;  // functions, by address

  bool Load(const std::wstring& path) {
    bytes = ReadWhole(path);
    auto in = [&](size_t at, size_t n) { return at <= bytes.size() && n <= bytes.size() - at; };
    if (!in(0, sizeof(IMAGE_DOS_HEADER))) return false;
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, bytes.data(), sizeof dos);
    const size_t nt = static_cast<size_t>(dos.e_lfanew);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || !in(nt, 4 + sizeof(IMAGE_FILE_HEADER))) return false;
    if (std::memcmp(bytes.data() + nt, "PE\0\0", 4) != 0) return false;
    IMAGE_FILE_HEADER fh;
    std::memcpy(&fh, bytes.data() + nt + 4, sizeof fh);
    machine = fh.Machine;
    const size_t optional = nt + 4 + sizeof fh;
    if (!in(optional, 32)) return false;
    if (fh.Machine == IMAGE_FILE_MACHINE_I386) {
      DWORD base = 0;
      std::memcpy(&base, bytes.data() + optional + 28, 4);
      imageBase = base;
    } else {
      std::memcpy(&imageBase, bytes.data() + optional + 24, 8);
    }
    const size_t firstSection = nt + 4 + sizeof fh + fh.SizeOfOptionalHeader;
    if (!in(firstSection, size_t(fh.NumberOfSections) * sizeof(IMAGE_SECTION_HEADER))) return false;
    sections.resize(fh.NumberOfSections);
    std::memcpy(sections.data(), bytes.data() + firstSection, sections.size() * sizeof(IMAGE_SECTION_HEADER));

    const size_t table = fh.PointerToSymbolTable, count = fh.NumberOfSymbols;
    if (!table || !count || !in(table, count * IMAGE_SIZEOF_SYMBOL)) return true;  // stripped
    const size_t strings = table + count * IMAGE_SIZEOF_SYMBOL;
    for (size_t i = 0; i < count; ++i) {
      IMAGE_SYMBOL s;
      std::memcpy(&s, bytes.data() + table + i * IMAGE_SIZEOF_SYMBOL, IMAGE_SIZEOF_SYMBOL);
      const size_t aux = s.NumberOfAuxSymbols;
      if (s.SectionNumber > 0 && s.SectionNumber <= static_cast<SHORT>(sections.size()) &&
          ISFCN(s.Type)) {
        std::string name;
        if (s.N.Name.Short == 0) {
          const size_t at = strings + s.N.Name.Long;
          if (in(at, 1)) name.assign(bytes.data() + at, strnlen(bytes.data() + at, bytes.size() - at));
        } else {
          name.assign(reinterpret_cast<const char*>(s.N.ShortName), strnlen(reinterpret_cast<const char*>(s.N.ShortName), 8));
        }
        symbols.push_back({sections[s.SectionNumber - 1].VirtualAddress + s.Value, name});
      }
      i += aux;
    }
    std::sort(symbols.begin(), symbols.end(), [](const Symbol& a, const Symbol& b) { return a.rva < b.rva; });
    return true;
  }

  // The raw bytes of the section named `name`, or an empty text.
  std::string Section(const char* name) const {
    for (const auto& s : sections) {
      if (strncmp(reinterpret_cast<const char*>(s.Name), name, 8) != 0) continue;
      if (s.PointerToRawData > bytes.size() || s.SizeOfRawData > bytes.size() - s.PointerToRawData) return {};
      return std::string(bytes.data() + s.PointerToRawData, s.SizeOfRawData);
    }
    return {};
  }

  std::string NameAt(DWORD rva) const {
    auto it = std::upper_bound(symbols.begin(), symbols.end(), rva,
                               [](DWORD a, const Symbol& s) { return a < s.rva; });
    if (it == symbols.begin()) return {};
    --it;
    std::string raw = it->name;
    // 32-bit symbols carry the C prefix "_" ("__ZN..." for C++ names).
    if (machine == IMAGE_FILE_MACHINE_I386 && !raw.empty() && raw[0] == '_') raw.erase(0, 1);
    // A stdcall function's name ends in "@" and its argument bytes.
    const size_t at = raw.find_last_of('@');
    const std::string mangled = raw.rfind("_Z", 0) == 0 && at != std::string::npos && at > 0 ? raw.substr(0, at) : raw;
    std::string shown = raw;
    int status = 0;
    if (char* d = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status)) {
      if (status == 0) shown = d;
      std::free(d);
    }
    char offset[32];
    std::snprintf(offset, sizeof offset, "+0x%lx", static_cast<unsigned long>(rva - it->rva));
    return shown + offset;
  }
};

// Whether two links of the same code differ only in their image base: every
// byte of `a` and `b` is the same but for 32-bit words that differ by the
// difference of the bases: addresses the loader relocates, and calls from the
// code to a fixed address.
bool SameCodeButBase(const std::string& a, const std::string& b, uint64_t baseA, uint64_t baseB) {
  if (a.empty() || a.size() != b.size()) return false;
  const uint32_t delta = static_cast<uint32_t>(baseA - baseB);
  size_t i = 0;
  while (i < a.size()) {
    if (a[i] == b[i]) {
      ++i;
      continue;
    }
    bool relocated = false;
    for (size_t j = i >= 3 ? i - 3 : 0; j <= i && j + 4 <= a.size(); ++j) {
      uint32_t x, y;
      std::memcpy(&x, a.data() + j, 4);
      std::memcpy(&y, b.data() + j, 4);
      if (x - y == delta || y - x == delta) {
        relocated = true;
        i = j + 4;
        break;
      }
    }
    if (!relocated) return false;
  }
  return true;
}

// Symbols for the module file `path`: its own table, or else that of its
// unstripped twin in `<folder>\..\symbols\`, used only when its code is the
// same but for the image base the linker chose.
std::shared_ptr<PeImage> SymbolsFor(const std::wstring& path) {
  static std::mutex mutex;
  static std::map<std::wstring, std::shared_ptr<PeImage>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto found = cache.find(path);
  if (found != cache.end()) return found->second;
  auto image = std::make_shared<PeImage>();
  std::shared_ptr<PeImage> result;
  if (image->Load(path)) {
    if (!image->symbols.empty()) {
      result = image;
    } else {
      const size_t slash = path.find_last_of(L"\\/");
      const std::wstring folder = slash == std::wstring::npos ? L"." : path.substr(0, slash);
      const std::wstring twinPath = folder + L"\\..\\symbols\\" + path.substr(slash + 1);
      auto twin = std::make_shared<PeImage>();
      if (twin->Load(twinPath) && !twin->symbols.empty() &&
          SameCodeButBase(image->Section(".text"), twin->Section(".text"), image->imageBase, twin->imageBase))
        result = twin;
    }
  }
  cache[path] = result;
  return result;
}

std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(towlower(c));
  return s;
}

// The program's modules by the name winedbg gives them: the file name in
// lower case without its extension.
std::map<std::wstring, std::wstring> ModulesOf(DWORD pid) {
  std::map<std::wstring, std::wstring> modules;
  HANDLE p = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (!p) return modules;
  HMODULE list[1024];
  DWORD needed = 0;
  if (EnumProcessModules(p, list, sizeof list, &needed)) {
    const DWORD n = std::min<DWORD>(needed / sizeof(HMODULE), 1024);
    for (DWORD i = 0; i < n; ++i) {
      wchar_t path[MAX_PATH * 2];
      const DWORD len = GetModuleFileNameExW(p, list[i], path, MAX_PATH * 2);
      if (!len) continue;
      std::wstring full(path, len);
      std::wstring name = full.substr(full.find_last_of(L"\\/") + 1);
      name = Lower(name.substr(0, name.find_last_of(L'.')));
      modules.emplace(name, full);
    }
  }
  CloseHandle(p);
  return modules;
}

// The text's lines, without their LF.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Adds the function's name to each frame "... in MODULE (+0xRVA) ..." whose
// module has symbols and that winedbg left unnamed.
std::string NameFrames(const std::string& text, const std::map<std::wstring, std::wstring>& modules) {
  std::string out;
  for (std::string line : LinesOf(text)) {
    const size_t in = line.find(" in ");
    const size_t plus = line.find(" (+0x", in == std::string::npos ? 0 : in);
    if (in != std::string::npos && plus != std::string::npos) {
      const std::string module = line.substr(in + 4, plus - in - 4);
      const DWORD rva = static_cast<DWORD>(std::strtoul(line.c_str() + plus + 5, nullptr, 16));
      auto m = modules.find(Lower(testsupport::Widen(module)));
      if (m != modules.end()) {
        if (auto symbols = SymbolsFor(m->second)) {
          const std::string name = symbols->NameAt(rva);
          const size_t close = line.find(')', plus);
          if (!name.empty() && close != std::string::npos) line.insert(close + 1, " " + name);
        }
      }
    }
    out += line;
    out += '\n';
  }
  return out;
}

// The parts of winedbg's "bt all" that belong to process `pid`.
std::string SectionsOf(const std::string& text, DWORD pid) {
  char mark[40];
  std::snprintf(mark, sizeof mark, " in process %04lx ", static_cast<unsigned long>(pid));
  std::string out;
  bool on = false;
  for (std::string line : LinesOf(text)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Backtracing for thread", 0) == 0)
      on = line.find(mark) != std::string::npos;
    else if (!line.empty() && line[0] != ' ' && line.rfind("=>", 0) != 0 && line != "Backtrace:")
      on = false;  // winedbg's own notes between sections
    if (on) out += line + "\n";
  }
  return out;
}

std::wstring DumpFolder() {
  wchar_t buf[MAX_PATH * 2];
  const DWORD n = GetEnvironmentVariableW(L"DORVANE_HANG_DUMPS", buf, MAX_PATH * 2);
  if (n > 0 && n < MAX_PATH * 2) return WindowsPath(std::wstring(buf, n));
  const DWORD m = GetCurrentDirectoryW(MAX_PATH * 2, buf);
  return m > 0 && m < MAX_PATH * 2 ? std::wstring(buf, m) : L".";
}

std::wstring ProgramName(HANDLE process) {
  wchar_t path[MAX_PATH * 2];
  DWORD len = MAX_PATH * 2;
  if (!QueryFullProcessImageNameW(process, 0, path, &len)) return L"the program";
  const std::wstring full(path, len);
  return full.substr(full.find_last_of(L"\\/") + 1);
}

// Writes the report's stacks to a new file in the dump folder; its name, or
// empty.
std::wstring SaveStacks(const HangReport& r) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  wchar_t stamp[64];
  swprintf(stamp, 64, L"%04u%02u%02u-%02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  std::wstring base = r.program.substr(0, r.program.find_last_of(L'.'));
  const std::wstring file = DumpFolder() + L"\\hang-" + base + L"-" + std::to_wstring(r.pid) + L"-" + stamp + L".txt";
  char head[512];
  std::snprintf(head, sizeof head, "%s (pid %lu) left window %s (thread 0x%lx) unanswered for %u s.\n\n",
                Narrow(r.program).c_str(), static_cast<unsigned long>(r.pid), Narrow(r.window).c_str(),
                static_cast<unsigned long>(r.thread), r.seconds);
  const std::string text = head + r.stacks;
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return L"";
  DWORD written = 0;
  const bool ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
  CloseHandle(h);
  return ok ? file : L"";
}

}  // namespace

void SetHangHandler(HangHandler handler) {
  std::lock_guard<std::mutex> lock(g_handlerMutex);
  g_handler = std::move(handler);
}

std::string SymbolAt(const std::wstring& path, DWORD rva) {
  auto symbols = SymbolsFor(path);
  return symbols ? symbols->NameAt(rva) : std::string();
}

std::string DumpStacks(DWORD pid, std::chrono::milliseconds timeout) {
  wchar_t temp[MAX_PATH];
  if (!GetTempPathW(MAX_PATH, temp)) return "no temporary folder for winedbg's output\n";
  const std::wstring outPath = std::wstring(temp) + L"winedbg-" + std::to_wstring(pid) + L"-" +
                               std::to_wstring(GetCurrentProcessId()) + L".txt";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (out == INVALID_HANDLE_VALUE) return "cannot write winedbg's output to " + Narrow(outPath) + "\n";
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = nul;
  si.hStdOutput = out;
  si.hStdError = out;
  PROCESS_INFORMATION pi{};
  std::wstring cmd = L"winedbg.exe --command \"bt all\" " + std::to_wstring(pid);
  const BOOL started = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                      nullptr, &si, &pi);
  const DWORD startError = GetLastError();
  CloseHandle(out);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) {
    DeleteFileW(outPath.c_str());
    return "winedbg could not be started (error " + std::to_string(startError) + ")\n";
  }
  std::string note;
  if (WaitForSingleObject(pi.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 5000);
    note = "winedbg did not finish within " + std::to_string(timeout.count() / 1000) + " s; what it wrote:\n";
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  const std::vector<char> bytes = ReadWhole(outPath);
  DeleteFileW(outPath.c_str());
  const std::string all(bytes.begin(), bytes.end());
  std::string mine = SectionsOf(all, pid);
  if (mine.empty()) return note + "winedbg gave no stack of process " + std::to_string(pid) + ":\n" + all;
  return note + NameFrames(mine, ModulesOf(pid));
}

// --- the watch ----------------------------------------------------------------

HangWatch::HangWatch(HANDLE process, DWORD pid) : pid_(pid) {
  DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &process_, 0, FALSE, DUPLICATE_SAME_ACCESS);
  thread_ = std::thread(&HangWatch::Run, this);
}

HangWatch::~HangWatch() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  // A long wait under the threshold is worth knowing on a loaded machine.
  if (longest_ >= Millis(3000))
    std::fprintf(stderr, "hang watch: %s answered, but once only after %.1f s\n", Narrow(ProgramName(process_)).c_str(),
                 longest_.count() / 1000.0);
  if (process_) CloseHandle(process_);
}

bool HangWatch::Sleep(std::chrono::milliseconds ms) {
  std::unique_lock<std::mutex> lock(mutex_);
  return !wake_.wait_for(lock, ms, [&] { return stop_; });
}

void HangWatch::Run() {
  using std::chrono::duration_cast;
  using std::chrono::seconds;
  // Per thread of the program: since when a message to one of its windows
  // has gone unanswered.
  std::map<DWORD, Clock::time_point> unanswered;
  while (Sleep(Millis(500))) {
    if (!process_ || WaitForSingleObject(process_, 0) != WAIT_TIMEOUT) return;
    // The windows the program shows or the toolkit names: those its GUI
    // thread owns. One per thread is asked.
    std::map<DWORD, HWND> byThread;
    for (HWND w : TopWindows(pid_)) {
      if (!IsWindowVisible(w) && ControlName(w).empty()) continue;
      const DWORD tid = GetWindowThreadProcessId(w, nullptr);
      if (tid && !byThread.count(tid)) byThread[tid] = w;
    }
    for (auto it = unanswered.begin(); it != unanswered.end();)
      it = byThread.count(it->first) ? std::next(it) : unanswered.erase(it);
    for (const auto& [tid, w] : byThread) {
      const auto asked = Clock::now();
      DWORD_PTR result = 0;
      SetLastError(0);
      if (SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result)) {
        auto was = unanswered.find(tid);
        if (was != unanswered.end()) {
          longest_ = std::max(longest_, duration_cast<Millis>(Clock::now() - was->second));
          unanswered.erase(was);
        }
        continue;
      }
      if (!IsWindow(w)) continue;
      const auto since = unanswered.emplace(tid, asked).first->second;
      const auto quiet = Clock::now() - since;
      if (quiet < kHangThreshold) continue;

      HangReport r;
      r.pid = pid_;
      r.program = ProgramName(process_);
      r.window = ControlName(w);
      if (r.window.empty()) r.window = L"of class " + ClassName(w);
      r.thread = tid;
      r.seconds = static_cast<unsigned>(duration_cast<seconds>(quiet).count());
      r.stacks = DumpStacks(pid_);
      r.file = SaveStacks(r);
      HangHandler handler;
      {
        std::lock_guard<std::mutex> lock(g_handlerMutex);
        handler = g_handler;
      }
      if (handler)
        handler(r);
      else
        DefaultHangHandler(r, process_);
      return;  // one report per process
    }
  }
}

}  // namespace driver
