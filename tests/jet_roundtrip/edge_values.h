// A file of the values that are easiest to get wrong on the way through a
// database file and back: dates far before and after the base date and
// times a moment from midnight, characters outside the Basic Multilingual
// Plane, zero bytes in binary values and texts, replication ids, denormal
// and signed-zero floating point, the smallest currency steps, rows of
// booleans alone and rows as large as a page holds.
#pragma once

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "writer_fixtures.h"

namespace jet_fixtures {

// A date written from its calendar form, and that form as text.
struct CivilDate {
  int year, month, day, hour, minute, second;
  const char* text;  // YYYY-MM-DD HH:MM:SS
};

inline const std::vector<CivilDate>& civil_dates() {
  static const std::vector<CivilDate> dates = {
      {100, 1, 1, 0, 0, 0, "0100-01-01 00:00:00"},
      {100, 1, 1, 23, 59, 59, "0100-01-01 23:59:59"},
      {1582, 10, 15, 12, 0, 0, "1582-10-15 12:00:00"},
      {1800, 2, 28, 0, 0, 1, "1800-02-28 00:00:01"},
      {1899, 12, 28, 23, 59, 59, "1899-12-28 23:59:59"},
      {1899, 12, 29, 0, 0, 0, "1899-12-29 00:00:00"},
      {1899, 12, 29, 6, 0, 0, "1899-12-29 06:00:00"},
      {1899, 12, 29, 23, 59, 59, "1899-12-29 23:59:59"},
      {1899, 12, 30, 0, 0, 0, "1899-12-30 00:00:00"},
      {1899, 12, 30, 0, 0, 1, "1899-12-30 00:00:01"},
      {1899, 12, 30, 23, 59, 59, "1899-12-30 23:59:59"},
      {1899, 12, 31, 0, 0, 0, "1899-12-31 00:00:00"},
      {1900, 2, 28, 23, 59, 59, "1900-02-28 23:59:59"},
      {1900, 3, 1, 0, 0, 0, "1900-03-01 00:00:00"},
      {2000, 2, 29, 23, 59, 59, "2000-02-29 23:59:59"},
      {2026, 12, 31, 23, 59, 59, "2026-12-31 23:59:59"},
      {3001, 1, 1, 0, 0, 0, "3001-01-01 00:00:00"},
      {9999, 12, 31, 0, 0, 0, "9999-12-31 00:00:00"},
      {9999, 12, 31, 23, 59, 59, "9999-12-31 23:59:59"},
  };
  return dates;
}

inline Fixture edge_values(DatabaseWriter& db) {
  // Dates from their calendar form, with the text a reader must show.
  TableWriter& dates = db.add_table("Dates", {{"N", ColumnType::Long}, {"When", ColumnType::DateTime},
                                              {"Shown", ColumnType::Text, 19}});
  int64_t n = 0;
  for (const CivilDate& d : civil_dates())
    dates.add_row({n++, DateTime::from_civil(d.year, d.month, d.day, d.hour, d.minute, d.second),
                   std::string(d.text)});
  // Stored day counts as they stand: fractions a hair from midnight on
  // either side of the base date, and the negative zero.
  for (double days : {-0.0, 0.99999999, -0.99999999, -1.0000001, 36525.999999988, -657434.0,
                      2958465.9999884})
    dates.add_row({n++, DateTime{days}, Null{}});

  const double denormal_min = std::numeric_limits<double>::denorm_min();
  const double denormal_max = std::nextafter(std::numeric_limits<double>::min(), 0.0);
  const double single_denormal = double(std::numeric_limits<float>::denorm_min());
  TableWriter& numbers = db.add_table(
      "Numbers", {{"Label", ColumnType::Text, 30}, {"Dbl", ColumnType::Double},
                  {"Sing", ColumnType::Single}, {"Money", ColumnType::Currency},
                  {"Small", ColumnType::Byte}, {"Int", ColumnType::Integer}, {"Big", ColumnType::Long}});
  numbers.add_row({std::string("smallest denormals"), denormal_min, single_denormal, Currency{1},
                   int64_t(1), int64_t(1), int64_t(1)});
  numbers.add_row({std::string("negative denormals"), -denormal_min, -single_denormal, Currency{-1},
                   int64_t(254), int64_t(-2), int64_t(-2)});
  numbers.add_row({std::string("largest denormal"), denormal_max, double(std::nextafter(FLT_MIN, 0.0f)),
                   Currency{9999}, int64_t(127), int64_t(32766), int64_t(2147483646)});
  numbers.add_row({std::string("negative zero"), -0.0, -0.0, Currency{0}, int64_t(0), int64_t(0),
                   int64_t(0)});
  numbers.add_row({std::string("infinities"), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), Currency{-9999}, Null{}, Null{}, Null{}});
  numbers.add_row({std::string("next to one"), std::nextafter(1.0, 2.0), double(std::nextafter(1.0f, 0.0f)),
                   Currency{INT64_MAX - 1}, Null{}, Null{}, Null{}});

  // Texts: surrogate pairs, Latin-1 letters that compress, letters past
  // U+00FF that do not, a zero character, and the longest text a column
  // takes.
  TableWriter& texts = db.add_table("Texts", {{"N", ColumnType::Long}, {"Short", ColumnType::Text, 20},
                                              {"Long", ColumnType::Text}, {"Notes", ColumnType::Memo}});
  const std::string clef = u8"𝄞", smile = u8"😀";
  texts.add_row({int64_t(1), clef, repeat(smile, 127), repeat(clef + "a", 2000)});
  texts.add_row({int64_t(2), std::string(u8"é\u00FF\u0080 Latin-1"), std::string(u8"ÿ"), std::string(u8"Ā")});
  texts.add_row({int64_t(3), std::string("a\0b", 3), std::string(1, '\0'), std::string("zero\0in memo", 12)});
  texts.add_row({int64_t(4), std::string(20, 'x'), repeat(u8"\U0010FFFF", 127) + "z", repeat(u8"ß", 70000)});
  texts.add_row({int64_t(5), std::string(u8"\uFFFD\uFEFF"), std::string(u8"\u00FF\u00FEAB"), std::string("")});
  texts.add_row({int64_t(6), std::string(""), std::string(" "), Null{}});

  // Binary values with zero bytes in every place, and replication ids.
  TableWriter& binary = db.add_table("Binaries", {{"N", ColumnType::Long}, {"Raw", ColumnType::Binary},
                                                  {"Blob", ColumnType::Ole}, {"Rep", ColumnType::Guid}});
  binary.add_row({int64_t(1), Bytes{0}, Bytes{0}, Bytes(16, 0)});
  binary.add_row({int64_t(2), Bytes{0, 0, 0}, Bytes(300, 0), Bytes(16, 0xFF)});
  binary.add_row({int64_t(3), Bytes{1, 0, 2, 0}, Bytes(5000, 0), Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                                                    0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}});
  binary.add_row({int64_t(4), Bytes(255, 0), pattern(256, 0), pattern(16, 0x80)});
  binary.add_row({int64_t(5), pattern(255, 0), Bytes{}, Null{}});
  binary.add_row({int64_t(6), Bytes{0xFF, 0xFE, 0x00}, Bytes{0xFF, 0xFE, 0x00, 0x41}, Bytes(16, 0)});

  // Booleans only: rows of a column count and a two-byte null mask, with
  // no fixed or variable area at all.
  std::vector<Column> flag_cols;
  for (int i = 0; i < 9; ++i) flag_cols.push_back({"F" + std::to_string(i), ColumnType::Boolean});
  TableWriter& flags_only = db.add_table("Flags", flag_cols);
  for (int r = 0; r < 4; ++r) {
    std::vector<Value> row;
    for (int i = 0; i < 9; ++i) row.push_back(r == 3 ? (i == 8) : (r + i) % (r + 2) == 0);
    flags_only.add_row(row);
  }

  // Rows of exactly the largest size a page holds (4,080 bytes): seven
  // texts of 255 characters that do not compress, and two binary values
  // that fill the rest. The row then starts right after the page's row
  // table.
  std::vector<Column> full_cols;
  for (int i = 0; i < 7; ++i) full_cols.push_back({"T" + std::to_string(i), ColumnType::Text, 255});
  full_cols.push_back({"B1", ColumnType::Binary, 255});
  full_cols.push_back({"B2", ColumnType::Binary, 255});
  TableWriter& full = db.add_table("FullRows", full_cols);
  for (int r = 0; r < 3; ++r) {
    std::vector<Value> row;
    for (int i = 0; i < 7; ++i) row.push_back(repeat(u8"Ā", 254) + char('A' + r + i));
    row.push_back(pattern(255, uint8_t(r)));
    row.push_back(pattern(229, uint8_t(r + 100)));
    full.add_row(row);
  }
  return {{&dates, &numbers, &texts, &binary, &flags_only, &full},
          {{"Dates", 1, 0, "", "", ""}, {"Numbers", 1, 0, "", "", ""},
           {"Texts", 1, 0, "", "", ""}, {"Binaries", 1, 0, "", "", ""},
           {"Flags", 1, 0, "", "", ""}, {"FullRows", 1, 0, "", "", ""}}};
}

// Every file the writer tests make, and the file of edge values.
inline std::vector<FixtureCase> roundtrip_cases() {
  std::vector<FixtureCase> cases = fixture_cases();
  cases.push_back({"edge_values", edge_values});
  return cases;
}

}  // namespace jet_fixtures
