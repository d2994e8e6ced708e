// write_amplifying_rows FILE KIND [PAGES]: writes one of the databases of
// amplifying_rows.h. KIND: moved (moved rows on PAGES pages leading to one
// row), slot (8 rows a page of 110 text columns reading one slot), both
// (moved rows leading to such a row), overlap (slots out of order) or
// authors (ADODEMO.MDB's table Authors, PAGES pages of moved rows leading to
// a row holding a name of 1,900 characters).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "amplifying_rows.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: write_amplifying_rows FILE moved|slot|both|overlap|authors [PAGES]\n");
    return 2;
  }
  try {
    const std::string kind = argv[2];
    const unsigned pages = argc > 3 ? unsigned(std::atoi(argv[3])) : 30;
    std::vector<uint8_t> file;
    if (kind == "moved") file = amplifying::many_pointers_to_one_row(0, 1, false, pages).file;
    else if (kind == "both") file = amplifying::many_pointers_to_one_row(0, 110, true, pages).file;
    else if (kind == "slot") file = amplifying::rows_reading_one_slot(8 * pages);
    else if (kind == "overlap") file = amplifying::overlapping_slots();
    else if (kind == "authors") file = amplifying::authors_leading_to_one_row(pages).file;
    else {
      std::fprintf(stderr, "write_amplifying_rows: unknown kind \"%s\"\n", argv[2]);
      return 2;
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) {
      std::fprintf(stderr, "write_amplifying_rows: cannot write %s\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "write_amplifying_rows: %s\n", e.what());
    return 1;
  }
  return 0;
}
