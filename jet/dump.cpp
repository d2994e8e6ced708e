// jetdump's commands: lists, describes and exports the tables of an Access
// database. The tool (jetdump.cpp) is their command line; tests run them in
// process.
//
//   jetdump tables FILE [--system]          NAME<TAB>ATTRIBUTES per user table
//   jetdump schema FILE [TABLE] [--ddl=D]   each table's columns, or CREATE TABLE
//   jetdump export FILE TABLE [--format=F]  the rows as CSV, TSV, JSON or SQL
//   jetdump export FILE --all --dir=DIR     every user table into a file of its own
//
// Lines end as the platform's do (CR LF on Windows, LF elsewhere), or as
// --crlf or --lf chooses.
//
// Output is collected first (in memory, spilling to a temporary file when it
// grows large) and written only when the whole command has succeeded, so a
// failure leaves standard output empty: one line on standard error, exit 1.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "dorvane/version.h"
#include "jet/command_line.h"
#include "jet/dump.h"
#include "jet/dump_files.h"
#include "jet/dump_formats.h"
#include "jet/dump_output.h"
#include "jet/jet.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using jet::dump::Dialect;
using jet::dump::ExportFormat;
using jet::dump::ExportOptions;
using jet::dump::Output;

// Where the commands write: standard output and error in the tool.
std::FILE* g_out = stdout;
std::FILE* g_err = stderr;

// A name as one piece of a line (escaped_name), in UTF-8. The escapes are
// ASCII, so they never join a surrogate to its neighbour.
std::string name_text(const std::u16string& name) { return jet::to_utf8(jet::escaped_name(name)); }

bool system_table(const jet::TableDef& t) { return (t.attributes & jet::attributes::system_object) != 0; }

void list_tables(const jet::Database& db, bool with_system, Output& out) {
  for (const jet::TableDef& t : db.table_defs()) {
    if (!with_system && system_table(t)) continue;
    out.add(name_text(t.name));
    out.add('\t');
    out.add(std::to_string(t.attributes));
    out.end_line();
  }
}

std::string column_flags(const jet::Column& c) {
  std::string f = c.fixed() ? "fixed" : "variable";
  if (c.autonumber()) f += ",autonumber";
  f += c.nullable() ? ",nullable" : ",required";
  return f;
}

void describe_table(const jet::Database& db, const jet::TableDef& def, Output& out) {
  out.add(name_text(def.name));
  out.end_line();
  if (def.linked()) {
    out.add("\t(linked from another database)");
    out.end_line();
    return;
  }
  jet::Table table = db.table(def);
  for (const jet::Column& c : table.columns()) {
    std::string type = jet::type_name(c.type);
    std::string size = std::to_string(c.size);
    if (c.type == jet::ColumnType::Text) size = std::to_string(c.text_length(db.info().format));
    if (c.type == jet::ColumnType::Numeric)
      type += "(" + std::to_string(c.precision) + "," + std::to_string(c.scale) + ")";
    out.add("\t" + name_text(c.name) + "\t" + type + "\t" + size + "\t" + column_flags(c));
    out.end_line();
  }
}

// A table's DDL; a linked table has no columns here, so a comment says so.
void table_ddl(const jet::Database& db, const jet::TableDef& def, Dialect dialect, Output& out) {
  if (def.linked()) {
    out.add("-- " + name_text(def.name) + ": linked from another database");
    out.end_line();
    return;
  }
  jet::dump::write_ddl(db, db.table(def), dialect, out);
}

// The table a command line names: by its name, or as `tables` writes it.
jet::Table named_table(const jet::Database& db, const std::string& name) {
  try {
    return db.table(jet::from_utf8(name));
  } catch (const jet::Error& e) {
    if (e.kind() != jet::Error::Kind::NoSuchTable) throw;
    for (const jet::TableDef& def : db.table_defs())
      if (name_text(def.name) == name) return db.table(def);
    throw;
  }
}

// ---- export --all: one file per table, through temporary files ----

#ifdef _WIN32
std::wstring wide(const std::string& utf8) {
  const std::u16string w = jet::from_utf8(utf8);
  return std::wstring(w.begin(), w.end());
}
#endif

// Creates a new file that did not exist, for writing; nullptr when it exists
// or cannot be made (errno-style reason in `why`).
std::FILE* create_new(const std::string& path, bool& exists) {
  exists = false;
#ifdef _WIN32
  HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    exists = GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS;
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    return nullptr;
  }
  std::FILE* f = _fdopen(fd, "wb");
  if (!f) _close(fd);
  return f;
#else
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    exists = errno == EEXIST;
    return nullptr;
  }
  std::FILE* f = fdopen(fd, "wb");
  if (!f) ::close(fd);
  return f;
#endif
}

// Replaces `to` by `from` in one step.
bool move_over(const std::string& from, const std::string& to) {
#ifdef _WIN32
  return MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
  return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

void remove_file(const std::string& path) {
#ifdef _WIN32
  DeleteFileW(wide(path).c_str());
#else
  ::unlink(path.c_str());
#endif
}

std::string joined(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  const char last = dir.back();
#ifdef _WIN32
  if (last == '\\' || last == '/' || last == ':') return dir + name;
  return dir + "\\" + name;
#else
  if (last == '/') return dir + name;
  return dir + "/" + name;
#endif
}

// The temporary files of one run, removed unless they were moved into place.
struct TemporaryFiles {
  std::vector<std::string> paths;
  std::vector<bool> moved;
  ~TemporaryFiles() {
    for (size_t i = 0; i < paths.size(); ++i)
      if (!moved[i]) remove_file(paths[i]);
  }
};

[[noreturn]] void fail(const std::string& what) { throw jet::Error(jet::Error::Kind::Io, what); }

// Every user table into DIR: each written whole into a temporary file of its
// own first; only when all are written are they moved into place, so a
// damaged table leaves every table's file as it was. Lists TABLE<TAB>FILE.
void export_all(const jet::Database& db, const std::string& dir, const ExportOptions& options, bool crlf,
                Output& listing) {
  std::vector<const jet::TableDef*> defs;
  std::vector<std::string> names;
  for (const jet::TableDef& def : db.table_defs()) {
    if (system_table(def) || def.linked()) continue;
    defs.push_back(&def);
    names.push_back(jet::to_utf8(def.name));
  }
  const std::vector<std::string> files =
      jet::dump::table_file_names(names, jet::dump::format_extension(options.format));

  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::u8path(dir);
  if (!std::filesystem::exists(std::filesystem::symlink_status(folder, ec))) {
    std::filesystem::create_directories(folder, ec);
    if (ec) fail("cannot make the folder " + dir + ": " + ec.message());
  } else if (!std::filesystem::is_directory(folder, ec)) {
    fail(dir + " is not a folder");
  }
  // a final name held by a folder, a link or a device is left alone
  for (const std::string& f : files) {
    const std::filesystem::file_status st = std::filesystem::symlink_status(std::filesystem::u8path(joined(dir, f)), ec);
    if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
      fail(joined(dir, f) + " exists and is not a regular file");
    }
  }

  TemporaryFiles temps;
#ifdef _WIN32
  const unsigned long pid = GetCurrentProcessId();
#else
  const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
  unsigned serial = 0;
  for (size_t i = 0; i < defs.size(); ++i) {
    std::FILE* f = nullptr;
    std::string temp;
    for (int tries = 0; !f; ++tries) {
      temp = joined(dir, ".jetdump-" + std::to_string(pid) + "-" + std::to_string(serial++) + ".tmp");
      bool exists = false;
      f = create_new(temp, exists);
      if (!f && (!exists || tries > 1000)) fail("cannot create a temporary file in " + dir);
    }
    temps.paths.push_back(temp);
    temps.moved.push_back(false);
    bool written = false;
    try {
      Output out(f);
      out.crlf = crlf;
      jet::dump::export_table(db.table(*defs[i]), options, out);
      written = out.finish();
    } catch (...) {
      std::fclose(f);
      throw;
    }
    if (std::fclose(f) != 0 || !written) fail("cannot write " + temp);
  }
  for (size_t i = 0; i < defs.size(); ++i) {
    const std::string target = joined(dir, files[i]);
    if (!move_over(temps.paths[i], target)) fail("cannot move the export of a table to " + target);
    temps.moved[i] = true;
    listing.add(name_text(defs[i]->name));
    listing.add('\t');
    listing.add(files[i]);
    listing.end_line();
  }
}

// ---- the command line ----

const jet::command_line::Tool kTool = {
    "jetdump", "jetdump " DORVANE_VERSION,
    "usage: jetdump [--crlf|--lf] tables FILE [--system]\n"
    "       jetdump [--crlf|--lf] schema FILE [TABLE] [--ddl=sqlite|postgres|mysql|access]\n"
    "       jetdump [--crlf|--lf] export FILE TABLE [--format=csv|tsv|json|sql] [OPTIONS]\n"
    "       jetdump [--crlf|--lf] export FILE --all --dir=DIR [--format=csv|tsv|json|sql] [OPTIONS]\n"
    "       jetdump --help | --version\n",
    "Lists, describes and exports the tables of an Access database (.mdb).\n"
    "\n"
    "  tables FILE          one line per user table: NAME, a tab, ATTRIBUTES\n"
    "    --system           the system tables too\n"
    "  schema FILE [TABLE]  the columns of every table, or of TABLE\n"
    "    --ddl=DIALECT      CREATE TABLE statements instead (user tables, or TABLE),\n"
    "                       with types, sizes, NOT NULL and the primary key, for\n"
    "                       sqlite, postgres, mysql or access\n"
    "  export FILE TABLE    the rows of TABLE\n"
    "    --format=FORMAT    csv (the default: a header line, then RFC 4180 fields),\n"
    "                       tsv (the same with tabs), json (an array of objects\n"
    "                       keyed by column name), sql (INSERT statements)\n"
    "    --dialect=DIALECT  the SQL of --format=sql: sqlite (the default),\n"
    "                       postgres, mysql or access\n"
    "    --no-header        csv, tsv: no header line\n"
    "    --delimiter=C      csv, tsv: fields separated by the character C\n"
    "    --quote=WHEN       csv, tsv: quote fields where needed (minimal, the\n"
    "                       default) or every field but nulls (all)\n"
    "    --date-format=F    csv, tsv: dates as strftime's fields in F write them:\n"
    "                       %Y %y %C %m %d %e %H %I %M %S %p %j %a %A %b %h %B\n"
    "                       %u %w %F %D %T %R %n %t %% (the default %F %T)\n"
    "    --null=TEXT        csv, tsv: TEXT for a null (the default: nothing)\n"
    "  export FILE --all --dir=DIR\n"
    "                       every user table into DIR, one file each, named after\n"
    "                       the table (escaped where it cannot be a file name) with\n"
    "                       the format's extension; the same bytes as export FILE\n"
    "                       TABLE with the same options. Lists TABLE, a tab, FILE.\n"
    "\n"
    "  --crlf, --lf         end lines with CR LF or with LF (the last one given\n"
    "                       counts); without either, CR LF on Windows, LF elsewhere\n"
    "  -h, --help           show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "In names, control characters are written \\xHH and a backslash is doubled.\n"
    "On failure nothing is written to standard output, one line goes to standard\n"
    "error and the exit status is 1 (with --all, no table's file is replaced);\n"
    "wrong arguments give the usage and exit status 2.\n"};

int usage_error(const std::string& what) { return jet::command_line::usage_error(kTool, g_err, what); }

bool is_folder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::u8path(path), ec);
}

// The options each command takes, besides --crlf and --lf.
const std::vector<std::string> kTablesOptions = {"--system"};
const std::vector<std::string> kSchemaOptions = {"--ddl="};
const std::vector<std::string> kDelimitedOptions = {"--no-header", "--delimiter=", "--quote=", "--date-format=", "--null="};
const std::vector<std::string> kExportOptions = {"--format=", "--dialect=", "--all", "--dir=", "--no-header",
                                                 "--delimiter=", "--quote=", "--date-format=", "--null="};

std::string option_name(const std::string& given) { return given.substr(0, given.find('=') == std::string::npos ? given.size() : given.find('=')); }

bool takes(const std::vector<std::string>& list, const std::string& option) {
  return jet::command_line::is_own_option(list, option);
}

// The number of code points of a UTF-8 text; SIZE_MAX when it is not UTF-8.
size_t code_points(const std::string& s) {
  std::u16string w;
  if (!jet::utf8::decode(s, w, true)) return SIZE_MAX;
  size_t n = 0;
  for (size_t i = 0; i < w.size();) {
    jet::utf16::take(w, i);
    ++n;
  }
  return n;
}

// Reads the export options; a usage error's text in `error` when wrong.
bool read_export_options(const jet::command_line::Arguments& args, ExportOptions& o, std::string& error) {
  if (args.has_value("--format=") && !jet::dump::parse_format(args.value("--format="), o.format)) {
    error = "unknown format \"" + args.value("--format=") + "\"";
    return false;
  }
  const bool delimited = o.format == ExportFormat::Csv || o.format == ExportFormat::Tsv;
  for (const std::string& given : args.options) {
    if (!delimited && takes(kDelimitedOptions, given)) {
      error = "option \"" + option_name(given) + "\" goes with --format=csv or --format=tsv";
      return false;
    }
  }
  if (args.has_value("--dialect=")) {
    if (o.format != ExportFormat::Sql) {
      error = "option \"--dialect\" goes with --format=sql";
      return false;
    }
    if (!jet::dump::parse_dialect(args.value("--dialect="), o.dialect)) {
      error = "unknown dialect \"" + args.value("--dialect=") + "\"";
      return false;
    }
  }
  if (o.format == ExportFormat::Tsv) o.delimiter = "\t";
  if (args.has_value("--delimiter=")) {
    o.delimiter = args.value("--delimiter=");
    if (code_points(o.delimiter) != 1) {
      error = "--delimiter takes one character";
      return false;
    }
    if (o.delimiter == "\"" || o.delimiter == "\r" || o.delimiter == "\n") {
      error = "--delimiter cannot be a quote or a line end";
      return false;
    }
  }
  o.header = !args.given("--no-header");
  if (args.has_value("--quote=")) {
    const std::string q = args.value("--quote=");
    if (q != "minimal" && q != "all") {
      error = "unknown quoting \"" + q + "\"";
      return false;
    }
    o.quote_all = q == "all";
  }
  if (args.has_value("--date-format=")) {
    o.date_format.pattern = args.value("--date-format=");
    std::string bad;
    if (o.date_format.pattern.empty()) {
      error = "--date-format takes a format";
      return false;
    }
    if (!jet::dump::check_date_format(o.date_format.pattern, bad)) {
      error = "unknown field \"" + bad + "\" in --date-format";
      return false;
    }
  }
  o.null_text = args.value("--null=");
  return true;
}

int run(int argc, char** argv) {
  std::vector<std::string> own = jet::command_line::kLineEndOptions;
  own.insert(own.end(), kTablesOptions.begin(), kTablesOptions.end());
  own.insert(own.end(), kSchemaOptions.begin(), kSchemaOptions.end());
  own.insert(own.end(), kExportOptions.begin(), kExportOptions.end());
  const jet::command_line::Arguments args =
      jet::command_line::read(kTool, std::vector<std::string>(argv, argv + argc), own, g_out, g_err);
  if (args.answered) return args.status;
  const bool crlf = jet::command_line::crlf_line_ends(args);
  const std::vector<std::string>& words = args.words;
  if (words.empty()) return usage_error("no command given");
  const std::string& command = words[0];
  size_t most = 0, least = 0;
  const std::vector<std::string>* takes_options = nullptr;
  const bool all = args.given("--all");
  if (command == "tables") {
    least = most = 2;
    takes_options = &kTablesOptions;
  } else if (command == "schema") {
    least = 2;
    most = 3;
    takes_options = &kSchemaOptions;
  } else if (command == "export") {
    least = most = all ? 2 : 3;
    takes_options = &kExportOptions;
  } else {
    return usage_error("unknown command \"" + command + "\"");
  }
  for (const std::string& given : args.options) {
    if (takes(jet::command_line::kLineEndOptions, given) || takes(*takes_options, given)) continue;
    return usage_error("option \"" + option_name(given) + "\" does not go with " + command);
  }
  if (words.size() < least) return usage_error(words.size() < 2 ? "missing FILE" : "missing TABLE");
  if (words.size() > most) return usage_error("unexpected argument \"" + words[most] + "\"");

  Dialect ddl = Dialect::Sqlite;
  const bool with_ddl = args.has_value("--ddl=");
  if (with_ddl && !jet::dump::parse_dialect(args.value("--ddl="), ddl)) {
    return usage_error("unknown dialect \"" + args.value("--ddl=") + "\"");
  }
  ExportOptions options;
  if (command == "export") {
    std::string error;
    if (!read_export_options(args, options, error)) return usage_error(error);
    if (all && !args.has_value("--dir=")) return usage_error("missing --dir");
    if (!all && args.has_value("--dir=")) return usage_error("option \"--dir\" goes with --all");
    if (all && args.value("--dir=").empty()) return usage_error("--dir takes a folder");
  }

  const std::string& path = words[1];
  if (is_folder(path)) {
    std::fprintf(g_err, "jetdump: %s: is a folder, not a database file\n", path.c_str());
    return 1;
  }
  try {
    jet::Database db = jet::Database::open(path);
    Output out;
    out.crlf = crlf;
    if (command == "tables") {
      list_tables(db, args.given("--system"), out);
    } else if (command == "schema") {
      if (words.size() == 3) {
        jet::Table t = named_table(db, words[2]);
        if (with_ddl) table_ddl(db, t.def(), ddl, out);
        else describe_table(db, t.def(), out);
      } else {
        bool first = true;
        for (const jet::TableDef& def : db.table_defs()) {
          if (with_ddl && system_table(def)) continue;
          if (!first) out.end_line();
          first = false;
          if (with_ddl) table_ddl(db, def, ddl, out);
          else describe_table(db, def, out);
        }
      }
    } else if (all) {
      export_all(db, args.value("--dir="), options, crlf, out);
    } else {
      jet::dump::export_table(named_table(db, words[2]), options, out);
    }
    if (!out.commit(g_out)) {
      std::fprintf(g_err, "jetdump: cannot write the output\n");
      return 1;
    }
    return 0;
  } catch (const jet::Error& e) {
    std::fprintf(g_err, "jetdump: %s: %s\n", path.c_str(), e.what());
  } catch (const std::bad_alloc&) {
    std::fprintf(g_err, "jetdump: %s: out of memory\n", path.c_str());
  } catch (const std::exception& e) {
    std::fprintf(g_err, "jetdump: %s: %s\n", path.c_str(), e.what());
  }
  return 1;
}

}  // namespace

namespace jet {

int jetdump(int argc, char** argv, std::FILE* out, std::FILE* err) {
  g_out = out;
  g_err = err;
  return run(argc, argv);
}

}  // namespace jet
