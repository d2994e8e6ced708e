// The table list of the database panel: the names of a database's plain
// tables (Attributes exactly 0: no system, hidden or linked ones), in the
// order of its TableDefs.
#pragma once

#include <string>
#include <vector>

namespace dorvane::database {

// What Select shows for one file.
struct TableList {
  // The plain tables' names as the list shows them (listed_name), all of
  // them or none.
  std::vector<std::wstring> names;
  // For a file the engine recognised as an Access database but found
  // damaged (truncated, a wrong version byte, an inconsistent catalog): its
  // reason, one sentence. Empty otherwise.
  std::wstring damage;
};

// Opens the database at path through DBEngine.OpenDatabase, reads its
// TableDefs and closes it. A file that cannot be opened (missing, no Access
// database, locked, protected) gives an empty list and no reason; a damaged
// one an empty list and the reason.
TableList read_table_list(const std::wstring& path);
#ifdef _WIN32
// The same, read through an open file (a Windows HANDLE with read access,
// which stays the caller's): the file the caller opened and checked.
TableList read_table_list(const std::wstring& path, void* file);
#endif

// The plain tables' names as they are (read_table_list without the escapes
// and the reason).
std::vector<std::wstring> plain_table_names(const std::wstring& path);

// A name as the list shows it: control characters written \xHH and a
// backslash doubled, as jetdump writes names, so that a damaged catalog's
// NUL, CR, LF or tab neither cuts nor breaks an entry.
std::wstring listed_name(const std::wstring& name);

}  // namespace dorvane::database
