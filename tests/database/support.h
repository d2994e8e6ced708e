// Shared pieces of the database tests: the paths from the command line,
// temporary folders, and conversions.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "jet/jet.h"
#include "dataaccess/variant.h"
#include "tests/support/file_bytes.h"

namespace dbtest {

namespace fs = std::filesystem;

extern std::string fixtures;  // folder of the shared .mdb files
extern std::string adodemo;   // ADODEMO.MDB as the build made it

inline bool have_fixtures() {
  return !fixtures.empty() && !testsupport::ReadByteVector(fixtures + "/nwind.mdb").empty();
}

#define NEED_FIXTURES() \
  do { if (!dbtest::have_fixtures()) GTEST_SKIP() << "shared fixtures not found"; } while (0)

inline std::wstring w(const std::string& utf8_text) { return dataaccess::wide(jet::from_utf8(utf8_text)); }

// A fresh folder for one test, removed with the object.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name) {
    // a token of this process, so that test programs running side by side
    // (plain and sanitized) never share a folder
    static const std::string process = std::to_string(std::random_device{}());
    path_ = fs::temp_directory_path() / ("dorvane-db-" + process + "-" + name + "-" + std::to_string(counter()++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path file(const std::string& name) const { return path_ / name; }
  std::wstring wfile(const std::string& name) const { return w(file(name).string()); }
  std::wstring wpath() const { return w(path_.string()); }

  // Puts a copy of a database where the reports look for ADODEMO.MDB when
  // the application folder is wpath() + "\\app": on Windows the file
  // app\ADODEMO.MDB, elsewhere a file of that very name, backslash and all.
  std::wstring app_folder_with(const std::vector<uint8_t>& database) const {
#ifdef _WIN32
    fs::create_directories(path_ / "app");
    testsupport::WriteBytes(path_ / "app" / "ADODEMO.MDB", database);
#else
    testsupport::WriteBytes(path_ / "app\\ADODEMO.MDB", database);
#endif
    return app_folder();
  }
  std::wstring app_folder() const { return wpath() + (fs::path::preferred_separator == '\\' ? L"\\app" : L"/app"); }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  fs::path path_;
};

}  // namespace dbtest
