// agreement_text FILE: writes the program's end-user agreement, the licence
// that the release carries, to FILE as the agreement form shows it (lines
// ended by CR LF). The wording is plain ASCII; any other character stops the
// tool with a message instead of being written in some guessed encoding.
#include <cstdio>
#include <string>

#include "dorvane/startup/agreement.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: agreement_text FILE\n");
    return 2;
  }
  const std::wstring text = dorvane::startup::agreementText();
  std::string bytes;
  bytes.reserve(text.size());
  for (wchar_t c : text) {
    if (c > 0x7F) {
      std::fprintf(stderr, "agreement_text: the agreement holds a character beyond ASCII (U+%04X)\n",
                   static_cast<unsigned>(c));
      return 1;
    }
    bytes.push_back(static_cast<char>(c));
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  ok = std::fclose(out) == 0 && ok;
  if (!ok) {
    std::perror(argv[1]);
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}
