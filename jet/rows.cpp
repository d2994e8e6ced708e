// Rows: data pages and their row tables, moved rows, the decoding of a row
// into values, and the cursor over a table's rows. Long values and usage
// maps have files of their own.
#include <algorithm>
#include <cstring>

#include "jet/core.h"

namespace jet::detail {

namespace {

constexpr int max_move_hops = 8;

struct RowSlot {
  uint16_t flags;
  size_t start, end;
};

// The slot of row `row` on a data page, checked against the page.
RowSlot row_slot(const Pager& pager, const Page& page, uint32_t row) {
  const Layout& l = layout_of(pager.info().format);
  Bytes v = page.view();
  if (v.u8(0) != page_data) {
    damaged("page " + std::to_string(page.number) + " is referenced as a data page but is not one");
  }
  const uint16_t count = v.u16(l.data_row_count, "a row count");
  if (row >= count) {
    damaged("row " + std::to_string(row) + " of page " + std::to_string(page.number) +
            " does not exist");
  }
  const size_t table_end = l.data_row_offsets + 2 * size_t(count);
  const uint16_t raw = v.u16(l.data_row_offsets + 2 * row, "a row offset");
  const size_t start = raw & row_offset::mask;
  const size_t end =
      row == 0 ? v.size() : (v.u16(l.data_row_offsets + 2 * (row - 1), "a row offset") & row_offset::mask);
  if (start < table_end || start > end || end > v.size()) {
    damaged("row " + std::to_string(row) + " of page " + std::to_string(page.number) +
            " has an impossible offset");
  }
  return {uint16_t(raw & ~row_offset::mask), start, end};
}

}  // namespace

RawRow read_row_any(const Pager& pager, uint32_t page_number, uint32_t row) {
  PagePtr page = pager.page(page_number);
  RowSlot slot = row_slot(pager, *page, row);
  Bytes bytes = page->view().sub(slot.start, slot.end - slot.start);
  return {std::move(page), bytes};
}

namespace {

std::string row_name(uint32_t page, uint32_t row) {
  return "row " + std::to_string(row) + " of page " + std::to_string(page);
}

// True when the pass reads this page's rows in place.
bool read_in_place(const PassRows& pass, const Page& page, const Layout& l) {
  return pass.pages && std::binary_search(pass.pages->begin(), pass.pages->end(), page.number) &&
         page.view().u32(l.page_owner) == pass.owner;
}

}  // namespace

bool read_row(const Pager& pager, uint32_t page_number, uint32_t row, RawRow& out, PassRows& pass) {
  const Layout& l = layout_of(pager.info().format);
  PagePtr page = pager.page(page_number);
  RowSlot slot = row_slot(pager, *page, row);
  if (slot.flags & row_offset::deleted) return false;
  // The slots of this row's chain: one that comes back on itself is a loop,
  // which the bound on hops names.
  uint64_t chain[max_move_hops + 1];
  int chain_length = 0;
  if (slot.flags & row_offset::moved) {
    // A moved row in its place: a pointer that reached it before, or one
    // that reaches it later, would read its row a second time.
    chain[chain_length++] = uint64_t(page_number) << 16 | row;
    if (!pass.reached.insert(chain[0]).second) {
      damaged(row_name(page_number, row) +
              " is reached by a moved row's pointer and read in its own place too (a pass over a table reads each "
              "row once)");
    }
  }
  for (int hop = 0; slot.flags & row_offset::moved; ++hop) {
    // The row holds where it went: row number, then a three-byte page.
    if (hop >= max_move_hops) damaged("a row moves through too many pages");
    Bytes pointer = page->view().sub(slot.start, slot.end - slot.start, "a moved row");
    const uint32_t to_row = pointer.u8(0, "a moved row's pointer");
    const uint32_t to_page = pointer.u24(1, "a moved row's pointer");
    const uint64_t to = uint64_t(to_page) << 16 | to_row;
    if (!pass.reached.insert(to).second && std::find(chain, chain + chain_length, to) == chain + chain_length) {
      damaged(row_name(to_page, to_row) +
              " is reached twice by moved rows' pointers (a pass over a table reads each row once)");
    }
    chain[chain_length++] = to;
    page = pager.page(to_page);
    slot = row_slot(pager, *page, to_row);
    if (!(slot.flags & (row_offset::deleted | row_offset::moved)) && read_in_place(pass, *page, l)) {
      // The new place of a moved row is marked deleted, so that the pass
      // does not read it there; one that is not would be read twice.
      damaged(row_name(to_page, to_row) +
              " is reached by a moved row's pointer and read in its own place too (a pass over a table reads each "
              "row once)");
    }
  }
  out.bytes = page->view().sub(slot.start, slot.end - slot.start);
  out.page = std::move(page);
  return true;
}

namespace {

double as_double(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

}  // namespace

void decode_value(const Pager& pager, const Column& c, Bytes data, Value& v, LongValueRows* long_rows) {
  switch (c.type) {
    case ColumnType::Byte:
      v.kind = Value::Kind::Integer;
      v.integer = data.u8(0, "a byte value");
      break;
    case ColumnType::Integer:
      v.kind = Value::Kind::Integer;
      v.integer = int16_t(data.u16(0, "an integer value"));
      break;
    case ColumnType::Long:
      v.kind = Value::Kind::Integer;
      v.integer = int32_t(data.u32(0, "a long integer value"));
      break;
    case ColumnType::Currency:
      v.kind = Value::Kind::Currency;
      v.integer = int64_t(data.u64(0, "a currency value"));
      break;
    case ColumnType::Single: {
      uint32_t bits = data.u32(0, "a single value");
      float f;
      std::memcpy(&f, &bits, sizeof f);
      v.kind = Value::Kind::Single;
      v.real = f;
      break;
    }
    case ColumnType::Double:
      v.kind = Value::Kind::Double;
      v.real = as_double(data.u64(0, "a double value"));
      break;
    case ColumnType::DateTime:
      v.kind = Value::Kind::DateTime;
      v.real = as_double(data.u64(0, "a date value"));
      break;
    case ColumnType::Guid: {
      Bytes g = data.sub(0, 16, "a replication id");
      v.kind = Value::Kind::Guid;
      v.bytes.assign(g.data(), g.data() + 16);
      break;
    }
    case ColumnType::Numeric: {
      // Sign byte, then four 32-bit words, most significant first.
      Bytes n = data.sub(0, 17, "a numeric value");
      v.kind = Value::Kind::Decimal;
      v.decimal.negative = n.u8(0) != 0;
      v.decimal.precision = c.precision;
      v.decimal.scale = c.scale;
      for (int w = 0; w < 4; ++w) v.decimal.magnitude[3 - w] = n.u32(1 + 4 * w);
      break;
    }
    case ColumnType::Text:
      v.kind = Value::Kind::Text;
      decode_text(pager, data, v.text);
      break;
    case ColumnType::Memo: {
      // Short memos lie in their row: decoded there, without a copy.
      v.kind = Value::Kind::Text;
      Bytes in_row;
      if (long_value_in_row(pager, data, in_row)) {
        decode_text(pager, in_row, v.text);
      } else {
        std::vector<uint8_t> bytes = read_long_value(pager, data, long_rows);
        decode_text(pager, Bytes(bytes.data(), bytes.size()), v.text);
      }
      break;
    }
    case ColumnType::Ole: {
      v.kind = Value::Kind::Binary;
      Bytes in_row;
      if (long_value_in_row(pager, data, in_row)) {
        v.bytes.assign(in_row.data(), in_row.data() + in_row.size());
      } else {
        v.bytes = read_long_value(pager, data, long_rows);
      }
      break;
    }
    case ColumnType::Binary:
    default:
      // Binary values, and those of types this reader does not know, are
      // shown as their bytes.
      v.kind = Value::Kind::Binary;
      v.bytes.assign(data.data(), data.data() + data.size());
      break;
  }
}

// Jet 3 rows keep one-byte offsets. For every 256 bytes of the row's length
// past the first, one jump byte (below the variable column count, in order)
// names the first variable column whose offset lies past that boundary; an
// offset is its byte plus 256 for each jump passed. The jump bytes are
// reserved by the row's whole length, so when the trailing tables alone
// carry a row past a boundary, the variable data ends below it and that jump
// byte is a placeholder. It still takes its place: the offset table always
// starts below every jump byte, and only the boundaries below the table's
// lowest byte can have been passed by an offset.
std::vector<size_t> jet3_var_offsets(Bytes row, size_t mask_size) {
  std::vector<size_t> offsets;
  jet3_var_offsets(row, mask_size, offsets);
  return offsets;
}

void jet3_var_offsets(Bytes row, size_t mask_size, std::vector<size_t>& offsets) {
  const size_t size = row.size();
  if (mask_size + 2 > size) damaged("a row is too short for its column count");
  const size_t count_at = size - mask_size - 1;
  const size_t var_count = row.u8(count_at, "a row's variable column count");
  const size_t jumps = (size - 1) / 256;
  if (jumps + var_count + 2 > count_at) damaged("a row's variable column table is too long");
  const size_t table_at = count_at - jumps - 1;  // entry 0; later entries below it
  const size_t lowest = table_at - var_count;
  const size_t real_jumps = std::min(jumps, lowest / 256);
  offsets.resize(var_count + 1);
  size_t used = 0;
  for (size_t i = 0; i <= var_count; ++i) {
    while (used < real_jumps && row.u8(count_at - used - 1) == i) ++used;
    offsets[i] = row.u8(table_at - i) + 256 * used;
  }
}

// Each byte of a row's variable-length data belongs to one value: two
// present values whose bytes overlap (two columns reading one slot, or slots
// out of order) are damage, so the values of a row stay within its bytes.
// Slots that are empty, or that lie outside the row (damage found when the
// value is read), are left out.
void TableCore::check_variable_values(Bytes mask, size_t row_cols, const std::vector<size_t>& offsets,
                                      size_t var_count, size_t var_end_limit,
                                      std::vector<RowScratch::Span>& spans) const {
  using Span = RowScratch::Span;
  spans.clear();
  for (const size_t k : variable) {
    const Column& c = columns[k];
    if (c.var_index >= var_count) continue;
    if (!(c.number < row_cols && (mask.u8(c.number / 8) >> (c.number % 8) & 1))) continue;
    const size_t from = offsets[c.var_index], to = offsets[c.var_index + 1];
    if (from < to && to <= var_end_limit) spans.push_back({from, to, k});
  }
  if (spans.size() < 2) return;
  // Slots in column order are the common case; only others need sorting.
  auto before = [](const Span& a, const Span& b) { return a.from != b.from ? a.from < b.from : a.column < b.column; };
  if (!std::is_sorted(spans.begin(), spans.end(), before)) std::sort(spans.begin(), spans.end(), before);
  for (size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].from < spans[i - 1].to) {
      damaged("the values of columns \"" + to_utf8(escaped_name(columns[spans[i - 1].column].name)) + "\" and \"" +
              to_utf8(escaped_name(columns[spans[i].column].name)) +
              "\" overlap in their row (each byte of a row belongs to one value)");
    }
  }
}

// Each column's place in a row, from its type's facts.
void TableCore::plan_columns() {
  plan.resize(columns.size());
  variable.clear();
  for (size_t k = 0; k < columns.size(); ++k) {
    const Column& c = columns[k];
    plan[k].in_mask = type_facts(c.type).storage == Storage::InMask;
    plan[k].fixed = c.fixed();
    plan[k].fixed_size = fixed_row_size(c.type, c.size);
    if (!plan[k].fixed && !plan[k].in_mask) variable.push_back(k);
  }
}

// Row layout: column count, fixed-length area, variable-length data, then
// from the end backwards: the null mask (a set bit means a value is present;
// for booleans it is the value), the count of variable-length columns and
// their offset table (Jet 3: one byte per offset plus a table of the
// variable columns at which offsets pass each 256 bytes). A table without
// variable-length columns has rows without that table.
void TableCore::decode_row(const RawRow& raw, std::vector<Value>& out, const std::vector<bool>* wanted,
                           LongValueRows* long_rows, RowScratch* scratch) const {
  RowScratch own;
  RowScratch& s = scratch ? *scratch : own;
  const Pager& pager = *db->pager;
  const bool jet4 = pager.info().format == Format::Jet4;
  Bytes row = raw.bytes;
  const size_t size = row.size();
  const size_t row_cols = jet4 ? row.u16(0, "a row's column count") : row.u8(0, "a row's column count");
  const size_t mask_size = (row_cols + 7) / 8;
  if (mask_size + (jet4 ? 2 : 1) > size) damaged("a row is too short for its column count");
  Bytes mask = row.sub(size - mask_size, mask_size);
  const size_t fixed_start = jet4 ? 2 : 1;

  // Offsets of the variable-length columns, var_count + 1 of them.
  size_t var_count = 0;
  std::vector<size_t>& var_offsets = s.var_offsets;
  var_offsets.assign(1, 0);
  if (var_columns == 0) {
    // no variable-length table in the row
  } else if (jet4) {
    const size_t count_at = size - mask_size - 2;
    var_count = row.u16(count_at, "a row's variable column count");
    if (2 * (var_count + 1) + 2 > count_at) damaged("a row's variable column table is too long");
    var_offsets.resize(var_count + 1);
    for (size_t i = 0; i <= var_count; ++i) var_offsets[i] = row.u16(count_at - 2 * (i + 1));
  } else {
    jet3_var_offsets(row, mask_size, var_offsets);
    var_count = var_offsets.size() - 1;
  }
  const size_t var_end_limit = size - mask_size;
  check_variable_values(mask, row_cols, var_offsets, var_count, var_end_limit, s.spans);

  out.resize(columns.size());
  for (size_t k = 0; k < columns.size(); ++k) {
    const Column& c = columns[k];
    Value& v = out[k];
    v.kind = Value::Kind::Null;
    v.text.clear();
    v.bytes.clear();
    if (wanted && !(*wanted)[k]) continue;
    const ColumnPlan& p = plan[k];
    const bool present = c.number < row_cols && (mask.u8(c.number / 8) >> (c.number % 8) & 1);
    if (p.in_mask) {
      v.kind = Value::Kind::Boolean;
      v.integer = present ? 1 : 0;
      continue;
    }
    if (!present) continue;
    if (p.fixed) {
      const size_t at = fixed_start + c.fixed_offset;
      const size_t n = p.fixed_size;
      if (at + n > var_end_limit) damaged("a fixed-length value lies outside its row");
      decode_value(pager, c, row.sub(at, n), v, long_rows);
    } else {
      if (c.var_index >= var_count) continue;  // column added after the row was written
      const size_t from = var_offsets[c.var_index], to = var_offsets[c.var_index + 1];
      if (from > to || to > var_end_limit || from < fixed_start) {
        damaged("a variable-length value lies outside its row");
      }
      decode_value(pager, c, row.sub(from, to - from), v, long_rows);
    }
  }
}

}  // namespace jet::detail

namespace jet {

struct RowCursor::State {
  std::vector<uint32_t> pages;
  detail::PassRows rows;            // of this pass
  size_t page_index = 0;
  uint32_t row = 0;
  uint32_t rows_on_page = 0;
  bool loaded = false;
  detail::LongValueRows long_rows;  // of this pass
  detail::RowScratch scratch;       // reused from row to row
};

RowCursor::RowCursor(std::shared_ptr<const detail::TableCore> table)
    : table_(std::move(table)), state_(std::make_unique<State>()) {}
RowCursor::~RowCursor() = default;
RowCursor::RowCursor(RowCursor&&) noexcept = default;
RowCursor& RowCursor::operator=(RowCursor&&) noexcept = default;

void RowCursor::restart() {
  state_->page_index = 0;
  state_->row = 0;
  state_->rows_on_page = 0;
  state_->long_rows.clear();
  state_->rows.reached.clear();
  values_.clear();
}

void RowCursor::select(std::vector<bool> wanted) {
  wanted_ = std::move(wanted);
  wanted_.resize(table_->columns.size(), false);
}

bool RowCursor::next() {
  using namespace detail;
  State& s = *state_;
  const Pager& pager = *table_->db->pager;
  const Layout& l = layout_of(pager.info().format);
  if (!s.loaded) {
    s.pages = table_->data_pages();
    s.rows.pages = &s.pages;
    s.rows.owner = table_->def.definition_page;
    s.loaded = true;
  }
  for (;;) {
    if (s.row >= s.rows_on_page) {
      // Next page of this table; pages of other owners are left alone.
      for (;;) {
        if (s.page_index >= s.pages.size()) {
          values_.clear();
          return false;
        }
        PagePtr p = pager.page(s.pages[s.page_index++]);
        Bytes v = p->view();
        if (v.u8(0) == page_data && v.u32(l.page_owner) == table_->def.definition_page) {
          s.rows_on_page = v.u16(l.data_row_count);
          s.row = 0;
          if (s.rows_on_page > 0) break;  // a page without rows has none to read
        }
      }
    }
    RawRow raw;
    const uint32_t page = s.pages[s.page_index - 1];
    if (read_row(pager, page, s.row++, raw, s.rows)) {
      table_->decode_row(raw, values_, wanted_.empty() ? nullptr : &wanted_, &s.long_rows, &s.scratch);
      return true;
    }
  }
}

}  // namespace jet
