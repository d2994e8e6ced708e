// Usage maps: the pages a table owns.
#include <algorithm>

#include "jet/core.h"

namespace jet::detail {

// The usage map lists the pages a table owns: a start page and a bitmap in
// the row itself, or a list of bitmap pages (usage_map in file_format.h).
std::vector<uint32_t> TableCore::data_pages() const {
  const Pager& pager = *db->pager;
  const uint32_t count = pager.page_count();
  RawRow map = read_row_any(pager, row_pointer::page(usage_map_pointer), row_pointer::row(usage_map_pointer));
  std::vector<bool> marked(count, false);
  std::vector<uint32_t> pages;
  // A page the map lists but the file does not hold is missing: the file is
  // truncated (or the map damaged), and the rows on it would be lost.
  auto mark = [&](uint64_t page) {
    if (page >= count) {
      damaged("the file is truncated: it ends before page " + std::to_string(page) +
              ", which holds rows of a table");
    }
    if (!marked[page]) {
      marked[page] = true;
      pages.push_back(uint32_t(page));
    }
  };
  auto scan = [&](Bytes bitmap, uint64_t first) {
    for (size_t i = 0; i < bitmap.size(); ++i) {
      const uint8_t b = bitmap.data()[i];
      if (!b) continue;
      for (int bit = 0; bit < 8; ++bit)
        if (b & (1 << bit)) mark(first + i * 8 + bit);
    }
  };
  Bytes m = map.bytes;
  switch (m.u8(0, "a usage map")) {
    case usage_map::type_inline:
      scan(m.from(usage_map::inline_bitmap, "a usage map"), m.u32(usage_map::inline_start, "a usage map"));
      break;
    case usage_map::type_pages: {
      const uint64_t per_page = usage_map::bits_per_page(pager.info().page_size);
      for (size_t i = 0; usage_map::page_list + 4 * i + 4 <= m.size(); ++i) {
        const uint32_t map_page = m.u32(usage_map::page_list + 4 * i);
        if (map_page == 0) continue;
        PagePtr p = pager.page(map_page);
        if (p->view().u8(0) != page_usage_map) damaged("a usage map page is not one");
        scan(p->view().from(usage_map::page_bitmap), i * per_page);
      }
      break;
    }
    default:
      damaged("a usage map of unknown type");
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

}  // namespace jet::detail
