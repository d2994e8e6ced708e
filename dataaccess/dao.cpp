// DAO's table list on the Access file engine.
#include "dataaccess/dao.h"

#include "dataaccess/variant.h"
#include "jet/jet.h"

namespace dataaccess::dao {

namespace {

// Reads a database's table list through the jet engine and hands it out as a Database, turning
// engine errors into Failure objects with DAO's numbers. The engine's file object is local to the
// try block, so the returned Database carries just the copied names and attributes.
const wchar_t source[] = L"DataAccess.DBEngine";

SourcedError failure_of(const jet::Error& e, const std::wstring& path) {
  const std::wstring detail = wide(jet::from_utf8(e.what()));
  switch (e.kind()) {
    case jet::Error::Kind::NotFound:
      return SourcedError(3024, source, L"Could not find the file '" + path + L"'.");
    case jet::Error::Kind::Protected:
      return SourcedError(3031, source, L"The database is protected: " + detail + L".");
    case jet::Error::Kind::Io:
      return SourcedError(3051, source, L"The file '" + path + L"' cannot be read: " + detail + L".");
    case jet::Error::Kind::Damaged: {
      // The engine's own words ("damaged database: ..."), as a sentence.
      std::wstring reason = detail;
      if (!reason.empty() && reason[0] >= L'a' && reason[0] <= L'z') reason[0] = wchar_t(reason[0] - L'a' + L'A');
      return SourcedError(3343, source, reason + L".", SourcedError::Category::Damaged);
    }
    default:
      return SourcedError(3343, source, L"Unrecognized database format '" + path + L"': " + detail + L".");
  }
}

}  // namespace

namespace {

// The table definitions of the database that open gives, or a SourcedError.
template <class Open>
std::vector<TableDef> table_defs_of(const std::wstring& path, Open open) {
  std::vector<TableDef> defs;
  try {
    jet::Database file = open();
    for (const jet::TableDef& def : file.table_defs()) defs.push_back({wide(def.name), int32_t(def.attributes)});
  } catch (const jet::Error& e) {
    throw failure_of(e, path);
  } catch (const std::bad_alloc&) {
    throw SourcedError(7, source, L"Out of memory");
  }
  return defs;
}

}  // namespace

Database DBEngine::OpenDatabase(const std::wstring& path) {
  Database db;
  db.name_ = path;
  db.TableDefs = table_defs_of(path, [&] { return jet::Database::open(utf8(path)); });
  db.open_ = true;
  return db;
}

#ifdef _WIN32
Database DBEngine::OpenDatabase(const std::wstring& path, void* file) {
  Database db;
  db.name_ = path;
  db.TableDefs = table_defs_of(path, [&] { return jet::Database::open_handle(file); });
  db.open_ = true;
  return db;
}
#endif

}  // namespace dataaccess::dao
