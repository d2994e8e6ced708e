// write_big_table OUTPUT ROWS: a database of one table, "Big", of ROWS rows
// written by our writer, with the column types an export meets most: an
// auto-number, short and longer text (some with commas and quotes, which
// CSV quotes), a date and time, a double, a currency, an integer, a yes/no
// and a memo. The values follow from the row number alone, so every run
// writes the same file.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "jet/writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: write_big_table OUTPUT ROWS\n");
    return 2;
  }
  using namespace jet::write;
  const long rows = std::strtol(argv[2], nullptr, 10);
  try {
    DatabaseWriter db;
    TableWriter& t = db.add_table("Big", {{"ID", ColumnType::Long, 0, true},
                                         {"Name", ColumnType::Text, 50},
                                         {"City", ColumnType::Text, 30},
                                         {"Placed", ColumnType::DateTime},
                                         {"Ratio", ColumnType::Double},
                                         {"Amount", ColumnType::Currency},
                                         {"Quantity", ColumnType::Integer},
                                         {"Shipped", ColumnType::Boolean},
                                         {"Note", ColumnType::Memo}});
    static const char* const cities[] = {"London", "Paris", "San Francisco", "Köln", "Rio de Janeiro", "Oslo"};
    for (long i = 0; i < rows; ++i) {
      std::string name = "Customer " + std::to_string(i * 7919 % 100003);
      if (i % 10 == 0) name += ", Ltd.";
      if (i % 50 == 0) name += " \"the best\"";
      Value note = Null{};
      if (i % 3 == 0) note = std::string("Ordered by phone; call back after ") + std::to_string(i % 12 + 1) + " pm.";
      t.add_row({Null{}, name, std::string(cities[i % 6]),
                 DateTime{36000.0 + double(i % 9000) + double(i % 86400) / 86400.0}, double(i % 1000) / 7.0,
                 Currency{int64_t(i) * 1234 % 100000000}, int64_t(i % 30000), i % 2 == 0, note});
    }
    db.write_file(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "write_big_table: %s\n", e.what());
    return 1;
  }
  return 0;
}
