// The writer's parts, shared by its files: values (writer_values.cpp), rows
// and long values (writer_rows.cpp), pages (writer_pages.cpp) and the
// database they make up (writer.cpp). Offsets and flags of the format come
// from file_format.h; the writer writes Jet 4.
#pragma once

#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "jet/file_format.h"
#include "jet/utf8.h"
#include "jet/writer.h"

namespace jet::write::parts {

inline constexpr const Layout& kFormat = jet4_layout;
constexpr size_t kPage = kFormat.page_size;
constexpr uint32_t kTag = 1625;             // structure tag of definition and column blocks
constexpr uint16_t kSortGeneral = 0x0409;   // "General" sort order
constexpr uint16_t kCodePage = 1252;
constexpr size_t kDataHeader = kFormat.data_row_offsets;  // data and long-value page header
constexpr size_t kMaxRowsPerPage = 255;     // row numbers are one byte in row pointers
constexpr size_t kMapRowSize = 69;          // usage map: type, start page, 64 bytes of bits
constexpr uint32_t kMapBits = (kMapRowSize - usage_map::inline_bitmap) * 8;
constexpr size_t kMaxRow = kPage - kDataHeader - 2;   // largest row on a page
constexpr size_t kInlineLongValue = 256;    // long values up to this size stay in the row
constexpr size_t kLongValueChunk = kMaxRow - long_value::chain_pointer_size;  // one piece of a chain
constexpr uint32_t kMaxLongValue = long_value::length_mask;

// Little-endian stores.
inline void set16(Bytes& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline void set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline void set64(Bytes& b, size_t at, uint64_t v) {
  for (int i = 0; i < 8; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline void add16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline uint64_t double_bits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  return u;
}
constexpr uint8_t code(ColumnType t) { return uint8_t(t); }

// ---------------------------------------------------------------------------
// Values (writer_values.cpp)

// UTF-8 to UTF-16 code units; malformed input is refused, naming `what`.
std::u16string to_utf16(const std::string& s, const std::string& what);
// UTF-16 back to UTF-8, for messages and the catalog.
inline std::string to_utf8(const std::u16string& u) { return utf8::encode(u); }
Bytes ucs2(const std::u16string& u);
// Text as a row stores it, compressed when the column allows it.
Bytes text_bytes(const std::u16string& u, bool compress);
// A valid object or column name, or WriteError naming `what`.
std::u16string checked_name(const std::string& name, const std::string& what);
struct ColumnLayout;
// The bytes a long value holds, and a fixed-length value as the row holds it.
Bytes long_value_data(const ColumnLayout& c, const Value& v);
Bytes fixed_value(const ColumnLayout& c, const Value& v);

// ---------------------------------------------------------------------------
// Table layout and rows (writer_rows.cpp)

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

void assign_offsets(TableLayout& t);
ColumnLayout sys_col(const char* name, uint8_t type, uint16_t length, uint8_t extra = 0);
ColumnLayout user_col(const Column& col);

// ---------------------------------------------------------------------------
// Pages (writer_pages.cpp)

// A data or long-value page: rows from the end down, their offsets after
// the header.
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
  void render(uint8_t* p) const;
};

// The pages of the file as they are handed out, in order.
class PageSet {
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

// A page of a usage map too wide for its row: one bit per page for the
// pages from `first`.
struct MapPage {
  uint32_t number;
  uint32_t first;
  std::vector<uint32_t> pages;
};

Bytes usage_map(const std::vector<uint32_t>& pages, const std::string& what, PageSet* layout,
                std::vector<MapPage>* map_pages);
void render_map_page(const MapPage& mp, uint8_t* p);
Bytes table_definition(const TableLayout& t);
Bytes header_page(double created);

// ---------------------------------------------------------------------------
// Long values and rows (writer_rows.cpp)

// Long values of one table: single-page values share pages; a chained
// value's pieces each hold a pointer to the next.
class LongValueStore {
 public:
  explicit LongValueStore(PageSet& layout) : layout_(layout) {}

  // Returns the row pointer of the value (of its first piece when chained).
  uint32_t put_single(const Bytes& data, std::set<uint32_t>& pages);
  uint32_t put_chained(const Bytes& data, std::set<uint32_t>& pages);

 private:
  SlottedPage* page_of(uint32_t ptr);
  uint32_t place(Bytes row, std::set<uint32_t>& pages);
  PageSet& layout_;
  long current_ = -1;
};

// Encodes one row; long values go inline when small, else to the store.
Bytes encode_row(const TableLayout& t, const std::vector<Value>& values, LongValueStore& store,
                 std::vector<std::set<uint32_t>>& lv_pages, size_t row_index);

}  // namespace jet::write::parts
