// mkadodemo: writes ADODEMO.MDB, the sample database the ADO reports open:
// one table Authors (Au_ID auto-number, Author text 50, Year Born integer)
// of invented authors, some without a known year.
//
//   mkadodemo OUTPUT
//
// The command line follows the tools' conventions (command_line.h); a failure
// writes one line on standard error with status 1 and leaves OUTPUT as it was.
// OUTPUT must be a new name or a regular file: a folder, a device, a pipe or
// a link is refused. The file is written beside OUTPUT and renamed over it.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "dorvane/version.h"
#include "jet/command_line.h"
#include "jet/writer.h"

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

const jet::command_line::Tool kTool = {
    "mkadodemo", "mkadodemo " DORVANE_VERSION,
    "usage: mkadodemo OUTPUT\n"
    "       mkadodemo --help | --version\n",
    "Writes the sample database ADODEMO.MDB (a table Authors) to OUTPUT.\n"
    "\n"
    "  OUTPUT         a new file, or a regular file to replace; never a folder,\n"
    "                 a device, a pipe or a link. The database is written to a\n"
    "                 new file beside it and then renamed over it.\n"
    "  --             ends the options (for an OUTPUT that starts with '-')\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "On failure one line goes to standard error, OUTPUT is left as it was and\n"
    "the exit status is 1; wrong arguments give the usage and exit status 2.\n"};

int usage_error(const std::string& what) { return jet::command_line::usage_error(kTool, stderr, what); }

int run(const std::vector<std::string>& args) {
  const jet::command_line::Arguments read = jet::command_line::read(kTool, args, {}, stdout, stderr);
  if (read.answered) return read.status;
  const std::vector<std::string>& words = read.words;
  if (words.empty()) return usage_error("missing OUTPUT");
  if (words.size() > 1) return usage_error("unexpected argument \"" + words[1] + "\"");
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
    db.write_file(words[0]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkadodemo: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace

#ifdef _WIN32
extern "C" int wmain(int argc, wchar_t** argv) { return run(jet::command_line::utf8_arguments(argc, argv)); }
#else
int main(int argc, char** argv) { return run(std::vector<std::string>(argv, argv + argc)); }
#endif
