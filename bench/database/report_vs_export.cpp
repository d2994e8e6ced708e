// report_vs_export JETDUMP [ROWS] [ROUNDS]: writes ADODEMO.MDB with an
// Authors table of ROWS rows (100,000 by default) with our writer, then
// alternately runs the Database Information report listing every row into
// a plain list and `jetdump export` of the same table into /dev/null.
// Prints each round, the medians and their ratio.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "jet/jet.h"
#include "dorvane/database/reports.h"
#include "dataaccess/variant.h"
#include "jet/writer.h"
#include "tests/support/bench_clock.h"

namespace {

using testsupport::Median;
using testsupport::Seconds;

bool run_export(const std::string& jetdump, const std::string& file) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen("/dev/null", "w", stdout)) _exit(126);
    execl(jetdump.c_str(), jetdump.c_str(), "export", file.c_str(), "Authors", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: report_vs_export JETDUMP [ROWS] [ROUNDS]\n");
    return 2;
  }
  const std::string jetdump = argv[1];
  const int rows = argc > 2 ? std::atoi(argv[2]) : 100000;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "dorvane-bench-database";
  fs::create_directories(folder);
  // The reports look for "<application folder>\ADODEMO.MDB"; here the
  // folder is folder/app and the file's name holds the backslash.
  const fs::path file = folder / "app\\ADODEMO.MDB";
  {
    using namespace jet::write;
    DatabaseWriter db;
    TableWriter& t = db.add_table("Authors", {{"Au_ID", ColumnType::Long, 0, true},
                                              {"Author", ColumnType::Text, 50},
                                              {"Year Born", ColumnType::Integer}});
    for (int i = 0; i < rows; ++i)
      t.add_row({Null{}, "Author number " + std::to_string(i),
                 i % 7 ? Value{int64_t(1900 + i % 100)} : Value{Null{}}});
    db.write_file(file.string());
  }
  const std::wstring app = dataaccess::wide(jet::from_utf8((folder / "app").string()));
  std::printf("%d rows, %ju bytes\n", rows, std::uintmax_t(fs::file_size(file)));

  std::vector<double> report, exported;
  for (int r = 0; r <= rounds; ++r) {  // round 0 warms the file cache
    std::vector<std::wstring> lines;
    dorvane::database::VectorLines list(lines);
    dorvane::database::LastErrorTexts last;
    double t0 = Seconds();
    dorvane::database::database_information(list, app, last, rows + 1);
    const double a = Seconds() - t0;
    if (lines.empty() || lines.back() != L"*** Success! ***" || lines.size() < size_t(rows)) {
      std::fprintf(stderr, "the report failed: %s\n", dataaccess::utf8(lines.empty() ? L"" : lines.back()).c_str());
      return 1;
    }
    t0 = Seconds();
    if (!run_export(jetdump, file.string())) {
      std::fprintf(stderr, "jetdump export failed\n");
      return 1;
    }
    const double b = Seconds() - t0;
    if (r == 0) continue;
    report.push_back(a);
    exported.push_back(b);
    std::printf("round %d: report %7.1f ms (%zu lines)   jetdump export %7.1f ms\n", r, a * 1000, lines.size(), b * 1000);
  }
  const double a = Median(report), b = Median(exported);
  std::printf("median: report %.1f ms, jetdump export %.1f ms, ratio %.2f (goal: at most 2)\n", a * 1000, b * 1000, a / b);
  fs::remove_all(folder);
  return 0;
}
