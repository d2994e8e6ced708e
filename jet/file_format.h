// Facts of the Access file format that the reader and the writer share: the
// header page's offsets and the key that masks it, page types, each column
// type's facts (code, name, where its values lie, its sizes) and the column
// flags, each format's offsets of pages, table definitions and
// columns, row pointers, long-value headers, usage maps, the catalog's object
// types and flags, and the case folding by which the engine compares names.
// Both sides take them from here, so a file the writer makes reads back as it
// meant.
//
// Portable C++17, header only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace jet {

// Column types as a table definition stores them.
enum class ColumnType : uint8_t {
  Boolean = 0x01,
  Byte = 0x02,
  Integer = 0x03,   // 16-bit signed
  Long = 0x04,      // 32-bit signed
  Currency = 0x05,  // 64-bit signed, scaled by 10,000
  Single = 0x06,
  Double = 0x07,
  DateTime = 0x08,  // days since 1899-12-30 as a double
  Binary = 0x09,    // up to 255 bytes
  Text = 0x0A,      // up to 255 characters
  Ole = 0x0B,       // long binary
  Memo = 0x0C,      // long text
  Guid = 0x0F,      // replication id, 16 bytes
  Numeric = 0x10,   // Jet 4 exact decimal
};

// Type 0x11, which Access does not name: its own store of forms and reports
// (MSysAccessObjects.Data) is a fixed-length column of it. Read as bytes, as
// every type without a name is.
constexpr ColumnType access_object_data = ColumnType(0x11);

// Where a type's values lie in a row.
enum class Storage : uint8_t {
  InMask,    // the column's bit in the null mask is the value, never null
  Fixed,     // in the fixed-length area
  Variable,  // in the variable-length data
  Long,      // a long-value header in the variable-length data, the data where it points
};

// Which tables the writer writes a type in.
enum class Written : uint8_t { Any, System, Never };

// Everything the format says of one column type, one row each.
struct TypeFacts {
  ColumnType type;
  const char* name;        // the name Access gives it ("Long Integer", ...)
  Storage storage;
  uint16_t row_size;       // bytes a fixed value takes in the row; 0: the column's own size
  uint16_t declared_size;  // the length a definition declares; 0: the column's own
  Written written;
};

inline constexpr TypeFacts column_types[] = {
    {ColumnType::Boolean, "Boolean", Storage::InMask, 0, 1, Written::Any},
    {ColumnType::Byte, "Byte", Storage::Fixed, 1, 1, Written::Any},
    {ColumnType::Integer, "Integer", Storage::Fixed, 2, 2, Written::Any},
    {ColumnType::Long, "Long Integer", Storage::Fixed, 4, 4, Written::Any},
    {ColumnType::Currency, "Currency", Storage::Fixed, 8, 8, Written::Any},
    {ColumnType::Single, "Single", Storage::Fixed, 4, 4, Written::Any},
    {ColumnType::Double, "Double", Storage::Fixed, 8, 8, Written::Any},
    {ColumnType::DateTime, "DateTime", Storage::Fixed, 8, 8, Written::Any},
    {ColumnType::Binary, "Binary", Storage::Variable, 0, 0, Written::Any},
    {ColumnType::Text, "Text", Storage::Variable, 0, 0, Written::Any},
    {ColumnType::Ole, "OLE", Storage::Long, 0, 0, Written::Any},
    {ColumnType::Memo, "Memo/Hyperlink", Storage::Long, 0, 0, Written::Any},
    {ColumnType::Guid, "Replication ID", Storage::Fixed, 16, 16, Written::Any},
    {ColumnType::Numeric, "Numeric", Storage::Fixed, 17, 17, Written::Never},
    {access_object_data, "Unknown", Storage::Fixed, 0, 0, Written::System},
};

// A type not in the table: its values are bytes where the column says.
inline constexpr TypeFacts unknown_type = {ColumnType(0), "Unknown", Storage::Variable, 0, 0, Written::Never};

constexpr const TypeFacts& type_facts(ColumnType type) {
  for (const TypeFacts& f : column_types)
    if (f.type == type) return f;
  return unknown_type;
}
constexpr bool known_type(ColumnType type) { return &type_facts(type) != &unknown_type; }

constexpr const char* type_name(ColumnType type) { return type_facts(type).name; }

// The bytes a value of the type takes in the row's fixed area, for a column
// of `column_size` bytes.
constexpr size_t fixed_row_size(ColumnType type, size_t column_size) {
  const TypeFacts& f = type_facts(type);
  if (f.storage == Storage::InMask) return 0;
  return f.row_size ? f.row_size : column_size;
}

// Column flags of a table definition, and its extra flags (Jet 4).
namespace column_flag {
constexpr uint8_t fixed = 0x01;        // the value lies in the fixed-length area
constexpr uint8_t updatable = 0x02;    // updatable, and so may be null
constexpr uint8_t auto_number = 0x04;  // a Long that numbers new rows
constexpr uint8_t engine = 0x10;       // maintained by the engine (catalog columns)
constexpr uint8_t sid = 0x20;          // holds a security id
constexpr uint8_t compressed = 0x01;   // extra flag: Text kept in the compressed form
}  // namespace column_flag

// Page types (the first byte of a page).
namespace page_type {
constexpr uint8_t data = 0x01;
constexpr uint8_t table_def = 0x02;
constexpr uint8_t usage_map = 0x05;
}  // namespace page_type

// The catalog's table definition (MSysObjects) is this page in both formats.
constexpr uint32_t catalog_page = 2;

// Where each format keeps what the engine reads and writes: offsets within
// a data page, a table definition and one column entry of it. A field the
// format does not have is `absent`.
struct Layout {
  static constexpr size_t absent = SIZE_MAX;
  bool jet4 = false;
  size_t page_size = 0;
  // data and long-value pages
  size_t page_free_space = 2;   // 16 bits
  size_t page_owner = 4;        // the definition page of the owning table, or "LVAL"
  size_t data_row_count = 0;    // 16 bits
  size_t data_row_offsets = 0;  // the row offset table, 16 bits an entry
  // table definitions
  size_t tdef_next_page = 4;    // the page the definition continues on, 0 for none
  size_t tdef_length = 8;       // bytes of the definition after this field's start
  size_t tdef_continued = 8;    // header of each continuation page before its bytes
  size_t tdef_row_count = 0;
  size_t tdef_auto_number = 0;  // the last auto-number given out
  size_t tdef_auto_number_on = absent;
  size_t tdef_table_type = 0;   // 'S' system, 'N' user
  size_t tdef_max_cols = 0;
  size_t tdef_var_cols = 0;
  size_t tdef_col_count = 0;
  size_t tdef_index_count = 0;
  size_t tdef_real_index_count = 0;
  size_t tdef_usage_map = 0;    // row pointer of the map of the table's pages
  size_t tdef_free_map = 0;     // row pointer of the map of its pages with room
  size_t tdef_first_index = 0;  // the real index entries, then the column entries
  size_t real_index_entry = 0;
  size_t column_entry = 0;
  size_t tag = absent;          // 32-bit structure tag of a definition and its columns
  // column entries
  size_t col_type = 0;
  size_t col_tag = absent;     // the structure tag again
  size_t col_number = 0;       // position in the row's null mask
  size_t col_var_index = 0;    // slot in the row's variable-length table
  size_t col_id = 0;
  size_t col_precision = 0;    // Numeric; Text columns keep their sort order here
  size_t col_scale = 0;
  size_t col_flags = 0;
  size_t col_ext_flags = absent;
  size_t col_fixed_offset = 0;
  size_t col_size = 0;
  size_t name_length_size = 0;  // bytes of the length before each column name and index name
  // index entries, after the column names: the physical ("real") ones, each
  // with its column slots, then the logical ones, then the logical names
  size_t index_entry = 0;          // one physical index entry
  size_t index_entry_columns = 0;  // its first column slot: column number (16 bits), order (8)
  size_t logical_index_entry = 0;  // one logical index entry
  size_t logical_index_real = 0;   // the physical index it uses (32 bits)
  size_t logical_index_kind = 0;   // what it is (8 bits): index_kind
};

// The column slots of a physical index entry: 3 bytes each, an unused one
// numbered 0xFFFF.
constexpr size_t index_column_slots = 10;
constexpr size_t index_column_slot = 3;
constexpr uint16_t index_slot_unused = 0xFFFF;

// What a logical index is.
namespace index_kind {
constexpr uint8_t primary_key = 1;
constexpr uint8_t foreign_key = 2;
}  // namespace index_kind

// Both formats side by side: each field's Jet 3 value, then its Jet 4 one.
// Fields left out keep their value in both.
constexpr Layout make_layout(bool jet4) {
  Layout l;
  auto v = [jet4](size_t jet3_value, size_t jet4_value) { return jet4 ? jet4_value : jet3_value; };
  l.jet4 = jet4;
  l.page_size =             v(2048, 4096);
  l.data_row_count =        v(0x08, 0x0C);
  l.data_row_offsets =      v(0x0A, 0x0E);
  l.tdef_row_count =        v(0x0C, 0x10);
  l.tdef_auto_number =      v(0x10, 0x14);
  l.tdef_auto_number_on =   v(Layout::absent, 0x18);
  l.tdef_table_type =       v(0x14, 0x28);
  l.tdef_max_cols =         v(0x15, 0x29);
  l.tdef_var_cols =         v(0x17, 0x2B);
  l.tdef_col_count =        v(0x19, 0x2D);
  l.tdef_index_count =      v(0x1B, 0x2F);
  l.tdef_real_index_count = v(0x1F, 0x33);
  l.tdef_usage_map =        v(0x23, 0x37);
  l.tdef_free_map =         v(0x27, 0x3B);
  l.tdef_first_index =      v(0x2B, 0x3F);
  l.real_index_entry =      v(8, 12);
  l.column_entry =          v(18, 25);
  l.tag =                   v(Layout::absent, 0x0C);
  l.col_type =              v(0x00, 0x00);
  l.col_tag =               v(Layout::absent, 0x01);
  l.col_number =            v(0x01, 0x05);
  l.col_var_index =         v(0x03, 0x07);
  l.col_id =                v(0x05, 0x09);
  l.col_precision =         v(0x09, 0x0B);
  l.col_scale =             v(0x0A, 0x0C);
  l.col_flags =             v(0x0D, 0x0F);
  l.col_ext_flags =         v(Layout::absent, 0x10);
  l.col_fixed_offset =      v(0x0E, 0x15);
  l.col_size =              v(0x10, 0x17);
  l.name_length_size =      v(1, 2);
  l.index_entry =           v(39, 52);
  l.index_entry_columns =   v(0, 4);
  l.logical_index_entry =   v(20, 28);
  l.logical_index_real =    v(4, 8);
  l.logical_index_kind =    v(19, 23);
  return l;
}

inline constexpr Layout jet3_layout = make_layout(false);
inline constexpr Layout jet4_layout = make_layout(true);

// Row offset table entries: the row's start in the low bits, flags above.
namespace row_offset {
constexpr uint16_t deleted = 0x8000;
constexpr uint16_t moved = 0x4000;  // the row holds a row pointer to where it went
constexpr uint16_t mask = 0x1FFF;
}  // namespace row_offset

// A row pointer: the row number in the low byte, the page above it.
namespace row_pointer {
constexpr uint32_t make(uint32_t page, uint8_t row) { return (page << 8) | row; }
constexpr uint32_t page(uint32_t pointer) { return pointer >> 8; }
constexpr uint32_t row(uint32_t pointer) { return pointer & 0xFF; }
}  // namespace row_pointer

// A long value (memo, OLE) in its row: a 12-byte header, the length with
// flags in its top bits, then a row pointer to where the data lies. Inline:
// the data follows the header in the row. Single page: it fills one row
// elsewhere. Neither: a chain of rows, each starting with the pointer to the
// next.
namespace long_value {
constexpr size_t header_size = 12;
constexpr size_t pointer = 4;
constexpr uint32_t inline_data = 0x80000000u;
constexpr uint32_t single_page = 0x40000000u;
constexpr uint32_t length_mask = 0x3FFFFFFFu;
constexpr size_t chain_pointer_size = 4;  // before the data of each row of a chain
}  // namespace long_value

// A usage map row lists pages. Type inline: a start page, then a bitmap from
// it. Type pages: a list of usage map pages, the k-th a bitmap of the
// (page size - 4) * 8 pages from k times that.
namespace usage_map {
constexpr uint8_t type_inline = 0;
constexpr uint8_t type_pages = 1;
constexpr size_t inline_start = 1;
constexpr size_t inline_bitmap = 5;
constexpr size_t page_list = 1;       // 32-bit page numbers
constexpr size_t page_bitmap = 4;     // on a usage map page
constexpr uint64_t bits_per_page(size_t page_size) { return uint64_t(page_size - page_bitmap) * 8; }
}  // namespace usage_map

// Object types of the catalog (MSysObjects.Type).
namespace object_type {
enum : int32_t { local_table = 1, database = 2, container = 3, odbc_linked_table = 4, linked_table = 6,
                 document = -32757 };
}  // namespace object_type

// Flags of a catalog entry (MSysObjects.Flags); system_alt is the second
// system mark Access uses.
namespace catalog_flag {
enum : uint32_t { hidden = 0x00000008, system = 0x80000000, system_alt = 0x00000002 };
}  // namespace catalog_flag

// The header page (page 0).
namespace header {
constexpr size_t magic = 0x04;  // 15 characters
constexpr size_t magic_length = 15;
constexpr char jet_magic[] = "Standard Jet DB";
constexpr char ace_magic[] = "Standard ACE DB";  // Access 2007 and later
constexpr size_t version = 0x14;
constexpr uint8_t version_jet3 = 0x00;
constexpr uint8_t version_jet4 = 0x01;
// From here on the page is masked with the key stream below.
constexpr size_t masked = 0x18;
constexpr size_t masked_length = 128;
constexpr size_t sort_order_jet3 = 0x3A;
constexpr size_t code_page = 0x3C;
constexpr size_t database_key = 0x3E;  // not 0: the pages are encrypted
constexpr size_t password = 0x42;
constexpr size_t password_length_jet3 = 20;
constexpr size_t password_length_jet4 = 40;  // also masked with the creation date's days
constexpr size_t sort_order_jet4 = 0x6E;
constexpr size_t created_jet4 = 0x72;  // creation date, a double
constexpr uint8_t mask_key[4] = {0xC7, 0xDA, 0x39, 0x6B};

// The RC4 key stream of mask_key, to be laid over the masked block with XOR.
inline std::array<uint8_t, masked_length> mask() {
  uint8_t s[256];
  for (int i = 0; i < 256; ++i) s[i] = uint8_t(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + mask_key[i % 4]) & 0xFF;
    const uint8_t t = s[i];
    s[i] = s[j];
    s[j] = t;
  }
  std::array<uint8_t, masked_length> out{};
  for (size_t n = 0, i = 0, j = 0; n < masked_length; ++n) {
    i = (i + 1) & 0xFF;
    j = (j + s[i]) & 0xFF;
    const uint8_t t = s[i];
    s[i] = s[j];
    s[j] = t;
    out[n] = s[(s[i] + s[j]) & 0xFF];
  }
  return out;
}
}  // namespace header

// Simple case folding of one UTF-16 unit for comparing names: ASCII,
// Latin-1, the letter pairs of Latin Extended-A, Greek and Cyrillic.
constexpr char16_t fold_name_char(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + 32);
  if (c < 0x80) return c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
      c != 0x17F) {
    // pairs: even upper, odd lower in most of the block, shifted after 0x138
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
      return (c & 1) ? char16_t(c + 1) : c;
    return (c & 1) ? c : char16_t(c + 1);
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return char16_t(c + 32);
  if (c >= 0x410 && c <= 0x42F) return char16_t(c + 32);
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 80);
  return c;
}

// A name folded unit by unit: two names are the same name when their folded
// forms are equal.
inline std::u16string fold_name(std::u16string name) {
  for (char16_t& c : name) c = fold_name_char(c);
  return name;
}

}  // namespace jet
