// write_export_names OUTPUT: a small database, written by our writer, whose
// table and column names and values try every escape of jetdump's output
// forms: names a Windows file cannot have (device names, reserved
// characters, a trailing space, a name that is another's escape),
// quote characters of every SQL dialect, and values with quotes,
// backslashes, line ends, control characters, characters outside the Basic
// Multilingual Plane and binary zeros.
#include <cstdio>
#include <exception>

#include "jet/writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_export_names OUTPUT\n");
    return 2;
  }
  using namespace jet::write;
  try {
    DatabaseWriter db;
    const std::vector<Column> columns = {
        {"id", ColumnType::Long, 0, false},          {"Quote\"d 'n", ColumnType::Text, 60, false},
        {"memo", ColumnType::Memo, 0, false},        {"when", ColumnType::DateTime, 0, false},
        {"amount", ColumnType::Currency, 0, false}, {"ratio", ColumnType::Double, 0, false},
        {"flag", ColumnType::Boolean, 0, false},     {"raw", ColumnType::Binary, 8, false},
    };
    // (a name may not hold a dot, a backtick or brackets: the writer, like
    // Access, refuses them; those escapes are tested in process)
    const char* names[] = {"CON", "aux", "a:b", "a%3Ab", "Trail", "lpt1", "Dbl\"Quote", "star*slash/back\\",
                           "Space ", "Sing'le"};
    for (const char* name : names) {
      TableWriter& t = db.add_table(name, columns);
      t.add_row({int64_t(1), std::string("it's \"quoted\", back\\slash"), std::string("line\r\nbreak\ttab\x01" "ctl"),
                 DateTime::from_civil(1999, 12, 31, 23, 59, 58), Currency{123456}, 0.1, true,
                 Bytes{0x00, 0x01, 0xFF, 0x00}});
      t.add_row({int64_t(2), std::string("\xF0\x9F\x98\x80 smile, caf\xC3\xA9"), Null{}, Null{}, Null{}, Null{}, false,
                 Null{}});
      t.add_row({int64_t(3), std::string("'); DROP TABLE x; --"), std::string(""), DateTime::from_civil(1850, 2, 28),
                 Currency{-5}, -0.0025, false, Bytes{}});
    }
    db.write_file(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "write_export_names: %s\n", e.what());
    return 1;
  }
  return 0;
}
