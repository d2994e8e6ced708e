// panel_report_bench JETDUMP.EXE [ROWS] [ROUNDS] [none]: the Database
// Information report through the database panel on the real main window,
// against `jetdump export` of the same table, under Wine.
//
// With "none", no author has an id below 10: the report's query reads every
// row (twice: its scan, then the Requery) and lists none, and what the
// rounds show is how long the event loop waited at most meanwhile.
//
// ADODEMO.MDB in a folder of drive C: holds an Authors table of ROWS rows
// (100,000 by default) written by our writer, every author with an id below
// 10, so that the report's own query lists them all. Each round presses
// Database Information on the shown panel (the report writes every record
// into the visible report list, yielding as it goes) and then runs
// jetdump.exe export of the table into NUL. Prints each round, the medians,
// their ratio, the cost of starting jetdump.exe on a one-row table, and how
// long the event loop waited at most during a report.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "dorvane/build_settings.h"
#include "dorvane/main_window/forms.h"
#include "jet/writer.h"
#include "tests/support/bench_clock.h"
#include "tests/support/file_bytes.h"

namespace wr = jet::write;

namespace {

using testsupport::Median;
using testsupport::Seconds;
using testsupport::WriteBytes;

std::vector<uint8_t> authors(int rows, bool none_match = false) {
  wr::DatabaseWriter db;
  wr::TableWriter& t = db.add_table("Authors", {{"Au_ID", wr::ColumnType::Long},
                                                {"Author", wr::ColumnType::Text, 50},
                                                {"Year Born", wr::ColumnType::Integer}});
  for (int i = 0; i < rows; ++i)
    t.add_row({int64_t(none_match ? 10 + i : i % 9 + 1), "Author number " + std::to_string(i),
               i % 7 ? wr::Value{int64_t(1900 + i % 100)} : wr::Value{wr::Null{}}});
  return db.build();
}

// Runs jetdump.exe export FILE Authors with its output into NUL; seconds, or
// a negative number when it fails.
double runExport(const std::wstring& jetdump, const std::wstring& file) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = nul;
  si.hStdError = nul;
  si.hStdInput = nullptr;
  std::wstring line = L"\"" + jetdump + L"\" export \"" + file + L"\" Authors";
  PROCESS_INFORMATION pi = {};
  const double t0 = Seconds();
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
    CloseHandle(nul);
    return -1;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  const double t = Seconds() - t0;
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  CloseHandle(nul);
  return code == 0 ? t : -1;
}

// The event loop's turns during a report: the longest wait between two.
DWORD g_last, g_longest;
int g_turns;
void CALLBACK turn(HWND, UINT, UINT_PTR, DWORD) {
  const DWORD t = GetTickCount();
  g_longest = std::max(g_longest, t - g_last);
  g_last = t;
  ++g_turns;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: panel_report_bench JETDUMP.EXE [ROWS] [ROUNDS]\n");
    return 2;
  }
  const std::wstring jetdump = argv[1];
  const int rows = argc > 2 ? _wtoi(argv[2]) : 100000;
  const int rounds = argc > 3 ? _wtoi(argv[3]) : 5;
  const bool none = argc > 4 && std::wstring(argv[4]) == L"none";
  wchar_t name[64];
  wsprintfW(name, L"C:\\dorvane-bench-panel-%lu", GetCurrentProcessId());
  const std::wstring folder = name;
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring file = folder + L"\\ADODEMO.MDB", tiny = folder + L"\\tiny.mdb";
  if (!WriteBytes(file, authors(rows, none)) || !WriteBytes(tiny, authors(1))) {
    std::fprintf(stderr, "cannot write the databases in %ls\n", folder.c_str());
    return 1;
  }

  tk::Init(GetModuleHandleW(nullptr), DORVANE_TITLE);
  dorvane::Form1& f = dorvane::form1();
  f.Show();
  dorvane::DatabasePanel& panel = f.database;
  dorvane::ReportFolder reportFolder{folder};
  dorvane::UseReportFolder useReportFolder(reportFolder);
  panel.Command17.Press();
  for (int i = 0; i < 20; ++i) tk::DoEvents();

  if (none)
    std::printf("%d rows in Authors, none with an id below 10; the report reads them all and lists none\n", rows);
  else
    std::printf("%d rows in Authors; the report lists all of them into the shown report list\n", rows);
  std::vector<double> report, exported, start, vector, waits;
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, turn);
  int failed = 0;
  for (int r = 0; r <= rounds; ++r) {  // round 0 warms the file cache
    // the last round's report is cleared apart: a report then lists into an
    // empty list, as the first one does
    double t0 = Seconds();
    panel.List3.Clear();
    const double cleared = Seconds() - t0;
    tk::DoEvents();
    g_last = GetTickCount();
    g_longest = 0;
    g_turns = 0;
    t0 = Seconds();
    panel.Command20.Press();
    const double a = Seconds() - t0;
    const DWORD longest = std::max<DWORD>(g_longest, GetTickCount() - g_last);
    const int turns = g_turns;
    const int lines = panel.List3.ListCount();
    // with no match the report ends in its error reports: its column
    // properties find no current record
    const bool done = none ? lines > 0 && lines < 100 &&
                                 panel.List3.List(lines - 1).find(L"no current record") != std::wstring::npos
                           : lines >= rows && panel.List3.List(lines - 1) == L"*** Success! ***";
    if (!done) {
      std::fprintf(stderr, "the report failed: %d lines, last [%ls]\n", lines, panel.List3.List(lines - 1).c_str());
      failed = 1;
      break;
    }
    // the same report into a plain vector: what the list adds
    std::vector<std::wstring> plain;
    dorvane::database::VectorLines plainLines(plain);
    dorvane::database::LastErrorTexts lastError;
    t0 = Seconds();
    dorvane::database::database_information(plainLines, folder, lastError);
    const double v = Seconds() - t0;
    const double b = runExport(jetdump, file);
    const double c = runExport(jetdump, tiny);
    if (b < 0 || c < 0) {
      std::fprintf(stderr, "jetdump export failed\n");
      failed = 1;
      break;
    }
    if (r == 0) continue;
    report.push_back(a);
    exported.push_back(b);
    start.push_back(c);
    vector.push_back(v);
    waits.push_back(double(longest));
    std::printf("round %d: report %6.1f ms (%d lines, %d event-loop turns, longest wait %lu ms; into a vector "
                "%5.1f ms; clearing the last %5.1f ms)   jetdump export %6.1f ms (one-row table %5.1f ms)\n",
                r, a * 1000, lines, turns, static_cast<unsigned long>(longest), v * 1000, cleared * 1000, b * 1000,
                c * 1000);
  }
  KillTimer(nullptr, timer);
  if (!failed) {
    const double a = Median(report), b = Median(exported), c = Median(start);
    std::printf("median longest wait of the event loop during a report: %.0f ms (the report yields every 100 ms)\n",
                Median(waits));
    std::printf("median: report %.1f ms, jetdump export %.1f ms, ratio %.2f (goal: at most 2)\n", a * 1000, b * 1000,
                a / b);
    std::printf("        the report into a plain vector %.1f ms, ratio %.2f to the export\n", Median(vector) * 1000,
                Median(vector) / b);
    std::printf("        without jetdump's start (%.1f ms): export %.1f ms, ratio %.2f\n", c * 1000, (b - c) * 1000,
                a / (b - c));
  }
  f.Unload();
  dorvane::form2().Unload();
  DeleteFileW(file.c_str());
  DeleteFileW(tiny.c_str());
  RemoveDirectoryW(folder.c_str());
  return failed;
}
