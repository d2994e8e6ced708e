// The command line of the engine's tools (jetdump, mkadodemo), read one way:
// "--" ends the options; -h or --help gives the usage and the help, and
// --version the version line, on standard output with status 0; a wrong
// command line names what is wrong, then gives the usage, on standard error
// with status 2. On Windows the tools take their arguments wide and pass
// them on as UTF-8, so that a name outside the ANSI code page arrives intact.
//
// Portable C++17, header only.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "jet/utf8.h"

namespace jet::command_line {

// What a tool says of itself.
struct Tool {
  const char* name;     // before each message: "NAME: what"
  const char* version;  // the line --version writes
  const char* usage;    // lines ending in a newline
  const char* help;     // shown after the usage and an empty line
};

// A wrong command line: what was wrong, then the usage, on err.
inline int usage_error(const Tool& tool, std::FILE* err, const std::string& what) {
  std::fprintf(err, "%s: %s\n%s", tool.name, what.c_str(), tool.usage);
  return 2;
}

// A command line as read: its words, the tool's own options that were given,
// and, once the command line has been answered (help, version or a usage
// error), the status to exit with.
struct Arguments {
  std::vector<std::string> words;
  std::vector<std::string> options;
  bool answered = false;
  int status = 0;

  bool given(const std::string& option) const {
    return std::find(options.begin(), options.end(), option) != options.end();
  }
  // An option that takes a value ("--name=" among the tool's own): whether it
  // was given, and its value (the last one given counts).
  bool has_value(const std::string& prefix) const {
    for (const std::string& o : options)
      if (o.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
  }
  std::string value(const std::string& prefix) const {
    std::string v;
    for (const std::string& o : options)
      if (o.compare(0, prefix.size(), prefix) == 0) v = o.substr(prefix.size());
    return v;
  }
};

// Whether argument a is one of the tool's own options: the option itself, or
// for an option that ends in "=" (it takes a value) that prefix and a value.
inline bool is_own_option(const std::vector<std::string>& own, const std::string& a) {
  for (const std::string& o : own) {
    if (a == o) return true;
    if (!o.empty() && o.back() == '=' && a.compare(0, o.size(), o) == 0) return true;
  }
  return false;
}

// Reads args after the program's name. An option among `own` is noted (an
// own option ending in "=" takes its value in the same argument); help,
// version and any other option are answered here.
inline Arguments read(const Tool& tool, const std::vector<std::string>& args,
                      const std::vector<std::string>& own, std::FILE* out, std::FILE* err) {
  Arguments r;
  auto answer = [&r](int status) {
    r.answered = true;
    r.status = status;
    return r;
  };
  bool options_done = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options_done || a.size() < 2 || a[0] != '-') {
      r.words.push_back(a);
    } else if (a == "--") {
      options_done = true;
    } else if (a == "-h" || a == "--help") {
      std::fputs(tool.usage, out);
      std::fputs("\n", out);
      std::fputs(tool.help, out);
      return answer(std::fflush(out) == 0 ? 0 : 1);
    } else if (a == "--version") {
      std::fprintf(out, "%s\n", tool.version);
      return answer(std::fflush(out) == 0 ? 0 : 1);
    } else if (is_own_option(own, a)) {
      r.options.push_back(a);
    } else {
      return answer(usage_error(tool, err, "unknown option \"" + a + "\""));
    }
  }
  return r;
}

// The line end of a tool's text output: CR LF or LF as --crlf or --lf chose
// (the last one given counts), else the platform's own: CR LF on Windows, as
// its tools expect, LF elsewhere. Pass kLineEndOptions among the tool's own.
inline const std::vector<std::string> kLineEndOptions = {"--crlf", "--lf"};
inline bool crlf_line_ends(const Arguments& args) {
#ifdef _WIN32
  bool crlf = true;
#else
  bool crlf = false;
#endif
  for (const std::string& option : args.options) {
    if (option == "--crlf") crlf = true;
    if (option == "--lf") crlf = false;
  }
  return crlf;
}

#ifdef _WIN32
// The arguments of wmain (UTF-16) as UTF-8.
inline std::vector<std::string> utf8_arguments(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i)
    args.push_back(utf8::encode(std::u16string(argv[i], argv[i] + std::wcslen(argv[i]))));
  return args;
}
#endif

}  // namespace jet::command_line
