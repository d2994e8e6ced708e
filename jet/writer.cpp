// Lays out a Jet 4 database file: header, usage maps, table definitions,
// data pages and long-value pages. See writer.h for the interface.
#include "writer.h"

#ifdef _WIN32
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <set>

namespace jet::write {
namespace {

constexpr size_t kPage = 4096;
constexpr uint32_t kTag = 1625;             // structure tag of definition and column blocks
constexpr uint16_t kSortGeneral = 0x0409;   // "General" sort order
constexpr uint16_t kCodePage = 1252;
constexpr size_t kDataHeader = 14;          // data and long-value page header
constexpr size_t kMaxRowsPerPage = 255;     // row numbers are one byte in row pointers
constexpr size_t kMapRowSize = 69;          // usage map: type, start page, 64 bytes of bits
constexpr uint32_t kMapBits = 64 * 8;
constexpr size_t kMaxRow = kPage - kDataHeader - 2;   // largest row on a page
constexpr size_t kInlineLongValue = 256;    // long values up to this size stay in the row
constexpr size_t kLongValueChunk = kMaxRow - 4;       // data of one piece of a chained value
constexpr uint32_t kMaxLongValue = 0x3FFFFFFF;

// Catalog ids and types Access uses for the containers.
constexpr int32_t kIdRoot = 0x0F000000;
constexpr int32_t kIdTables = 0x0F000001;
constexpr int32_t kIdDatabases = 0x0F000002;
constexpr int32_t kIdRelationships = 0x0F000003;
constexpr int32_t kIdMSysDb = 0x10000000;
constexpr int16_t kTypeTable = 1;
constexpr int16_t kTypeDatabase = 2;
constexpr int16_t kTypeContainer = 3;
constexpr int16_t kTypeOdbc = 4;
constexpr int16_t kTypeLinked = 6;
constexpr int16_t kTypeDocument = -32757;

// Column flag bits of a definition.
constexpr uint8_t kColFixed = 0x01;
constexpr uint8_t kColUpdatable = 0x02;
constexpr uint8_t kColAutoLong = 0x04;
constexpr uint8_t kColEngine = 0x10;   // maintained by the engine (catalog columns)
constexpr uint8_t kColSid = 0x20;      // holds a security id
constexpr uint8_t kExtCompressed = 0x01;

void set16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void set64(Bytes& b, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
constexpr uint8_t code(ColumnType t) { return uint8_t(t); }
void add16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
uint64_t double_bits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  return u;
}
uint32_t float_bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// UTF-8 to UTF-16 code units; malformed input is refused.
std::u16string to_utf16(const std::string& s, const std::string& what) {
  std::u16string out;
  size_t i = 0;
  auto bad = [&]() { throw WriteError(what + ": text is not valid UTF-8"); };
  while (i < s.size()) {
    uint8_t c = uint8_t(s[i]);
    uint32_t cp = 0;
    int extra = 0;
    if (c < 0x80) {
      cp = c;
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      bad();
    }
    if (i + size_t(extra) >= s.size() && extra > 0) bad();
    for (int k = 1; k <= extra; ++k) {
      uint8_t cc = uint8_t(s[i + k]);
      if ((cc & 0xC0) != 0x80) bad();
      cp = (cp << 6) | (cc & 0x3F);
    }
    static const uint32_t min_for[] = {0, 0x80, 0x800, 0x10000};
    if (cp < min_for[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) bad();
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
    i += 1 + extra;
  }
  return out;
}

// UTF-16 back to UTF-8, for messages.
std::string to_utf8(const std::u16string& u) {
  std::string out;
  for (size_t i = 0; i < u.size(); ++i) {
    uint32_t cp = u[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < u.size()) cp = 0x10000 + ((cp - 0xD800) << 10) + (u[++i] - 0xDC00);
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

Bytes ucs2(const std::u16string& u) {
  Bytes b;
  b.reserve(u.size() * 2);
  for (char16_t c : u) add16(b, uint16_t(c));
  return b;
}

// Text as a row stores it: the compressed form (marker FF FE, then one byte
// per character) when the column allows it and every character fits in one
// byte without being zero, which would switch modes; otherwise UCS-2.
Bytes text_bytes(const std::u16string& u, bool compress) {
  if (compress && !u.empty() &&
      std::all_of(u.begin(), u.end(), [](char16_t c) { return c >= 1 && c <= 0xFF; })) {
    Bytes b{0xFF, 0xFE};
    for (char16_t c : u) b.push_back(uint8_t(c));
    return b;
  }
  return ucs2(u);
}

// Object and column names: 1 to 64 characters, no control characters, none
// of the characters the engine reserves, no leading blank.
std::u16string checked_name(const std::string& name, const std::string& what) {
  std::u16string u = to_utf16(name, what);
  if (u.empty()) throw WriteError(what + ": name is empty");
  if (u.size() > 64) throw WriteError(what + ": name is longer than 64 characters");
  if (u[0] == u' ') throw WriteError(what + ": name starts with a blank");
  for (char16_t c : u) {
    if (c < 0x20 || c == u'.' || c == u'!' || c == u'`' || c == u'[' || c == u']')
      throw WriteError(what + ": name holds a character names may not hold");
  }
  return u;
}

// ---------------------------------------------------------------------------
// Table layout

struct ColumnLayout {
  std::u16string name;
  uint8_t type = 0;
  uint16_t length = 0;  // bytes as the definition gives them
  uint8_t flags = 0;
  uint8_t ext_flags = 0;
  bool fixed = false;
  bool long_value = false;  // memo or OLE: stored through a long-value header
  bool compress = false;
  uint16_t fixed_offset = 0;
  uint16_t var_index = 0;
};

struct TableLayout {
  std::u16string name;
  bool system = false;
  std::vector<ColumnLayout> cols;
  uint16_t fixed_size = 0;
  uint16_t var_count = 0;
  const std::vector<std::vector<Value>>* rows = nullptr;
  uint32_t last_auto = 0;
  // Filled in by the layout.
  uint32_t tdef_page = 0;
  uint32_t used_map = 0, free_map = 0;               // row pointers
  std::vector<std::pair<uint32_t, uint32_t>> lv_maps;  // per long-value column
  std::vector<uint32_t> data_pages;
  std::vector<uint32_t> free_pages;
  std::vector<std::set<uint32_t>> lv_pages;            // per long-value column
};

uint16_t fixed_length(uint8_t type) {
  switch (type) {
    case code(ColumnType::Boolean): return 1;
    case code(ColumnType::Byte): return 1;
    case code(ColumnType::Integer): return 2;
    case code(ColumnType::Long): return 4;
    case code(ColumnType::Currency): return 8;
    case code(ColumnType::Single): return 4;
    case code(ColumnType::Double): return 8;
    case code(ColumnType::DateTime): return 8;
    case code(ColumnType::Guid): return 16;
    default: return 0;
  }
}

// Numbers the columns: fixed ones get offsets in the fixed area (booleans
// live in the null mask and take none), variable ones consecutive slots.
void assign_offsets(TableLayout& t) {
  uint16_t fixed = 0, var = 0;
  for (auto& c : t.cols) {
    if (c.fixed) {
      c.fixed_offset = fixed;
      if (c.type != code(ColumnType::Boolean)) fixed = uint16_t(fixed + c.length);
    } else {
      c.var_index = var++;
    }
  }
  t.fixed_size = fixed;
  t.var_count = var;
}

ColumnLayout sys_col(const char* name, uint8_t type, uint16_t length, uint8_t extra = 0) {
  ColumnLayout c;
  c.name = to_utf16(name, name);
  c.type = type;
  c.fixed = fixed_length(type) != 0 || type == 0x11;
  c.length = fixed_length(type) ? fixed_length(type) : length;
  c.long_value = type == code(ColumnType::Ole) || type == code(ColumnType::Memo);
  c.flags = uint8_t(kColUpdatable | kColEngine | (c.fixed ? kColFixed : 0) | extra);
  return c;
}

ColumnLayout user_col(const Column& col) {
  ColumnLayout c;
  c.name = to_utf16(col.name, col.name);
  c.type = uint8_t(col.type);
  c.fixed = fixed_length(c.type) != 0;
  c.long_value = col.type == ColumnType::Memo || col.type == ColumnType::Ole;
  if (c.fixed) {
    c.length = fixed_length(c.type);
  } else if (col.type == ColumnType::Text) {
    c.length = uint16_t((col.size ? col.size : 255) * 2);
    c.compress = true;
    c.ext_flags = kExtCompressed;
  } else if (col.type == ColumnType::Binary) {
    c.length = uint16_t(col.size ? col.size : 255);
  }
  c.flags = uint8_t(kColUpdatable | (c.fixed ? kColFixed : 0) | (col.auto_number ? kColAutoLong : 0));
  return c;
}

// ---------------------------------------------------------------------------
// Pages

struct SlottedPage {
  uint32_t number = 0;
  bool long_values = false;  // "LVAL" page rather than a table's data page
  uint32_t owner = 0;        // table definition page of a data page
  std::vector<Bytes> rows;
  size_t used = kDataHeader;
  bool fits(size_t len) const { return rows.size() < kMaxRowsPerPage && used + 2 + len <= kPage; }
  uint8_t add(Bytes row) {
    used += 2 + row.size();
    rows.push_back(std::move(row));
    return uint8_t(rows.size() - 1);
  }
  size_t free_space() const { return kPage - used; }
  void render(uint8_t* p) const {
    p[0] = page_type::data;
    p[1] = 0x01;
    Bytes head(kDataHeader + 2 * rows.size(), 0);
    head[0] = page_type::data;
    head[1] = 0x01;
    set16(head, 2, uint16_t(free_space()));
    if (long_values)
      std::memcpy(&head[4], "LVAL", 4);
    else
      set32(head, 4, owner);
    set16(head, 12, uint16_t(rows.size()));
    size_t pos = kPage;
    for (size_t i = 0; i < rows.size(); ++i) {
      pos -= rows[i].size();
      std::memcpy(p + pos, rows[i].data(), rows[i].size());
      set16(head, kDataHeader + 2 * i, uint16_t(pos));
    }
    std::memcpy(p, head.data(), head.size());
  }
};

uint32_t row_pointer(uint32_t page, uint8_t row) { return (page << 8) | row; }

class Layout {
 public:
  uint32_t allocate() { return page_count_++; }
  uint32_t page_count() const { return page_count_; }

  SlottedPage& new_slotted(bool long_values, uint32_t owner) {
    slotted_.push_back(SlottedPage{});
    SlottedPage& p = slotted_.back();
    p.number = allocate();
    p.long_values = long_values;
    p.owner = owner;
    return p;
  }
  std::deque<SlottedPage>& slotted() { return slotted_; }

 private:
  uint32_t page_count_ = 0;
  std::deque<SlottedPage> slotted_;  // stable references as pages are added
};

// Long values of one table: single-page values share pages; a chained
// value's pieces each hold a pointer to the next.
class LongValueStore {
 public:
  LongValueStore(Layout& layout) : layout_(layout) {}

  // Returns the row pointer of the value (of its first piece when chained).
  uint32_t put_single(const Bytes& data, std::set<uint32_t>& pages) {
    return place(Bytes(data), pages);
  }
  uint32_t put_chained(const Bytes& data, std::set<uint32_t>& pages) {
    uint32_t first = 0;
    SlottedPage* prev_page = nullptr;
    size_t prev_row = 0;
    for (size_t at = 0; at < data.size(); at += kLongValueChunk) {
      size_t n = std::min(kLongValueChunk, data.size() - at);
      Bytes piece(4, 0);
      piece.insert(piece.end(), data.begin() + long(at), data.begin() + long(at + n));
      uint32_t ptr = place(std::move(piece), pages);
      if (prev_page)
        set32(prev_page->rows[prev_row], 0, ptr);
      else
        first = ptr;
      prev_page = page_of(ptr);
      prev_row = ptr & 0xFF;
    }
    return first;
  }

 private:
  SlottedPage* page_of(uint32_t ptr) {
    for (auto& p : layout_.slotted())
      if (p.number == ptr >> 8) return &p;
    return nullptr;
  }
  uint32_t place(Bytes row, std::set<uint32_t>& pages) {
    if (current_ < 0 || !layout_.slotted()[size_t(current_)].fits(row.size())) {
      layout_.new_slotted(true, 0);
      current_ = long(layout_.slotted().size() - 1);
    }
    SlottedPage& p = layout_.slotted()[size_t(current_)];
    uint8_t r = p.add(std::move(row));
    pages.insert(p.number);
    return row_pointer(p.number, r);
  }
  Layout& layout_;
  long current_ = -1;
};

// The bytes a long value holds: memo text as UCS-2, OLE data as it is.
Bytes long_value_data(const ColumnLayout& c, const Value& v) {
  if (c.type == code(ColumnType::Memo)) return ucs2(to_utf16(std::get<std::string>(v), "memo"));
  return std::get<Bytes>(v);
}

Bytes fixed_value(const ColumnLayout& c, const Value& v) {
  Bytes b(c.length, 0);
  switch (c.type) {
    case code(ColumnType::Byte): b[0] = uint8_t(std::get<int64_t>(v)); break;
    case code(ColumnType::Integer): set16(b, 0, uint16_t(int16_t(std::get<int64_t>(v)))); break;
    case code(ColumnType::Long): set32(b, 0, uint32_t(int32_t(std::get<int64_t>(v)))); break;
    case code(ColumnType::Currency): set64(b, 0, uint64_t(std::get<Currency>(v).scaled)); break;
    case code(ColumnType::Single): set32(b, 0, float_bits(float(std::get<double>(v)))); break;
    case code(ColumnType::Double): set64(b, 0, double_bits(std::get<double>(v))); break;
    case code(ColumnType::DateTime): set64(b, 0, double_bits(std::get<DateTime>(v).days)); break;
    case code(ColumnType::Guid): std::memcpy(b.data(), std::get<Bytes>(v).data(), 16); break;
    default: break;
  }
  return b;
}

// Encodes one row; long values go inline when small, else to the store.
Bytes encode_row(const TableLayout& t, const std::vector<Value>& values, LongValueStore& store,
                 std::vector<std::set<uint32_t>>& lv_pages, size_t row_index) {
  const size_t ncols = t.cols.size();
  // Long values first: decide which stay inline so that the row fits.
  std::vector<Bytes> lv_data(ncols);
  std::vector<bool> inline_lv(ncols, false);
  size_t var_total = 0;
  for (size_t i = 0; i < ncols; ++i) {
    const auto& c = t.cols[i];
    if (std::holds_alternative<Null>(values[i]) || c.fixed) continue;
    if (c.long_value) {
      lv_data[i] = long_value_data(c, values[i]);
      inline_lv[i] = lv_data[i].size() <= kInlineLongValue;
      var_total += 12 + (inline_lv[i] ? lv_data[i].size() : 0);
    } else if (c.type == code(ColumnType::Text)) {
      var_total += text_bytes(to_utf16(std::get<std::string>(values[i]), "text"), c.compress).size();
    } else {
      var_total += std::get<Bytes>(values[i]).size();
    }
  }
  const size_t tail = (t.var_count ? 2 + 2 * size_t(t.var_count) + 2 : 0) + (ncols + 7) / 8;
  size_t size = 2 + t.fixed_size + var_total + tail;
  while (size > kMaxRow) {
    // Move the largest inline long value out of the row.
    size_t best = ncols;
    for (size_t i = 0; i < ncols; ++i)
      if (inline_lv[i] && (best == ncols || lv_data[i].size() > lv_data[best].size())) best = i;
    if (best == ncols)
      throw WriteError("row " + std::to_string(row_index + 1) + " is larger than a page holds");
    inline_lv[best] = false;
    size -= lv_data[best].size();
  }

  Bytes row(2 + t.fixed_size, 0);
  set16(row, 0, uint16_t(ncols));
  Bytes mask((ncols + 7) / 8, 0);
  std::vector<uint16_t> var_offsets(t.var_count, 0);
  auto present = [&](size_t i) { mask[i / 8] |= uint8_t(1u << (i % 8)); };
  // Fixed columns in the fixed area.
  for (size_t i = 0; i < ncols; ++i) {
    const auto& c = t.cols[i];
    if (!c.fixed) continue;
    if (c.type == code(ColumnType::Boolean)) {
      if (std::get<bool>(values[i])) present(i);
      continue;
    }
    if (std::holds_alternative<Null>(values[i])) continue;
    Bytes b = fixed_value(c, values[i]);
    std::memcpy(&row[2 + c.fixed_offset], b.data(), b.size());
    present(i);
  }
  // Variable columns in slot order.
  std::vector<size_t> by_slot(t.var_count);
  for (size_t i = 0; i < ncols; ++i)
    if (!t.cols[i].fixed) by_slot[t.cols[i].var_index] = i;
  size_t lv_index_of = 0;
  std::vector<size_t> lv_number(ncols, 0);
  for (size_t i = 0; i < ncols; ++i)
    if (t.cols[i].long_value) lv_number[i] = lv_index_of++;
  for (uint16_t s = 0; s < t.var_count; ++s) {
    size_t i = by_slot[s];
    const auto& c = t.cols[i];
    var_offsets[s] = uint16_t(row.size());
    if (std::holds_alternative<Null>(values[i])) continue;
    present(i);
    if (c.long_value) {
      const Bytes& data = lv_data[i];
      Bytes head(12, 0);
      uint32_t len = uint32_t(data.size());
      if (inline_lv[i]) {
        set32(head, 0, len | 0x80000000u);
        row.insert(row.end(), head.begin(), head.end());
        row.insert(row.end(), data.begin(), data.end());
      } else {
        auto& pages = lv_pages[lv_number[i]];
        bool single = data.size() <= kMaxRow;
        uint32_t ptr = single ? store.put_single(data, pages) : store.put_chained(data, pages);
        set32(head, 0, len | (single ? 0x40000000u : 0u));
        set32(head, 4, ptr);
        row.insert(row.end(), head.begin(), head.end());
      }
    } else if (c.type == 0x0A) {
      Bytes b = text_bytes(to_utf16(std::get<std::string>(values[i]), "text"), c.compress);
      row.insert(row.end(), b.begin(), b.end());
    } else {
      const Bytes& b = std::get<Bytes>(values[i]);
      row.insert(row.end(), b.begin(), b.end());
    }
  }
  if (t.var_count) {
    add16(row, uint16_t(row.size()));  // end of the variable data
    for (int s = int(t.var_count) - 1; s >= 0; --s) add16(row, var_offsets[size_t(s)]);
    add16(row, t.var_count);
  }
  row.insert(row.end(), mask.begin(), mask.end());
  return row;
}

// A page of a usage map too wide for its row (type 0x05): one bit per page
// for 32,736 pages from `first`.
struct MapPage {
  uint32_t number;
  uint32_t first;
  std::vector<uint32_t> pages;
};
constexpr uint32_t kBitsPerMapPage = (kPage - 4) * 8;

// A usage map row. Type 0 holds a start page and 512 bits from it; pages
// spread wider get type 1, a list of map pages each covering its own stretch
// of the file (the k-th from page k * 32,736), allocated from the layout.
Bytes usage_map(const std::vector<uint32_t>& pages, const std::string& what, Layout* layout,
                std::vector<MapPage>* map_pages) {
  Bytes m(kMapRowSize, 0);
  if (pages.empty()) return m;
  const uint32_t start = *std::min_element(pages.begin(), pages.end()) & ~7u;
  const uint32_t last = *std::max_element(pages.begin(), pages.end());
  if (last - start < kMapBits) {
    set32(m, 1, start);
    for (uint32_t p : pages) m[5 + (p - start) / 8] |= uint8_t(1u << ((p - start) % 8));
    return m;
  }
  if (!layout) throw WriteError(what + ": its pages are spread too wide");
  m[0] = 0x01;
  std::vector<std::vector<uint32_t>> blocks((kMapRowSize - 1) / 4);
  for (uint32_t p : pages) {
    uint32_t k = p / kBitsPerMapPage;
    if (k >= blocks.size()) throw WriteError(what + ": the file is too large for its usage maps");
    blocks[k].push_back(p);
  }
  for (uint32_t k = 0; k < blocks.size(); ++k) {
    if (blocks[k].empty()) continue;
    MapPage mp{layout->allocate(), k * kBitsPerMapPage, blocks[k]};
    set32(m, 1 + 4 * k, mp.number);
    map_pages->push_back(std::move(mp));
  }
  return m;
}

Bytes table_definition(const TableLayout& t) {
  Bytes b(kPage, 0);
  b[0] = page_type::table_def;
  b[1] = 0x01;
  set32(b, 12, kTag);
  set32(b, 16, uint32_t(t.rows ? t.rows->size() : 0));
  set32(b, 20, t.last_auto);
  b[24] = 0x01;  // auto-numbering on
  b[40] = t.system ? 0x53 : 0x4E;
  set16(b, 41, uint16_t(t.cols.size()));
  set16(b, 43, t.var_count);
  set16(b, 45, uint16_t(t.cols.size()));
  set32(b, 47, 0);  // logical indexes
  set32(b, 51, 0);  // index entries
  set32(b, 55, t.used_map);
  set32(b, 59, t.free_map);
  size_t at = 63;
  auto room = [&](size_t n) {
    if (at + n > kPage)
      throw WriteError("table \"" + to_utf8(t.name) +
                       "\": its definition does not fit on one page");
  };
  for (size_t i = 0; i < t.cols.size(); ++i) {
    const auto& c = t.cols[i];
    room(25);
    b[at] = c.type;
    set32(b, at + 1, kTag);
    set16(b, at + 5, uint16_t(i));                        // column number
    set16(b, at + 7, c.fixed ? 0 : c.var_index);          // variable slot
    set16(b, at + 9, t.system ? 0 : uint16_t(i));         // column id
    set16(b, at + 11, kSortGeneral);
    set16(b, at + 13, 0);
    b[at + 15] = c.flags;
    b[at + 16] = c.ext_flags;
    set16(b, at + 21, c.fixed ? c.fixed_offset : 0);
    set16(b, at + 23, c.length);
    at += 25;
  }
  for (const auto& c : t.cols) {
    room(2 + 2 * c.name.size());
    set16(b, at, uint16_t(2 * c.name.size()));
    at += 2;
    for (char16_t ch : c.name) {
      set16(b, at, uint16_t(ch));
      at += 2;
    }
  }
  size_t lv = 0;
  for (size_t i = 0; i < t.cols.size(); ++i) {
    if (!t.cols[i].long_value) continue;
    room(10);
    set16(b, at, uint16_t(i));
    set32(b, at + 2, t.lv_maps[lv].first);
    set32(b, at + 6, t.lv_maps[lv].second);
    ++lv;
    at += 10;
  }
  room(10);
  set16(b, at, 0xFFFF);
  at += 10;
  set32(b, 8, uint32_t(at - 8));
  set16(b, 2, uint16_t(kPage - at));
  return b;
}

// Header page: the version and the masked block Access writes, creation
// date, code page and sort order, no password, no encryption.
Bytes header_page(double created) {
  Bytes p(kPage, 0);
  p[1] = 0x01;
  std::memcpy(&p[header::magic], header::jet_magic, header::magic_length);
  p[header::version] = header::version_jet4;
  static const uint8_t start[] = {0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,
                                  0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                                  0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
  std::memcpy(&p[header::masked], start, sizeof start);
  set16(p, header::code_page, kCodePage);
  set32(p, header::database_key, 0);  // no database key: pages are not encrypted
  // The password field holds the empty password masked with the whole
  // days of the creation date, as Access leaves it.
  uint32_t day_mask = uint32_t(int32_t(std::floor(created)));
  for (size_t i = 0; i < header::password_length_jet4; i += 4) set32(p, header::password + i, day_mask);
  set16(p, 0x6A, 0x2341);
  set16(p, header::sort_order_jet4, kSortGeneral);
  set64(p, header::created_jet4, double_bits(created));
  const auto mask = header::mask();
  for (size_t i = 0; i < header::masked_length; ++i) p[header::masked + i] ^= mask[i];
  static const uint8_t after[] = {0x54, 0x06, 0x00, 0x00, '4', '.', '0', 0x00};
  std::memcpy(&p[0x98], after, sizeof after);
  return p;
}

// Days since 1899-12-30 of a civil date.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468 + 25569;  // 25569: 1899-12-30 to 1970-01-01
}

}  // namespace

DateTime DateTime::from_civil(int year, int month, int day, int hour, int minute, int second) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59 || year < 100 || year > 9999)
    throw WriteError("date and time out of range");
  int64_t d = days_from_civil(year, unsigned(month), unsigned(day));
  double frac = (hour * 3600 + minute * 60 + second) / 86400.0;
  // Before the base date the whole days count down and the time of day
  // still counts up, so the fraction is subtracted.
  return DateTime{d < 0 ? double(d) - frac : double(d) + frac};
}

// ---------------------------------------------------------------------------
// Tables and rows

TableWriter::TableWriter(std::string name, std::vector<Column> columns, uint32_t catalog_flags)
    : name_(std::move(name)), columns_(std::move(columns)), catalog_flags_(catalog_flags) {}

TableWriter& TableWriter::add_row(std::vector<Value> values) {
  const std::string where = "table \"" + name_ + "\", row " + std::to_string(rows_.size() + 1);
  if (values.size() != columns_.size())
    throw WriteError(where + ": " + std::to_string(values.size()) + " values for " +
                     std::to_string(columns_.size()) + " columns");
  int32_t next_auto = next_auto_;
  for (size_t i = 0; i < columns_.size(); ++i) {
    const Column& c = columns_[i];
    Value& v = values[i];
    const std::string what = where + ", column \"" + c.name + "\"";
    auto wrong = [&]() { throw WriteError(what + ": value of the wrong kind for the column"); };
    auto integer = [&](int64_t lo, int64_t hi) {
      if (auto* d = std::get_if<double>(&v)) {
        if (!(std::floor(*d) == *d)) wrong();
        if (*d < double(lo) || *d > double(hi)) throw WriteError(what + ": value out of range");
        v = int64_t(*d);
      }
      auto* n = std::get_if<int64_t>(&v);
      if (!n) wrong();
      if (*n < lo || *n > hi) throw WriteError(what + ": value out of range");
    };
    if (c.type == ColumnType::Boolean) {
      if (std::holds_alternative<Null>(v)) throw WriteError(what + ": a Yes/No column cannot be null");
      if (auto* n = std::get_if<int64_t>(&v)) v = *n != 0;
      if (!std::holds_alternative<bool>(v)) wrong();
      continue;
    }
    if (std::holds_alternative<Null>(v)) {
      if (c.auto_number) {
        if (next_auto == std::numeric_limits<int32_t>::max())
          throw WriteError(what + ": auto-numbers exhausted");
        v = int64_t(next_auto++);
      }
      continue;
    }
    switch (c.type) {
      case ColumnType::Byte: integer(0, 255); break;
      case ColumnType::Integer: integer(-32768, 32767); break;
      case ColumnType::Long:
        integer(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        if (c.auto_number) {
          int64_t n = std::get<int64_t>(v);
          if (n <= 0) throw WriteError(what + ": auto-numbers are positive");
          if (n >= next_auto) next_auto = int32_t(std::min<int64_t>(n + 1, INT32_MAX));
        }
        break;
      case ColumnType::Currency: {
        const int64_t limit = std::numeric_limits<int64_t>::max() / 10000;
        if (auto* n = std::get_if<int64_t>(&v)) {
          if (*n > limit || *n < -limit) throw WriteError(what + ": value out of range");
          v = Currency{*n * 10000};
        } else if (auto* d = std::get_if<double>(&v)) {
          double s = std::round(*d * 10000.0);
          if (!(std::fabs(s) < 9.2e18)) throw WriteError(what + ": value out of range");
          v = Currency{int64_t(s)};
        } else if (!std::holds_alternative<Currency>(v)) {
          wrong();
        }
        break;
      }
      case ColumnType::Single:
      case ColumnType::Double: {
        if (auto* n = std::get_if<int64_t>(&v)) v = double(*n);
        auto* d = std::get_if<double>(&v);
        if (!d) wrong();
        if (std::isnan(*d)) throw WriteError(what + ": not a number");
        if (c.type == ColumnType::Single && std::isfinite(*d) && std::fabs(*d) > FLT_MAX)
          throw WriteError(what + ": value out of range");
        break;
      }
      case ColumnType::DateTime: {
        if (auto* d = std::get_if<double>(&v)) v = DateTime{*d};
        auto* t = std::get_if<DateTime>(&v);
        if (!t) wrong();
        // 100-01-01 00:00:00 to 9999-12-31 23:59:59, the range Access
        // accepts. Before the base date the time of day counts down from
        // the whole day, so the first day's times lie below -657434.
        if (!(t->days > -657435.0 && t->days < 2958466.0))
          throw WriteError(what + ": date out of range");
        break;
      }
      case ColumnType::Text: {
        auto* s = std::get_if<std::string>(&v);
        if (!s) wrong();
        unsigned limit = c.size ? c.size : 255;
        if (to_utf16(*s, what).size() > limit)
          throw WriteError(what + ": text longer than " + std::to_string(limit) + " characters");
        break;
      }
      case ColumnType::Memo: {
        auto* s = std::get_if<std::string>(&v);
        if (!s) wrong();
        if (to_utf16(*s, what).size() * 2 > kMaxLongValue) throw WriteError(what + ": memo too long");
        break;
      }
      case ColumnType::Binary: {
        auto* b = std::get_if<Bytes>(&v);
        if (!b) wrong();
        unsigned limit = c.size ? c.size : 255;
        if (b->size() > limit)
          throw WriteError(what + ": binary value longer than " + std::to_string(limit) + " bytes");
        break;
      }
      case ColumnType::Ole: {
        auto* b = std::get_if<Bytes>(&v);
        if (!b) wrong();
        if (b->size() > kMaxLongValue) throw WriteError(what + ": value too long");
        break;
      }
      case ColumnType::Guid: {
        auto* b = std::get_if<Bytes>(&v);
        if (!b) wrong();
        if (b->size() != 16) throw WriteError(what + ": a replication id is 16 bytes");
        break;
      }
      default: wrong();
    }
  }
  next_auto_ = next_auto;
  rows_.push_back(std::move(values));
  return *this;
}

DatabaseWriter::DatabaseWriter(DateTime created) : created_(created) {}
DatabaseWriter::~DatabaseWriter() = default;

void DatabaseWriter::check_new_name(const std::string& name) const {
  std::u16string f = fold_name(checked_name(name, "object \"" + name + "\""));
  if (f.size() >= 4 && f.compare(0, 4, u"msys") == 0)
    throw WriteError("object \"" + name + "\": names starting with MSys belong to the system tables");
  auto same = [&](const std::string& other) { return fold_name(to_utf16(other, other)) == f; };
  for (const auto& t : tables_)
    if (same(t->name())) throw WriteError("object \"" + name + "\": the name is taken");
  for (const auto& l : linked_)
    if (same(l.name)) throw WriteError("object \"" + name + "\": the name is taken");
}

TableWriter& DatabaseWriter::add_table(const std::string& name, std::vector<Column> columns,
                                       TableOptions options) {
  check_new_name(name);
  const std::string where = "table \"" + name + "\"";
  if (columns.empty()) throw WriteError(where + ": a table needs at least one column");
  if (columns.size() > 255) throw WriteError(where + ": more than 255 columns");
  std::vector<std::u16string> seen;
  int autos = 0;
  for (const auto& c : columns) {
    const std::string what = where + ", column \"" + c.name + "\"";
    std::u16string f = fold_name(checked_name(c.name, what));
    if (std::find(seen.begin(), seen.end(), f) != seen.end())
      throw WriteError(what + ": the name is taken");
    seen.push_back(f);
    switch (c.type) {
      case ColumnType::Boolean: case ColumnType::Byte: case ColumnType::Integer:
      case ColumnType::Long: case ColumnType::Currency: case ColumnType::Single:
      case ColumnType::Double: case ColumnType::DateTime: case ColumnType::Ole:
      case ColumnType::Memo: case ColumnType::Guid:
        break;
      case ColumnType::Text:
      case ColumnType::Binary:
        if (c.size > 255) throw WriteError(what + ": size above 255");
        break;
      case ColumnType::Numeric: throw WriteError(what + ": Numeric columns are not written");
      default: throw WriteError(what + ": unknown column type");
    }
    if (c.auto_number) {
      if (c.type != ColumnType::Long) throw WriteError(what + ": only Long columns auto-number");
      if (++autos > 1) throw WriteError(where + ": more than one auto-number column");
    }
  }
  uint32_t flags = options.hidden ? flags::hidden : 0;
  tables_.emplace_back(new TableWriter(name, std::move(columns), flags));
  return *tables_.back();
}

void DatabaseWriter::add_linked_table(const std::string& name, const std::string& database_path,
                                      const std::string& foreign_name, TableOptions options) {
  check_new_name(name);
  if (database_path.empty()) throw WriteError("linked table \"" + name + "\": no database path");
  checked_name(foreign_name, "linked table \"" + name + "\", foreign name");
  to_utf16(database_path, "linked table \"" + name + "\", database path");
  linked_.push_back({name, kTypeLinked, database_path, "", foreign_name,
                     options.hidden ? flags::hidden : 0u});
}

void DatabaseWriter::add_odbc_table(const std::string& name, const std::string& connect,
                                    const std::string& foreign_name, TableOptions options) {
  check_new_name(name);
  if (connect.empty()) throw WriteError("ODBC table \"" + name + "\": no connect string");
  to_utf16(connect, "ODBC table \"" + name + "\", connect string");
  to_utf16(foreign_name, "ODBC table \"" + name + "\", foreign name");
  if (foreign_name.empty()) throw WriteError("ODBC table \"" + name + "\": no foreign name");
  linked_.push_back({name, kTypeOdbc, "", connect, foreign_name,
                     options.hidden ? flags::hidden : 0u});
}

namespace {

struct CatalogRow {
  int32_t id, parent;
  std::string name;
  int16_t type;
  uint32_t flags;
  bool engine_owner;
  std::string database, connect, foreign_name;
};

Value text_or_null(const std::string& s) { return s.empty() ? Value{Null{}} : Value{s}; }

// Lays out the whole file. Ids of linked objects start at linked_base;
// the caller passes the page count so that they collide with no page.
struct LinkedEntry {
  std::string name;
  int16_t type;
  std::string database, connect, foreign_name;
  uint32_t flags;
};

Bytes lay_out(DateTime created, const std::vector<const TableWriter*>& tables,
              const std::vector<LinkedEntry>& linked, uint32_t linked_base, uint32_t* pages_out) {
  // System tables with the columns Access gives them.
  std::vector<TableLayout> layouts;
  auto sys_table = [&](const char* name, std::vector<ColumnLayout> cols) {
    TableLayout t;
    t.name = to_utf16(name, name);
    t.system = true;
    t.cols = std::move(cols);
    assign_offsets(t);
    layouts.push_back(std::move(t));
  };
  sys_table("MSysObjects", {sys_col("Id", code(ColumnType::Long), 4), sys_col("ParentId", code(ColumnType::Long), 4),
                            sys_col("Name", code(ColumnType::Text), 510), sys_col("Type", code(ColumnType::Integer), 2),
                            sys_col("DateCreate", code(ColumnType::DateTime), 8), sys_col("DateUpdate", code(ColumnType::DateTime), 8),
                            sys_col("Owner", code(ColumnType::Binary), 510, kColSid), sys_col("Flags", code(ColumnType::Long), 4),
                            sys_col("Database", code(ColumnType::Memo), 0), sys_col("Connect", code(ColumnType::Memo), 0),
                            sys_col("ForeignName", code(ColumnType::Text), 510), sys_col("RmtInfoShort", code(ColumnType::Binary), 510),
                            sys_col("RmtInfoLong", code(ColumnType::Ole), 0), sys_col("Lv", code(ColumnType::Ole), 0),
                            sys_col("LvProp", code(ColumnType::Ole), 0), sys_col("LvModule", code(ColumnType::Ole), 0),
                            sys_col("LvExtra", code(ColumnType::Ole), 0)});
  sys_table("MSysACEs", {sys_col("ObjectId", code(ColumnType::Long), 4), sys_col("SID", code(ColumnType::Binary), 510, kColSid),
                         sys_col("ACM", code(ColumnType::Long), 4), sys_col("FInheritable", code(ColumnType::Boolean), 1)});
  sys_table("MSysQueries", {sys_col("ObjectId", code(ColumnType::Long), 4), sys_col("Attribute", code(ColumnType::Byte), 1),
                            sys_col("Order", code(ColumnType::Binary), 510), sys_col("Name1", code(ColumnType::Text), 510),
                            sys_col("Name2", code(ColumnType::Text), 510), sys_col("Expression", code(ColumnType::Memo), 0),
                            sys_col("Flag", code(ColumnType::Integer), 2), sys_col("LvExtra", code(ColumnType::Long), 4)});
  sys_table("MSysRelationships",
            {sys_col("szRelationship", code(ColumnType::Text), 510), sys_col("grbit", code(ColumnType::Long), 4),
             sys_col("ccolumn", code(ColumnType::Long), 4), sys_col("icolumn", code(ColumnType::Long), 4),
             sys_col("szObject", code(ColumnType::Text), 510), sys_col("szColumn", code(ColumnType::Text), 510),
             sys_col("szReferencedObject", code(ColumnType::Text), 510), sys_col("szReferencedColumn", code(ColumnType::Text), 510)});
  {
    // Access's own store of forms and reports; a user-kind table that the
    // catalog marks as system.
    TableLayout t;
    t.name = u"MSysAccessObjects";
    ColumnLayout data = sys_col("Data", 0x11, 3992);
    data.flags = kColFixed | kColUpdatable;
    ColumnLayout id = sys_col("ID", code(ColumnType::Long), 4);
    id.flags = kColFixed | kColUpdatable;
    t.cols = {data, id};
    assign_offsets(t);
    layouts.push_back(std::move(t));
  }
  const size_t first_user = layouts.size();
  for (const TableWriter* user : tables) {
    TableLayout t;
    t.name = to_utf16(user->name(), user->name());
    for (const auto& c : user->columns()) t.cols.push_back(user_col(c));
    assign_offsets(t);
    t.rows = &user->rows();
    t.last_auto = user->last_auto_number();
    layouts.push_back(std::move(t));
  }

  Layout layout;
  layout.allocate();  // 0: header
  layout.allocate();  // 1: global usage map
  for (auto& t : layouts) t.tdef_page = layout.allocate();

  // The catalog.
  std::vector<CatalogRow> cat;
  cat.push_back({kIdTables, kIdRoot, "Tables", kTypeContainer, flags::system, true, "", "", ""});
  cat.push_back({kIdDatabases, kIdRoot, "Databases", kTypeContainer, flags::system, true, "", "", ""});
  cat.push_back({kIdRelationships, kIdRoot, "Relationships", kTypeContainer, flags::system, true, "", "", ""});
  cat.push_back({kIdMSysDb, kIdDatabases, "MSysDb", kTypeDatabase, flags::system, false, "", "", ""});
  for (size_t k = 0; k < 4; ++k)
    cat.push_back({int32_t(layouts[k].tdef_page), kIdTables,
                   to_utf8(layouts[k].name), kTypeTable,
                   flags::system, true, "", "", ""});
  const char* containers[] = {"DataAccessPages", "Forms", "Modules", "Reports", "Scripts", "SysRel"};
  int32_t cid = std::numeric_limits<int32_t>::min();
  for (const char* c : containers) cat.push_back({cid++, kIdRoot, c, kTypeContainer, 0, false, "", "", ""});
  cat.push_back({cid++, kIdDatabases, "SummaryInfo", kTypeDocument, 0, false, "", "", ""});
  cat.push_back({cid++, kIdDatabases, "UserDefined", kTypeDocument, 0, false, "", "", ""});
  cat.push_back({int32_t(layouts[4].tdef_page), kIdTables, "MSysAccessObjects", kTypeTable,
                 flags::system_alt, false, "", "", ""});
  for (size_t k = 0; k < tables.size(); ++k)
    cat.push_back({int32_t(layouts[first_user + k].tdef_page), kIdTables, tables[k]->name(),
                   kTypeTable, tables[k]->catalog_flags(), false, "", "", ""});
  for (size_t k = 0; k < linked.size(); ++k) {
    const auto& l = linked[k];
    cat.push_back({int32_t(linked_base + k), kIdTables, l.name, l.type, l.flags, false,
                   l.database, l.connect, l.foreign_name});
  }
  std::vector<std::vector<Value>> cat_rows;
  const Value when = created;
  for (const auto& r : cat) {
    Value id = int64_t(r.id), parent = int64_t(r.parent), type = int64_t(r.type);
    Value fl = int64_t(int32_t(r.flags));
    Value owner = r.engine_owner ? Bytes{0xAA, 0x3D} : Bytes{0xAB, 0x3F};
    cat_rows.push_back({id, parent, r.name, type, when, when, owner, fl, text_or_null(r.database),
                        text_or_null(r.connect), text_or_null(r.foreign_name), Null{}, Null{},
                        Null{}, Null{}, Null{}, Null{}});
  }
  layouts[0].rows = &cat_rows;

  // Usage map rows: two per table and two per long-value column.
  size_t map_rows = 0;
  for (auto& t : layouts) {
    map_rows += 2;
    for (auto& c : t.cols) map_rows += c.long_value ? 2 : 0;
  }
  const size_t maps_per_page = (kPage - kDataHeader) / (kMapRowSize + 2);
  std::vector<uint32_t> map_pages;
  for (size_t n = 0; n < map_rows; n += maps_per_page) map_pages.push_back(layout.allocate());
  size_t next_map = 0;
  auto map_ptr = [&]() {
    uint32_t p = row_pointer(map_pages[next_map / maps_per_page], uint8_t(next_map % maps_per_page));
    ++next_map;
    return p;
  };
  for (auto& t : layouts) {
    t.used_map = map_ptr();
    t.free_map = map_ptr();
    for (auto& c : t.cols)
      if (c.long_value) {
        uint32_t u = map_ptr();
        t.lv_maps.push_back({u, map_ptr()});
      }
  }

  // Long values and rows, table by table.
  for (auto& t : layouts) {
    if (!t.rows || t.rows->empty()) continue;
    t.lv_pages.assign(t.lv_maps.size(), {});
    LongValueStore store(layout);
    std::vector<Bytes> encoded;
    for (size_t r = 0; r < t.rows->size(); ++r) {
      try {
        encoded.push_back(encode_row(t, (*t.rows)[r], store, t.lv_pages, r));
      } catch (const WriteError& e) {
        throw WriteError("table \"" + to_utf8(t.name) + "\": " + e.what());
      }
    }
    long current = -1;
    for (auto& row : encoded) {
      if (current < 0 || !layout.slotted()[size_t(current)].fits(row.size())) {
        layout.new_slotted(false, t.tdef_page);
        current = long(layout.slotted().size() - 1);
        t.data_pages.push_back(layout.slotted().back().number);
      }
      layout.slotted()[size_t(current)].add(std::move(row));
    }
  }
  for (auto& t : layouts)
    for (uint32_t p : t.data_pages)
      for (auto& s : layout.slotted())
        if (s.number == p && s.free_space() > 0) t.free_pages.push_back(p);

  // Usage maps, which may need pages of their own.
  std::vector<MapPage> wide_maps;
  std::vector<Bytes> maps;
  for (auto& t : layouts) {
    std::string name = to_utf8(t.name);
    maps.push_back(usage_map(t.data_pages, "table \"" + name + "\"", &layout, &wide_maps));
    maps.push_back(usage_map(t.free_pages, "table \"" + name + "\"", &layout, &wide_maps));
    for (size_t lv = 0; lv < t.lv_maps.size(); ++lv) {
      std::vector<uint32_t> pages;
      if (lv < t.lv_pages.size()) pages.assign(t.lv_pages[lv].begin(), t.lv_pages[lv].end());
      maps.push_back(usage_map(pages, "long values of table \"" + name + "\"", &layout, &wide_maps));
      maps.push_back(usage_map({}, name, nullptr, nullptr));
    }
  }

  // Render.
  const uint32_t total = layout.page_count();
  if (pages_out) *pages_out = total;
  Bytes file(size_t(total) * kPage, 0);
  Bytes head = header_page(created.days);
  std::memcpy(&file[0], head.data(), kPage);
  {
    SlottedPage global;
    global.owner = 1;
    Bytes free_map(kMapRowSize, 0);
    // One bit per page from page 0; set bits are pages free for use, which
    // are those past the end of the file.
    for (uint32_t bit = total; bit < kMapBits; ++bit) free_map[5 + bit / 8] |= uint8_t(1u << (bit % 8));
    global.add(free_map);
    global.add(Bytes(kMapRowSize, 0));
    global.render(&file[kPage]);
  }
  for (size_t i = 0; i < map_pages.size(); ++i) {
    SlottedPage mp;
    mp.owner = 0;
    for (size_t r = i * maps_per_page; r < std::min(maps.size(), (i + 1) * maps_per_page); ++r)
      mp.add(maps[r]);
    mp.render(&file[size_t(map_pages[i]) * kPage]);
  }
  for (auto& t : layouts) {
    Bytes def = table_definition(t);
    std::memcpy(&file[size_t(t.tdef_page) * kPage], def.data(), kPage);
  }
  for (auto& s : layout.slotted()) s.render(&file[size_t(s.number) * kPage]);
  for (const auto& mp : wide_maps) {
    uint8_t* p = &file[size_t(mp.number) * kPage];
    p[0] = page_type::usage_map;
    p[1] = 0x01;
    for (uint32_t page : mp.pages) {
      uint32_t bit = page - mp.first;
      p[4 + bit / 8] |= uint8_t(1u << (bit % 8));
    }
  }
  return file;
}

}  // namespace

Bytes DatabaseWriter::build() const {
  std::vector<const TableWriter*> tables;
  for (const auto& t : tables_) tables.push_back(t.get());
  std::vector<LinkedEntry> linked;
  for (const auto& l : linked_)
    linked.push_back({l.name, l.type, l.database, l.connect, l.foreign_name, l.flags});
  // First pass to learn the page count; linked objects then take the ids
  // after the last page, and the second pass gives the same layout.
  uint32_t pages = 0;
  lay_out(created_, tables, linked, 0x7FFF0000u, &pages);
  return lay_out(created_, tables, linked, pages, nullptr);
}

namespace {

// What stands at path now: nothing, a regular file, or something else.
enum class Target { None, File, Folder, Other };

#ifdef _WIN32
std::wstring wide_path(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
  if (n <= 0 && !utf8.empty()) throw WriteError("the file name is not valid UTF-8: " + utf8);
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), w.data(), n);
  return w;
}

Target target_of(const std::wstring& path) {
  // The name itself, not where a link leads; devices answer as such.
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    if (e == ERROR_FILE_NOT_FOUND) return Target::None;
    const DWORD a = GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return e == ERROR_PATH_NOT_FOUND ? Target::None : Target::Other;
    return (a & FILE_ATTRIBUTE_DIRECTORY) ? Target::Folder : Target::Other;
  }
  Target t = Target::Other;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info)) {
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) t = Target::Folder;
    else if (!(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) t = Target::File;
  }
  CloseHandle(h);
  return t;
}
#else
Target target_of(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Target::None : Target::Other;
  if (S_ISREG(st.st_mode)) return Target::File;
  return S_ISDIR(st.st_mode) ? Target::Folder : Target::Other;
}
#endif

}  // namespace

void DatabaseWriter::write_file(const std::string& path) const {
  Bytes bytes = build();
#ifdef _WIN32
  const std::wstring target = wide_path(path);
#else
  const std::string& target = path;
#endif
  // Only a new name or a regular file is replaced: never a folder, a
  // device, a pipe or a link.
  switch (target_of(target)) {
    case Target::None: case Target::File: break;
    case Target::Folder: throw WriteError(path + " is a folder, not a database file");
    case Target::Other: throw WriteError(path + " is not a regular file");
  }
  // The temporary file beside it is new: a file of that name that was
  // already there is left alone and the next name is tried.
  std::string temp;
  int fd = -1;
  for (int n = 0; fd < 0 && n < 100; ++n) {
    temp = path + ".part" + (n ? std::to_string(n) : std::string());
#ifdef _WIN32
    fd = _wopen(wide_path(temp).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw WriteError("cannot create " + temp + ": " + std::strerror(errno));
#ifdef _WIN32
  FILE* f = _fdopen(fd, "wb");
#else
  FILE* f = ::fdopen(fd, "wb");
#endif
  if (!f) {
#ifdef _WIN32
    _close(fd);
    _wunlink(wide_path(temp).c_str());
#else
    ::close(fd);
    ::unlink(temp.c_str());
#endif
    throw WriteError("cannot write " + temp);
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = (std::fclose(f) == 0) && ok;
#ifdef _WIN32
  const std::wstring wtemp = wide_path(temp);
  if (!ok) {
    _wunlink(wtemp.c_str());
    throw WriteError("cannot write " + temp);
  }
  if (!MoveFileExW(wtemp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    _wunlink(wtemp.c_str());
    throw WriteError("cannot write " + path);
  }
#else
  if (!ok) {
    ::unlink(temp.c_str());
    throw WriteError("cannot write " + temp);
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(temp.c_str());
    throw WriteError("cannot write " + path + ": " + std::strerror(e));
  }
#endif
}

}  // namespace jet::write
