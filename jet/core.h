// Internal layers of the reader: pages, table definitions, rows.
#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <unordered_set>
#include <vector>

#include "jet/bytes.h"
#include "jet/jet.h"

namespace jet::detail {

constexpr uint8_t page_data = page_type::data;
constexpr uint8_t page_table_def = page_type::table_def;
constexpr uint8_t page_usage_map = page_type::usage_map;

struct Page {
  uint32_t number = 0;
  std::vector<uint8_t> bytes;
  Bytes view() const { return Bytes(bytes.data(), bytes.size()); }
};
using PagePtr = std::shared_ptr<const Page>;

// Where pages come from: an open file or a buffer in memory.
class Source {
 public:
  virtual ~Source() = default;
  virtual uint64_t size() const = 0;
  // Reads exactly length bytes at offset or throws.
  virtual void read(uint64_t offset, uint8_t* out, size_t length) = 0;
};

std::unique_ptr<Source> open_file_source(const std::string& utf8_path);
std::unique_ptr<Source> memory_source(std::vector<uint8_t> bytes);
#ifdef _WIN32
std::unique_ptr<Source> handle_source(void* file);
#endif

// Pages of the file with a small cache. Pages handed out stay valid for as
// long as their holder keeps them.
class Pager {
 public:
  explicit Pager(std::unique_ptr<Source> source);
  const DatabaseInfo& info() const { return info_; }
  PagePtr page(uint32_t number) const;
  uint32_t page_count() const { return info_.page_count; }

 private:
  bool laid_out_as_other_format() const;
  std::unique_ptr<Source> source_;
  DatabaseInfo info_;
  static constexpr size_t cache_slots = 256;
  mutable std::array<PagePtr, cache_slots> cache_;
};

// The offsets of the format the file is in (file_format.h).
inline const Layout& layout_of(Format format) { return format == Format::Jet4 ? jet4_layout : jet3_layout; }

// A row as stored: its bytes within its page (the page is kept alive).
struct RawRow {
  PagePtr page;
  Bytes bytes;
};

// What one pass over a table has read of its rows. The pass reads the rows
// of its pages in place, and a moved row through its pointer, so each row is
// read once: a pointer that leads to a row the pass reads in its place, or
// to a row another pointer reached, is damage, and the rows a pass gives
// stay within what the file holds.
struct PassRows {
  const std::vector<uint32_t>* pages = nullptr;  // the pages the pass reads in place, sorted
  uint32_t owner = 0;                            // their table's definition page
  std::unordered_set<uint64_t> reached;          // rows reached through pointers: page << 16 | row
};

// Reads row `row` of data page `page`, following a moved row to where it
// went (bounded hops) and counting it in `pass`. Returns false when the row
// is deleted.
bool read_row(const Pager& pager, uint32_t page, uint32_t row, RawRow& out, PassRows& pass);

// Reads the bytes of a row without regard to its flags (usage maps, long values).
RawRow read_row_any(const Pager& pager, uint32_t page, uint32_t row);

// The variable-length column offsets of a Jet 3 row, var_count + 1 of them
// (the last is where the variable data ends).
std::vector<size_t> jet3_var_offsets(Bytes row, size_t mask_size);
void jet3_var_offsets(Bytes row, size_t mask_size, std::vector<size_t>& out);

// Text and long values. The forms with `out` replace its contents, keeping
// its storage.
std::u16string decode_text(const Pager& pager, Bytes bytes);
void decode_text(const Pager& pager, Bytes bytes, std::u16string& out);
std::u16string decode_code_page(uint16_t code_page, Bytes bytes);
void decode_code_page(uint16_t code_page, Bytes bytes, std::u16string& out);
// The long-value rows read so far in one pass over a table (row in the low
// byte, page above). Every such row belongs to one value of one row, so a
// pass reads each at most once: a value whose rows were read before (shared
// with another row, or a chain that comes back on itself) is damage, and the
// work of a pass stays within what the file holds.
using LongValueRows = std::unordered_set<uint32_t>;
std::vector<uint8_t> read_long_value(const Pager& pager, Bytes field, LongValueRows* seen = nullptr);
// The data of a long value that lies in its own row (or of an empty one),
// checked as read_long_value checks it; false when the data lies elsewhere.
bool long_value_in_row(const Pager& pager, Bytes field, Bytes& data);

// What a pass keeps from row to row, so that decoding a row needs no memory
// of its own: the row's variable-length offsets and its values' spans.
struct RowScratch {
  struct Span {
    size_t from, to, column;
  };
  std::vector<size_t> var_offsets;
  std::vector<Span> spans;
};

// A column as decoding needs it, taken from its definition and its type's
// facts once per table.
struct ColumnPlan {
  bool in_mask = false;   // the null mask's bit is the value
  bool fixed = false;     // in the fixed-length area, else in a variable slot
  size_t fixed_size = 0;  // bytes in the fixed area
};

struct DatabaseCore;

struct TableCore {
  std::shared_ptr<const DatabaseCore> db;
  TableDef def;
  std::vector<Column> columns;
  uint32_t recorded_rows = 0;
  uint16_t var_columns = 0;  // rows carry a variable-length table only when this is not 0
  uint32_t usage_map_pointer = 0;  // row in low byte, page in the upper three
  std::vector<ColumnPlan> plan;    // one per column, in column order
  std::vector<size_t> variable;    // the columns that read a variable slot, in column order
  void plan_columns();
  // Pages that hold this table's rows, in file order.
  std::vector<uint32_t> data_pages() const;
  // Decodes a row; columns whose `wanted` entry is false are left null.
  // Long values are checked against `long_rows` when given (see LongValueRows).
  // `scratch`, when given, is reused from row to row.
  void decode_row(const RawRow& row, std::vector<Value>& out, const std::vector<bool>* wanted = nullptr,
                  LongValueRows* long_rows = nullptr, RowScratch* scratch = nullptr) const;
  // Fails when two present variable-length values of a row overlap.
  void check_variable_values(Bytes mask, size_t row_cols, const std::vector<size_t>& offsets,
                             size_t var_count, size_t var_end_limit, std::vector<RowScratch::Span>& spans) const;
};

std::shared_ptr<TableCore> load_table(std::shared_ptr<const DatabaseCore> db, const TableDef& def);

// The most indexes of either kind a table definition may declare.
constexpr size_t max_indexes = 4096;

// A table's definition over all its pages: a definition may continue on
// further pages, each bringing its bytes after a short page header.
std::vector<uint8_t> definition_bytes(const Pager& pager, uint32_t first);

// A name in a table definition (a column's or an index's) at `at`, after its
// length; `at` moves past it. `what` names it in a failure.
std::u16string definition_name(Bytes t, size_t& at, const Layout& l, uint16_t code_page, const char* what);

struct DatabaseCore {
  std::unique_ptr<Pager> pager;
  std::vector<CatalogEntry> catalog;
  std::vector<TableDef> tables;
};

}  // namespace jet::detail
