// jetdump: lists, describes and exports the tables of an Access database
// (the commands are in dump.cpp; see its usage there).
#include <cstdio>
#include <string>
#include <vector>

#include "jet/dump.h"
#include "jet/jet.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#ifdef _WIN32
// Wide arguments, so that file and table names outside the ANSI code page
// arrive intact; they are passed on as UTF-8.
extern "C" int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  std::vector<std::string> args;
  std::vector<char*> ptrs;
  for (int i = 0; i < argc; ++i) {
    std::u16string w;
    for (const wchar_t* p = argv[i]; *p; ++p) w += char16_t(*p);
    args.push_back(jet::to_utf8(w));
  }
  for (auto& a : args) ptrs.push_back(a.data());
  return jet::jetdump(argc, ptrs.data(), stdout, stderr);
}
#else
int main(int argc, char** argv) { return jet::jetdump(argc, argv, stdout, stderr); }
#endif
