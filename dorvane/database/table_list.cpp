// The table list of the database panel.
#include "dorvane/database/table_list.h"

#include "dataaccess/dao.h"
#include "dataaccess/variant.h"
#include "jet/jet.h"

namespace dorvane::database {

namespace {

// The plain tables' names, all or none: a failure anywhere (opening, reading
// the catalog, even while the names are taken) leaves nothing behind.
std::vector<std::wstring> plain_names(dataaccess::dao::Database db) {
  std::vector<std::wstring> names;
  for (const dataaccess::dao::TableDef& t : db.TableDefs)
    if (t.Attributes == 0) names.push_back(t.Name);
  db.Close();
  return names;
}

std::vector<std::wstring> plain_names(const std::wstring& path) {
  return plain_names(dataaccess::dao::DBEngine::OpenDatabase(path));
}

template <class Names>
TableList table_list_of(Names plain) {
  TableList list;
  try {
    std::vector<std::wstring> names = plain();
    for (std::wstring& name : names) name = listed_name(name);
    list.names = std::move(names);
  } catch (const dataaccess::SourcedError& f) {
    // the steps that open, read and close are skipped: nothing is listed
    if (f.damaged()) list.damage = f.Description;
  } catch (...) {
  }
  return list;
}

}  // namespace

std::wstring listed_name(const std::wstring& name) {
  return dataaccess::wide(jet::escaped_name(dataaccess::utf16(name)));
}

TableList read_table_list(const std::wstring& path) {
  return table_list_of([&] { return plain_names(path); });
}

#ifdef _WIN32
TableList read_table_list(const std::wstring& path, void* file) {
  return table_list_of([&] { return plain_names(dataaccess::dao::DBEngine::OpenDatabase(path, file)); });
}
#endif

std::vector<std::wstring> plain_table_names(const std::wstring& path) {
  try {
    return plain_names(path);
  } catch (...) {
    return {};
  }
}

}  // namespace dorvane::database
