// The files the writer tests make: one function per kind of file, each
// adding its tables and catalog entries to a DatabaseWriter and returning
// what a reader should find in the written file. Shared by the tests that
// read the files back (mdbtools, our own reader).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jet/writer.h"

namespace jet_fixtures {

using namespace jet::write;

// One row a reader should find in MSysObjects, looked up by name. In the fixtures below, type is 1
// for a local table, 6 for one linked from another database and 4 for an ODBC link; the strings
// that do not apply to a kind stay empty and are compared as empty.
struct CatalogEntry {
  std::string name;
  int type;
  uint32_t flags;
  std::string database, connect, foreign_name;
};

// tables points into the DatabaseWriter the maker was given, so that writer has to outlive the
// Fixture. The tables are compared as the complete set of user tables in the file, so each local
// table added must be listed; catalog may name only some entries, or none.
struct Fixture {
  std::vector<const TableWriter*> tables;
  std::vector<CatalogEntry> catalog;  // entries to find in MSysObjects
};

// Repeats a whole string, so a character of several UTF-8 bytes stays in one piece, which the fill
// constructor of std::string cannot do.
inline std::string repeat(const std::string& s, size_t n) {
  std::string r;
  for (size_t i = 0; i < n; ++i) r += s;
  return r;
}

// Bytes that are the same on every run. i * 7 alone repeats every 256 bytes, so i >> 8 shifts each
// block by one: with seed 1 the value starts 1, 8, 15, and byte 256 is 2, not 1. Blocks put back
// in the wrong order therefore show up.
inline Bytes pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7 + (i >> 8));
  return b;
}

// Each row holds 14 values in the order of these columns; Null for Id asks the writer for the next
// auto-number.
inline Fixture all_types(DatabaseWriter& db) {
  TableWriter& t = db.add_table(
      "AllTypes", {{"Id", ColumnType::Long, 0, true}, {"Flag", ColumnType::Boolean},
                   {"Small", ColumnType::Byte}, {"Int", ColumnType::Integer},
                   {"Big", ColumnType::Long}, {"Money", ColumnType::Currency},
                   {"Sing", ColumnType::Single}, {"Dbl", ColumnType::Double},
                   {"When", ColumnType::DateTime}, {"Name", ColumnType::Text, 40},
                   {"Notes", ColumnType::Memo}, {"Raw", ColumnType::Binary, 16},
                   {"Blob", ColumnType::Ole}, {"Rep", ColumnType::Guid}});
  // All 16 bytes differ, so a wrong byte order in the first parts of the id cannot pass.
  Bytes guid = pattern(16, 1);
  // Extremes, nulls, zeros and plain values.
  t.add_row({Null{}, true, int64_t(255), int64_t(32767), int64_t(2147483647),
             Currency{INT64_MAX}, 3.4028234663852886e38, 1.7976931348623157e308,
             DateTime::from_civil(3000, 12, 31, 23, 59, 59), std::string(40, 'Z'),
             std::string("memo\r\nwith \"quotes\", commas"), pattern(16, 9), pattern(40, 3), guid});
  // The low ends of the number types. Day 0 is 1899-12-30, and the single zero byte in Raw and
  // Blob is a value, not a null.
  t.add_row({Null{}, false, int64_t(0), int64_t(-32768), int64_t(INT32_MIN), Currency{INT64_MIN},
             -3.4028234663852886e38, -1.7976931348623157e308, DateTime::from_civil(1899, 12, 30),
             std::string("a"), std::string("m"), Bytes{0}, Bytes{0}, Bytes(16, 0)});
  // Flag stays false because a yes/no column refuses null.
  t.add_row({Null{}, false, Null{}, Null{}, Null{}, Null{}, Null{}, Null{}, Null{}, Null{}, Null{},
             Null{}, Null{}, Null{}});
  // Currency also takes a plain number: 12.3456 is kept as 123456 ten-thousandths. The empty memo
  // and the empty byte strings are values too, which compare_value accepts even when the export
  // shows nothing.
  t.add_row({Null{}, true, int64_t(1), int64_t(-1), int64_t(-1), 12.3456, 1.0 / 3, 1.0 / 3,
             DateTime::from_civil(2026, 12, 20, 13, 5, 9), std::string("plain text, \"quoted\""),
             std::string(""), Bytes{}, Bytes{}, Bytes(16, 0xFF)});
  // An id chosen by the caller in place of an automatic one. The date is day 61 plus one second,
  // about 0.0000116 of a day, so it shows whether a small time survives.
  t.add_row({int64_t(100), false, int64_t(128), int64_t(0), int64_t(0), int64_t(-5), 0.1, -0.1,
             DateTime::from_civil(1900, 3, 1, 0, 0, 1), std::string("tab\there"), Null{},
             pattern(1, 200), Null{}, guid});
  // 0.0001 is the smallest step of Currency, and the Double is the smallest normal one. The blanks
  // around the text must be kept.
  t.add_row({Null{}, false, int64_t(7), int64_t(7), int64_t(7), 0.0001, 1e-30, 2.2250738585072014e-308,
             DateTime::from_civil(1999, 12, 31, 23, 59, 59), std::string(" lead and trail "),
             std::string("x"), Null{}, pattern(3, 1), Null{}});
  // Dates mdbtools cannot show still have to be written and read back.
  t.add_row({Null{}, true, Null{}, Null{}, Null{}, Null{}, Null{}, Null{},
             DateTime::from_civil(1899, 12, 29, 6, 0, 0), Null{}, Null{}, Null{}, Null{}, Null{}});
  // Year 100 lies far below day 0, at -657434, so with mdbtools only the presence of the field is
  // checked.
  t.add_row({Null{}, true, Null{}, Null{}, Null{}, Null{}, Null{}, Null{},
             DateTime::from_civil(100, 1, 1), Null{}, Null{}, Null{}, Null{}, Null{}});
  t.add_row({Null{}, true, Null{}, Null{}, Null{}, Null{}, Null{}, Null{},
             DateTime::from_civil(9999, 12, 31, 23, 59, 59), Null{}, Null{}, Null{}, Null{}, Null{}});
  return {{&t}, {{"AllTypes", 1, 0, "", "", ""}}};
}

inline Fixture long_values(DatabaseWriter& db) {
  TableWriter& t = db.add_table("LongValues", {{"N", ColumnType::Long},
                                               {"Memo1", ColumnType::Memo},
                                               {"Ole1", ColumnType::Ole},
                                               {"Memo2", ColumnType::Memo}});
  // Sizes around each way a long value is kept: in the row, on one page
  // (up to 4080 bytes), and in a chain of pages.
  const size_t chars[] = {0, 1, 128, 129, 300, 2039, 2040, 2041, 4080, 10000, 60000};
  int64_t n = 0;
  // Each size is used twice: c characters for the memo and 2 * c bytes for the OLE value, so 2040
  // gives exactly the 4080 bytes that fit on one page and 2041 gives 4082, which do not. Memo2 is
  // filled for odd sizes and null for even ones.
  for (size_t c : chars) {
    std::string text;
    // The letter moves on by 31, that is by 5 within the alphabet, and starts at a place set by c,
    // so a piece lost from the middle is likely to show.
    for (size_t i = 0; i < c; ++i) text += char('A' + (i * 31 + c) % 26);
    t.add_row({n++, text, pattern(c * 2, uint8_t(c)), c % 2 ? Value{std::string(c, 'q')} : Value{Null{}}});
  }
  // Non-ASCII text in a chained memo, and a row of two large values.
  t.add_row({n++, repeat(u8"Grüße 日本 ", 3000), pattern(250000, 5), repeat("z", 3000)});
  t.add_row({n++, Null{}, Null{}, Null{}});
  // No catalog entries are listed, so only the table, its columns and its rows are compared.
  return {{&t}, {}};
}

inline Fixture many_rows(DatabaseWriter& db) {
  TableWriter& t = db.add_table("ManyRows", {{"Id", ColumnType::Long, 0, true},
                                             {"Label", ColumnType::Text, 30},
                                             {"Amount", ColumnType::Double},
                                             {"Note", ColumnType::Memo}});
  // Notes run from empty to 49 characters, with null for each multiple of 7: row 50 has an empty
  // note, row 49 a null one. The amounts are multiples of 0.5, which a double holds exactly.
  for (int i = 0; i < 4000; ++i)
    t.add_row({Null{}, "row " + std::to_string(i), i * 1.5,
               i % 7 == 0 ? Value{Null{}} : Value{std::string(size_t(i % 50), 'n')}});
  // A table without rows must still export its header line. t is used again after this call, so
  // add_table must leave earlier references valid.
  TableWriter& empty = db.add_table("Empty", {{"A", ColumnType::Long}, {"B", ColumnType::Text}});
  return {{&t, &empty}, {{"ManyRows", 1, 0, "", "", ""}, {"Empty", 1, 0, "", "", ""}}};
}

// More data pages and more long-value pages than a 512-bit usage map
// covers, so both maps take the indirect form.
inline Fixture large(DatabaseWriter& db) {
  std::vector<Column> cols = {{"N", ColumnType::Long}, {"Memo", ColumnType::Memo}};
  // Seven full text columns take 7 * 510 = 3570 bytes, so two rows cannot share a 4096-byte page,
  // and 600 rows need at least 600 data pages, above the 512 that the small map covers.
  for (int i = 0; i < 7; ++i) cols.push_back({"T" + std::to_string(i), ColumnType::Text, 255});
  TableWriter& t = db.add_table("Large", cols);
  for (int r = 0; r < 600; ++r) {
    std::vector<Value> row = {int64_t(r), std::string(1500 + size_t(r), char('a' + r % 26))};
    // Characters past U+00FF do not compress: 510 bytes a column.
    for (int i = 0; i < 7; ++i) row.push_back(repeat(u8"Ā", 254) + char('A' + i));
    t.add_row(row);
  }
  return {{&t}, {{"Large", 1, 0, "", "", ""}}};
}

// mdb-tables is expected to list the hidden table but none of the linked ones, so only the two
// local tables go into the returned list; the links are checked through the catalog entries alone.
inline Fixture catalog_kinds(DatabaseWriter& db) {
  TableWriter& plain = db.add_table("Plain", {{"A", ColumnType::Long}});
  plain.add_row({int64_t(1)});
  TableWriter& hidden = db.add_table("Hidden Stuff", {{"B", ColumnType::Text, 10}}, {true});
  hidden.add_row({std::string("secret")});
  db.add_linked_table("Linked Orders", "C:\\Data\\Other.mdb", "Orders");
  db.add_linked_table("LinkedHidden", "\\\\server\\share\\x.mdb", "Things", {true});
  // An ODBC link keeps its target in the connect string and has no database path, the reverse of
  // the two links above.
  db.add_odbc_table("Remote Sales", "ODBC;DSN=Sales;UID=reader;DATABASE=sales", "dbo.Sales");
  return {{&plain, &hidden},
          {{"Plain", 1, 0, "", "", ""},
           {"Hidden Stuff", 1, flags::hidden, "", "", ""},
           {"Linked Orders", 6, 0, "C:\\Data\\Other.mdb", "", "Orders"},
           {"LinkedHidden", 6, flags::hidden, "\\\\server\\share\\x.mdb", "", "Things"},
           {"Remote Sales", 4, 0, "", "ODBC;DSN=Sales;UID=reader;DATABASE=sales", "dbo.Sales"}}};
}

// Sizes count characters, not UTF-8 bytes: the Greek word below has 8 characters in 16 bytes and
// must fit the column of 10.
inline Fixture non_ascii(DatabaseWriter& db) {
  TableWriter& t = db.add_table(u8"Größen Übersicht", {{u8"Straße", ColumnType::Text, 100},
                                                       {u8"名前", ColumnType::Text, 10},
                                                       {u8"Ñotes", ColumnType::Memo}});
  t.add_row({std::string(u8"Hauptstraße 5"), std::string(u8"日本語"), std::string(u8"café – naïve")});
  // The memo holds two characters outside the Basic Multilingual Plane, the case as_mdbtools_shows
  // handles.
  t.add_row({std::string(u8"ÀÉÎÕÜ àéîõü ÿ"), std::string(u8"Ελληνικά"), std::string(u8"emoji 😀 and 𝄞")});
  t.add_row({std::string(u8"Ω≈ç√∫"), std::string(u8"Русский"), std::string(u8"mixed ascii then ß")});
  TableWriter& u = db.add_table(u8"Umsätze", {{"Wert", ColumnType::Currency}});
  // 15000 ten-thousandths, that is 1.5.
  u.add_row({Currency{15000}});
  return {{&t, &u}, {{u8"Größen Übersicht", 1, 0, "", "", ""}}};
}

inline Fixture wide(DatabaseWriter& db) {
  std::vector<Column> cols;
  const ColumnType kinds[] = {ColumnType::Long, ColumnType::Text, ColumnType::Double,
                              ColumnType::Boolean, ColumnType::Integer, ColumnType::DateTime};
  // Column i has kind i % 6, and the switch below relies on the same order. The longest text made,
  // such as r29c85, has 6 characters and fits the size of 12.
  for (int i = 0; i < 90; ++i) cols.push_back({"Col" + std::to_string(i), kinds[i % 6], 12});
  TableWriter& t = db.add_table("Wide", cols);
  for (int r = 0; r < 30; ++r) {
    std::vector<Value> row;
    for (int i = 0; i < 90; ++i) {
      // One column in five is null, and the place moves with the row, so the null flags differ
      // from one row to the next. The yes/no case ignores this, since null is refused there.
      bool null = (r + i) % 5 == 0;
      switch (i % 6) {
        case 0: row.push_back(null ? Value{Null{}} : Value{int64_t(r * 1000 + i)}); break;
        case 1: row.push_back(null ? Value{Null{}} : Value{"r" + std::to_string(r) + "c" + std::to_string(i)}); break;
        case 2: row.push_back(null ? Value{Null{}} : Value{r + i / 100.0}); break;
        case 3: row.push_back(Value{(r + i) % 2 == 0}); break;
        // The lowest value is -29 * 88 = -2552, well inside 16 bits.
        case 4: row.push_back(null ? Value{Null{}} : Value{int64_t(-r * i)}); break;
        // Days stop at 28, so they are valid in each month. For r = 1 and i = 5 this gives
        // 1991-06-06 01:05:00.
        case 5: row.push_back(null ? Value{Null{}} : Value{DateTime::from_civil(1990 + r, 1 + i % 12, 1 + i % 28, r % 24, i % 60, 0)}); break;
      }
    }
    t.add_row(row);
  }
  return {{&t}, {}};
}

// Every kind of file, by name.
struct FixtureCase {
  // Also the file's base name and the label in failure messages, so it must be unique and usable
  // in a path.
  const char* name;
  // Has to be called with a fresh writer: the fixtures use fixed table names, and a name can be
  // taken only once.
  Fixture (*make)(DatabaseWriter&);
};
// The list is built on the first call and shared after that. A new kind of file must be added here
// to be read back by the mdbtools test.
inline const std::vector<FixtureCase>& fixture_cases() {
  static const std::vector<FixtureCase> cases = {
      {"all_types", all_types},         {"long_values", long_values}, {"many_rows", many_rows},
      {"catalog_kinds", catalog_kinds}, {"non_ascii", non_ascii},     {"wide", wide},
      {"large", large},
  };
  return cases;
}

}  // namespace jet_fixtures
