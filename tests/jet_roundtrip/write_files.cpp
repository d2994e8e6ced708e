// write_files DIR NAME...: writes every kind of file the writer tests make,
// and the file of edge values, as DIR/NAME.mdb, for other readers to
// compare. The names are those the build expects; a file it does not know
// of, or one it expects that is not made, is an error, so that no file
// escapes the comparison.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <set>
#include <string>

#include "edge_values.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: write_files DIR NAME...\n");
    return 2;
  }
  std::set<std::string> expected(argv + 2, argv + argc), made;
  for (const auto& c : jet_fixtures::roundtrip_cases()) made.insert(c.name);
  if (made != expected) {
    for (const auto& n : made)
      if (!expected.count(n)) std::fprintf(stderr, "write_files: %s is not compared by the build\n", n.c_str());
    for (const auto& n : expected)
      if (!made.count(n)) std::fprintf(stderr, "write_files: no file %s to write\n", n.c_str());
    return 1;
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
