// Writes ADODEMO.MDB, the sample database the ADO reports open: one table
// Authors (Au_ID auto-number, Author text 50, Year Born integer) of
// invented authors, some without a known year.
//
//   mkadodemo OUTPUT
#include <cstdio>
#include <exception>

#include "writer.h"

namespace {

struct Author {
  const char* name;
  int year_born;  // 0: not known
};

// Invented names; any likeness to a real writer is chance.
const Author kAuthors[] = {
    {"Orla Brennick", 1931},    {"Tamsin Vell", 1948},       {"Hollis Marrow", 0},
    {"Ysolde Parrat", 1925},    {"Corwin Ashdale", 1956},    {"Petra Lunk", 1962},
    {"Anselm Quorry", 0},       {"Margit Fennel", 1939},     {"Doran Tullet", 1944},
    {"Lisbet Crane-Oddy", 1971}, {"Ivo Strand", 1918},        {"Wenna Pollock", 0},
    {"Bastian Greer", 1953},    {"Ottilie Marsh", 1967},     {"Fenwick Dray", 1929},
    {"Rhosyn Amberley", 1982},  {"Caspar Yelland", 0},       {"Idony Welk", 1936},
    {"Lorcan Pike", 1958},      {"Sabeline Torrow", 1945},   {"Edric Hallam", 1912},
    {"Nell Ambry", 0},          {"Quillon Best", 1964},      {"Maud Ferrier", 1950},
    {"Thaddeus Crook", 1927},   {"Verity Lansell", 1975},    {"Garnet Oakes", 0},
    {"Imelda Rook", 1941},      {"Jory Fane", 1969},         {"Clemency Dawe", 1933},
    {"Austell Merrin", 1960},   {"Bryony Kell", 0},          {"Osric Penhallow", 1922},
    {"Delphine Sayer", 1979},   {"Harlan Vose", 1947},       {"Winifred Cleave", 1938},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkadodemo OUTPUT\n");
    return 2;
  }
  try {
    using namespace jet::write;
    DatabaseWriter db;
    TableWriter& authors = db.add_table(
        "Authors", {{"Au_ID", ColumnType::Long, 0, true},
                    {"Author", ColumnType::Text, 50},
                    {"Year Born", ColumnType::Integer}});
    for (const Author& a : kAuthors)
      authors.add_row({Null{}, std::string(a.name),
                       a.year_born ? Value{int64_t(a.year_born)} : Value{Null{}}});
    db.write_file(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkadodemo: %s\n", e.what());
    return 1;
  }
  return 0;
}
