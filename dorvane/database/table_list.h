// The table list of the database panel: the names of a database's plain
// tables (Attributes exactly 0: no system, hidden or linked ones), in the
// order of its TableDefs.
#pragma once

#include <string>
#include <vector>

namespace dorvane::database {

// Opens the database at path through DBEngine.OpenDatabase, reads its
// TableDefs and closes it. A file that cannot be opened (missing, no Access
// database, damaged, protected) gives an empty list and no message.
std::vector<std::wstring> plain_table_names(const std::wstring& path);

}  // namespace dorvane::database
