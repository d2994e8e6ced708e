// DAO's table list on the Access file engine: DBEngine.OpenDatabase gives a
// database whose TableDefs carry each table's Name and Attributes (0 for a
// plain local table, else DAO's bits for system, hidden, linked and
// ODBC-linked tables), in the engine's order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataaccess/sourced_error.h"

namespace dataaccess::dao {

// DAO's TableDefAttributeEnum bits.
constexpr int32_t dbSystemObject = int32_t(0x80000002u);
constexpr int32_t dbHiddenObject = 0x00000001;
constexpr int32_t dbAttachedTable = 0x40000000;
constexpr int32_t dbAttachedODBC = 0x20000000;

struct TableDef {
  std::wstring Name;
  int32_t Attributes = 0;
};

class Database {
 public:
  std::vector<TableDef> TableDefs;
  const std::wstring& Name() const { return name_; }
  // Lets go of the file; the table list stays readable.
  void Close() { open_ = false; }
  bool is_open() const { return open_; }

 private:
  friend struct DBEngine;
  std::wstring name_;
  bool open_ = false;
};

struct DBEngine {
  // Opens the database at path (read only: nothing here writes) and reads
  // its whole table list, or throws. Throws SourcedError with DAO's numbers:
  // 3024 the file is missing, 3343 it is no Access database or is damaged, 3031
  // it has a password or is encrypted, 3051 it cannot be read. A damaged
  // file (truncated, inconsistent) carries the category Damaged and the
  // engine's reason as its description.
  static Database OpenDatabase(const std::wstring& path);
#ifdef _WIN32
  // The same, read through an open file (a Windows HANDLE with read access,
  // which stays the caller's); path names the file in messages.
  static Database OpenDatabase(const std::wstring& path, void* file);
#endif
};

}  // namespace dataaccess::dao
