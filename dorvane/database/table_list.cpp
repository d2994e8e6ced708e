// The table list of the database panel.
#include "dorvane/database/table_list.h"

#include "dataaccess/dao.h"

namespace dorvane::database {

std::vector<std::wstring> plain_table_names(const std::wstring& path) {
  std::vector<std::wstring> names;
  try {
    dataaccess::dao::Database db = dataaccess::dao::DBEngine::OpenDatabase(path);
    for (const dataaccess::dao::TableDef& t : db.TableDefs)
      if (t.Attributes == 0) names.push_back(t.Name);
    db.Close();
  } catch (...) {
    // the steps that open, read and close are skipped: nothing is listed
  }
  return names;
}

}  // namespace dorvane::database
