// write_files DIR: writes every kind of file the writer tests make, and the
// file of edge values, as DIR/NAME.mdb, for other readers to compare.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <exception>

#include "edge_values.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_files DIR\n");
    return 2;
  }
  if (mkdir(argv[1], 0777) != 0 && errno != EEXIST) {
    std::perror(argv[1]);
    return 1;
  }
  for (const auto& c : jet_fixtures::roundtrip_cases()) {
    const std::string path = std::string(argv[1]) + "/" + c.name + ".mdb";
    try {
      jet::write::DatabaseWriter db;
      c.make(db);
      db.write_file(path);
      std::printf("%s\n", path.c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "write_files: %s: %s\n", path.c_str(), e.what());
      return 1;
    }
  }
  return 0;
}
