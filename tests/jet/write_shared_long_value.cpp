// write_shared_long_value FILE [ROWS] [BYTES]: writes the shared long-value
// database of shared_long_value.h (4,000 rows sharing 250,001 bytes by default).
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "shared_long_value.h"

// Exits with 2 when no file name is given, 1 when building or writing fails and 0 otherwise. A
// ROWS of 0 ends in the catch block, because the builder throws when its header count does not
// match.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: write_shared_long_value FILE [ROWS] [BYTES]\n");
    return 2;
  }
  try {
    const int rows = argc > 2 ? std::atoi(argv[2]) : 4000;
    const uint32_t bytes = argc > 3 ? uint32_t(std::atol(argv[3])) : 250001;
    const auto file = shared_long_value_file(rows, bytes);
    std::FILE* f = std::fopen(argv[1], "wb");
    // The order matters: a null handle stops the chain before fwrite, and fclose is checked as
    // well because it flushes buffered bytes, so a full disk may show only there.
    if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) {
      std::fprintf(stderr, "write_shared_long_value: cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "write_shared_long_value: %s\n", e.what());
    return 1;
  }
  return 0;
}
