// mdbtools as the independent reader of the Access files we write and read:
// its programs run without a shell (names come from the files), their output
// split into lines or read as CSV. POSIX only: mdbtools runs on the build's
// side.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <string>
#include <vector>

namespace testsupport {

// Runs args[0] with the arguments after it and returns its standard output;
// ok tells whether it ran and ended with status 0. Standard error is dropped
// when quiet, else it goes where the test's own goes.
inline std::string RunProgram(const std::vector<std::string>& args, bool& ok, bool quiet = false) {
  ok = false;
  int fds[2];
  if (args.empty() || pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    if (quiet) {
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, 2);
    }
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[65536];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
  close(fds[0]);
  if (pid < 0) return out;
  int status = 0;
  waitpid(pid, &status, 0);
  ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

// Whether the program answers --version.
inline bool HaveProgram(const std::string& name) {
  bool ok = false;
  RunProgram({name, "--version"}, ok, true);
  return ok;
}

// The text's lines without their "\n"; a last line without one counts too.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    out.push_back(text.substr(at, nl - at));
    at = nl + 1;
  }
  return out;
}

// One field of a CSV record; a field that was quoted is marked so, so that an
// empty quoted text can be told from a null.
struct CsvField {
  std::string text;
  bool quoted = false;
};
using CsvRecord = std::vector<CsvField>;

// RFC 4180 records, as mdb-export writes them (CR LF or LF between records).
inline std::vector<CsvRecord> ParseCsv(const std::string& s) {
  std::vector<CsvRecord> rows;
  CsvRecord row;
  CsvField f;
  size_t i = 0;
  bool any = false;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"' && f.text.empty() && !f.quoted) {
      f.quoted = true;
      ++i;
      while (i < s.size()) {
        if (s[i] == '"' && i + 1 < s.size() && s[i + 1] == '"') {
          f.text += '"';
          i += 2;
        } else if (s[i] == '"') {
          ++i;
          break;
        } else {
          f.text += s[i++];
        }
      }
      any = true;
    } else if (c == ',') {
      row.push_back(f);
      f = CsvField{};
      ++i;
      any = true;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      ++i;
      row.push_back(f);
      rows.push_back(row);
      row.clear();
      f = CsvField{};
      any = false;
    } else {
      f.text += c;
      ++i;
      any = true;
    }
  }
  if (any) {
    row.push_back(f);
    rows.push_back(row);
  }
  return rows;
}

// The texts of the records' fields, for a comparison that needs no quoting.
inline std::vector<std::vector<std::string>> CsvTexts(const std::vector<CsvRecord>& records) {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : records) {
    out.emplace_back();
    for (const auto& f : r) out.back().push_back(f.text);
  }
  return out;
}

}  // namespace testsupport
