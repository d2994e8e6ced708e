// The writer's pages: data and long-value pages, usage maps, table
// definitions and the header page.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "jet/writer_parts.h"

namespace jet::write::parts {

void SlottedPage::render(uint8_t* p) const {
  p[0] = page_type::data;
  p[1] = 0x01;
  Bytes head(kDataHeader + 2 * rows.size(), 0);
  head[0] = page_type::data;
  head[1] = 0x01;
  set16(head, kFormat.page_free_space, uint16_t(free_space()));
  if (long_values)
    std::memcpy(&head[kFormat.page_owner], "LVAL", 4);
  else
    set32(head, kFormat.page_owner, owner);
  set16(head, kFormat.data_row_count, uint16_t(rows.size()));
  size_t pos = kPage;
  for (size_t i = 0; i < rows.size(); ++i) {
    pos -= rows[i].size();
    std::memcpy(p + pos, rows[i].data(), rows[i].size());
    set16(head, kFormat.data_row_offsets + 2 * i, uint16_t(pos));
  }
  std::memcpy(p, head.data(), head.size());
}

constexpr uint32_t kBitsPerMapPage = uint32_t(usage_map::bits_per_page(kPage));

// A usage map row. The inline type holds a start page and 512 bits from it;
// pages spread wider get the list of map pages, each covering its own
// stretch of the file (the k-th from page k * 32,736), allocated from the
// layout.
Bytes usage_map(const std::vector<uint32_t>& pages, const std::string& what, PageSet* layout,
                std::vector<MapPage>* map_pages) {
  Bytes m(kMapRowSize, 0);
  if (pages.empty()) return m;
  const uint32_t start = *std::min_element(pages.begin(), pages.end()) & ~7u;
  const uint32_t last = *std::max_element(pages.begin(), pages.end());
  if (last - start < kMapBits) {
    set32(m, usage_map::inline_start, start);
    for (uint32_t p : pages) m[usage_map::inline_bitmap + (p - start) / 8] |= uint8_t(1u << ((p - start) % 8));
    return m;
  }
  if (!layout) throw WriteError(what + ": its pages are spread too wide");
  m[0] = usage_map::type_pages;
  std::vector<std::vector<uint32_t>> blocks((kMapRowSize - usage_map::page_list) / 4);
  for (uint32_t p : pages) {
    uint32_t k = p / kBitsPerMapPage;
    if (k >= blocks.size()) throw WriteError(what + ": the file is too large for its usage maps");
    blocks[k].push_back(p);
  }
  for (uint32_t k = 0; k < blocks.size(); ++k) {
    if (blocks[k].empty()) continue;
    MapPage mp{layout->allocate(), k * kBitsPerMapPage, blocks[k]};
    set32(m, usage_map::page_list + 4 * k, mp.number);
    map_pages->push_back(std::move(mp));
  }
  return m;
}

void render_map_page(const MapPage& mp, uint8_t* p) {
  p[0] = page_type::usage_map;
  p[1] = 0x01;
  for (uint32_t page : mp.pages) {
    uint32_t bit = page - mp.first;
    p[usage_map::page_bitmap + bit / 8] |= uint8_t(1u << (bit % 8));
  }
}

namespace {

// A table definition on its one page, filled from its start.
class DefinitionPage {
 public:
  explicit DefinitionPage(const TableLayout& t) : t_(t), b_(kPage, 0) {}
  Bytes& bytes() { return b_; }
  size_t at = kFormat.tdef_first_index;  // no indexes: the columns come first
  // Claims n bytes at `at`, or refuses the table.
  void room(size_t n) const {
    if (at + n > kPage)
      throw WriteError("table \"" + to_utf8(t_.name) + "\": its definition does not fit on one page");
  }

 private:
  const TableLayout& t_;
  Bytes b_;
};

void definition_head(const TableLayout& t, Bytes& b) {
  const Layout& f = kFormat;
  b[0] = page_type::table_def;
  b[1] = 0x01;
  set32(b, f.tag, kTag);
  set32(b, f.tdef_row_count, uint32_t(t.rows ? t.rows->size() : 0));
  set32(b, f.tdef_auto_number, t.last_auto);
  b[f.tdef_auto_number_on] = 0x01;
  b[f.tdef_table_type] = t.system ? 'S' : 'N';
  set16(b, f.tdef_max_cols, uint16_t(t.cols.size()));
  set16(b, f.tdef_var_cols, t.var_count);
  set16(b, f.tdef_col_count, uint16_t(t.cols.size()));
  set32(b, f.tdef_index_count, 0);       // logical indexes
  set32(b, f.tdef_real_index_count, 0);  // index entries
  set32(b, f.tdef_usage_map, t.used_map);
  set32(b, f.tdef_free_map, t.free_map);
}

void column_entries(const TableLayout& t, DefinitionPage& d) {
  const Layout& f = kFormat;
  Bytes& b = d.bytes();
  for (size_t i = 0; i < t.cols.size(); ++i) {
    const auto& c = t.cols[i];
    d.room(f.column_entry);
    const size_t at = d.at;
    b[at + f.col_type] = c.type;
    set32(b, at + f.col_tag, kTag);
    set16(b, at + f.col_number, uint16_t(i));
    set16(b, at + f.col_var_index, c.fixed ? 0 : c.var_index);
    set16(b, at + f.col_id, t.system ? 0 : uint16_t(i));
    set16(b, at + f.col_precision, kSortGeneral);  // a text column's sort order
    b[at + f.col_flags] = c.flags;
    b[at + f.col_ext_flags] = c.ext_flags;
    set16(b, at + f.col_fixed_offset, c.fixed ? c.fixed_offset : 0);
    set16(b, at + f.col_size, c.length);
    d.at += f.column_entry;
  }
}

void column_names(const TableLayout& t, DefinitionPage& d) {
  Bytes& b = d.bytes();
  for (const auto& c : t.cols) {
    d.room(kFormat.name_length_size + 2 * c.name.size());
    set16(b, d.at, uint16_t(2 * c.name.size()));
    d.at += kFormat.name_length_size;
    for (char16_t ch : c.name) {
      set16(b, d.at, uint16_t(ch));
      d.at += 2;
    }
  }
}

// For each long-value column: its number and the row pointers of the maps
// of its pages; then the end of the list.
void long_value_maps(const TableLayout& t, DefinitionPage& d) {
  Bytes& b = d.bytes();
  size_t lv = 0;
  for (size_t i = 0; i < t.cols.size(); ++i) {
    if (!t.cols[i].long_value) continue;
    d.room(10);
    set16(b, d.at, uint16_t(i));
    set32(b, d.at + 2, t.lv_maps[lv].first);
    set32(b, d.at + 6, t.lv_maps[lv].second);
    ++lv;
    d.at += 10;
  }
  d.room(10);
  set16(b, d.at, 0xFFFF);
  d.at += 10;
}

}  // namespace

Bytes table_definition(const TableLayout& t) {
  DefinitionPage d(t);
  Bytes& b = d.bytes();
  definition_head(t, b);
  column_entries(t, d);
  column_names(t, d);
  long_value_maps(t, d);
  set32(b, kFormat.tdef_length, uint32_t(d.at - kFormat.tdef_length));
  set16(b, kFormat.page_free_space, uint16_t(kPage - d.at));
  return std::move(b);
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

}  // namespace jet::write::parts
