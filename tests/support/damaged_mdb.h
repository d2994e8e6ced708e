// Access files for the table-list tests, made from files our writer builds
// (Jet 4, 4096-byte pages): one with a table of every kind, and damaged ones:
// a catalog whose last data page holds an impossible row, a catalog whose
// Name column claims to be a long value, and table names holding control
// characters, as damaged catalogs hold them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "jet/writer.h"

namespace testsupport {

constexpr size_t kJet4Page = 4096;

inline uint16_t get16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
inline uint32_t get32(const std::vector<uint8_t>& b, size_t at) { return get16(b, at) | uint32_t(get16(b, at + 2)) << 16; }
inline void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

// A table of every kind: the plain tables "Plain" and "another", the hidden
// "Secret", "Linked" to a table of another database and "Remote" over ODBC.
inline std::vector<uint8_t> everyKindOfTable() {
  namespace wr = jet::write;
  wr::DatabaseWriter db;
  db.add_table("Plain", {{"A", wr::ColumnType::Long}});
  db.add_table("Secret", {{"A", wr::ColumnType::Long}}, {true});
  db.add_linked_table("Linked", "other.mdb", "T");
  db.add_odbc_table("Remote", "ODBC;DSN=x", "dbo.T");
  db.add_table("another", {{"A", wr::ColumnType::Long}});
  return db.build();
}

// The data pages of the catalog (its definition is page 2), in file order.
inline std::vector<size_t> catalogDataPages(const std::vector<uint8_t>& file) {
  std::vector<size_t> pages;
  for (size_t p = 3; (p + 1) * kJet4Page <= file.size(); ++p)
    if (file[p * kJet4Page] == 0x01 && get32(file, p * kJet4Page + 4) == 2) pages.push_back(p);
  return pages;
}

// A database whose catalog fills several pages: tables Table000 to
// Table(count-1), each with a long name so that few rows fit on a page.
inline std::vector<uint8_t> manyTables(int count, std::vector<std::wstring>* names = nullptr) {
  namespace wr = jet::write;
  wr::DatabaseWriter db;
  for (int i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "Table%03d with a name long enough to fill pages", i);
    db.add_table(name, {{"A", wr::ColumnType::Long}});
    if (names) names->push_back(std::wstring(name, name + std::strlen(name)));
  }
  return db.build();
}

// The first row of the catalog's last data page given an offset inside the
// page's own row table: the rows of the pages before it read well, and the
// damage is found only there. Returns the page, 0 when there is none.
inline size_t breakLastCatalogPage(std::vector<uint8_t>& file) {
  const std::vector<size_t> pages = catalogDataPages(file);
  if (pages.size() < 2) return 0;
  const size_t at = pages.back() * kJet4Page;
  put16(file, at + 14, uint16_t((get16(file, at + 14) & 0xE000) | 2));
  return pages.back();
}

// The catalog's column Name given the type of a long text (memo): its plain
// text is then read as a long value's header. False when it is not found.
inline bool catalogNameAsLongValue(std::vector<uint8_t>& file) {
  const size_t tdef = 2 * kJet4Page;
  if (file.size() < tdef + kJet4Page || file[tdef] != 0x02) return false;
  const size_t columns = get16(file, tdef + 0x2D);
  const size_t realIndexes = get32(file, tdef + 0x33);
  const size_t entries = tdef + 0x3F + realIndexes * 12;
  size_t at = entries + columns * 25;
  for (size_t i = 0; i < columns && at + 2 <= tdef + kJet4Page; ++i) {
    const size_t length = get16(file, at);
    std::u16string name;
    for (size_t k = 0; k + 1 < length; k += 2) name += char16_t(get16(file, at + 2 + k));
    if (name == u"Name") {
      file[entries + i * 25] = 0x0C;  // memo
      return true;
    }
    at += 2 + length;
  }
  return false;
}

// Tables named Tab<control><digit> for a tab, CR, LF, NUL, 0x1F and DEL (the
// writer stores "TabQ<digit>", and the Qs are replaced wherever the name is
// kept), and one named with a backslash; the names as the engine orders
// them and as a list shows them.
struct ControlNames {
  std::vector<uint8_t> file;
  std::vector<std::wstring> shown;
};
inline ControlNames controlNames() {
  namespace wr = jet::write;
  wr::DatabaseWriter db;
  for (const char* name : {"TabQ1", "TabQ2", "TabQ3", "TabQ4", "TabQ5", "TabQ6", "Back\\slash"})
    db.add_table(name, {{"A", wr::ColumnType::Long}});
  ControlNames out{db.build(), {}};
  const struct { char digit; uint8_t control; } marks[] = {
      {'1', '\t'}, {'2', '\r'}, {'3', '\n'}, {'4', 0}, {'5', 0x1F}, {'6', 0x7F}};
  std::vector<uint8_t>& f = out.file;
  for (size_t i = 0; i + 3 < f.size(); ++i)
    for (const auto& m : marks) {
      if (f[i] == 'Q' && f[i + 1] == m.digit) f[i] = m.control;
      if (f[i] == 'Q' && f[i + 1] == 0 && f[i + 2] == m.digit && f[i + 3] == 0) f[i] = m.control;
    }
  // "Back\slash" sorts before "Tab..."; the Tab names by their control byte.
  out.shown = {L"Back\\\\slash", L"Tab\\x004", L"Tab\\x091", L"Tab\\x0A3", L"Tab\\x0D2",
               L"Tab\\x1F5", L"Tab\\x7F6"};
  return out;
}

}  // namespace testsupport
