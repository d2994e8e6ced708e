// jetdump: lists, describes and exports the tables of an Access database
// (the commands are in dump.cpp; see its usage there).
#include <cstdio>
#include <string>
#include <vector>

#include "jet/command_line.h"
#include "jet/dump.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#ifdef _WIN32
// Wide arguments as UTF-8 (command_line.h); standard output in binary, so
// that the CSV's line ends are the ones asked for.
extern "C" int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  std::vector<std::string> args = jet::command_line::utf8_arguments(argc, argv);
  std::vector<char*> ptrs;
  for (auto& a : args) ptrs.push_back(a.data());
  return jet::jetdump(argc, ptrs.data(), stdout, stderr);
}
#else
int main(int argc, char** argv) { return jet::jetdump(argc, argv, stdout, stderr); }
#endif
