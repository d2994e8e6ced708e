// Times the readout's pieces in process: the host-name request (a Windows
// Sockets start-up, gethostname and clean-up), the memory and user texts, and
// a whole tick into targets that keep the texts. Prints each cost per call and
// the share of one core it takes at the readout's 110 ms interval.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "dorvane/sysinfo/readout.h"
#include "dorvane/sysinfo/xcopy1.h"
#include "tests/support/bench_clock.h"

namespace {

using testsupport::Seconds;

void Measure(const char* what, int n, const std::function<void()>& f) {
  f();  // warm: libraries loaded, caches filled
  double start = Seconds();
  for (int i = 0; i < n; ++i) f();
  double each = (Seconds() - start) / n;
  std::printf("%-34s %9.1f us/call   %6.3f %% of a core at 110 ms\n", what, each * 1e6, each / 0.110 * 100);
}

}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 2000;
  tk::Init(GetModuleHandleW(nullptr), L"Readout Bench");
  std::wstring keep;
  Measure("host name (start-up, name, clean-up)", n, [&] { keep = dorvane::sysinfo::xcopy1::hostName(); });
  Measure("memory text", n, [&] { keep = dorvane::sysinfo::currentMemoryText(); });
  Measure("user text", n, [&] { keep = dorvane::sysinfo::currentUserText(); });
  std::wstring a, b, c, d, e;
  dorvane::sysinfo::ReadoutTargets targets{
      [&](const std::wstring& s) { a = s; }, [&](const std::wstring& s) { b = s; }, [&] { return b; },
      [&](const std::wstring& s) { c = s; }, [&](const std::wstring& s) { d = s; }, [&] { return d; },
      [&](const std::wstring& s) { e = s; }};
  Measure("whole tick", n, [&] { dorvane::sysinfo::readoutTick(targets); });
  std::printf("%s | %s | %s\n", std::string(a.begin(), a.end()).c_str(), std::string(c.begin(), c.end()).c_str(),
              std::string(e.begin(), e.end()).c_str());
  return 0;
}
