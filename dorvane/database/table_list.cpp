// The table list of the database panel.
#include "table_list.h"

#include "dao.h"
#include "jet.h"
#include "variant.h"

namespace dorvane::database {

namespace {

// The plain tables' names, all or none: a failure anywhere (opening, reading
// the catalog, even while the names are taken) leaves nothing behind.
std::vector<std::wstring> plain_names(const std::wstring& path) {
  dataaccess::dao::Database db = dataaccess::dao::DBEngine::OpenDatabase(path);
  std::vector<std::wstring> names;
  for (const dataaccess::dao::TableDef& t : db.TableDefs)
    if (t.Attributes == 0) names.push_back(t.Name);
  db.Close();
  return names;
}

}  // namespace

std::wstring listed_name(const std::wstring& name) {
  return dataaccess::wide(jet::escaped_name(dataaccess::utf16(name)));
}

TableList read_table_list(const std::wstring& path) {
  TableList list;
  try {
    std::vector<std::wstring> names = plain_names(path);
    for (std::wstring& name : names) name = listed_name(name);
    list.names = std::move(names);
  } catch (const dataaccess::Failure& f) {
    // the steps that open, read and close are skipped: nothing is listed
    if (f.damaged()) list.damage = f.Description;
  } catch (...) {
  }
  return list;
}

std::vector<std::wstring> plain_table_names(const std::wstring& path) {
  try {
    return plain_names(path);
  } catch (...) {
    return {};
  }
}

}  // namespace dorvane::database
