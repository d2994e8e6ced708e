// jetdump's commands: lists, describes and exports the tables of an Access
// database. The tool (jetdump.cpp) is their command line; tests run them in
// process.
//
//   jetdump tables FILE            NAME<TAB>ATTRIBUTES per table definition
//   jetdump schema FILE [TABLE]    each table's columns with type, size, flags
//   jetdump export FILE TABLE      the rows as CSV: RFC 4180 quoting
//
// Lines end as the platform's do (CR LF on Windows, LF elsewhere), or as
// --crlf or --lf chooses.
//
// Output is collected first (in memory, spilling to a temporary file when it
// grows large) and written only when the whole command has succeeded, so a
// failure leaves standard output empty: one line on standard error, exit 1.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "dorvane/version.h"
#include "jet/command_line.h"
#include "jet/dump.h"
#include "jet/jet.h"

namespace {

// Where the commands write: standard output and error in the tool.
std::FILE* g_out = stdout;
std::FILE* g_err = stderr;

class Output {
 public:
  ~Output() {
    if (spill_) std::fclose(spill_);
  }
  void add(const std::string& s) { add(s.data(), s.size()); }
  void add(const char* s) { add(s, std::strlen(s)); }
  void add(char c) { add(&c, 1); }
  // Ends a line: CR LF or LF, as the command line chose.
  void end_line() { add(crlf ? "\r\n" : "\n"); }
  void add(const char* s, size_t n) {
    buffer_.append(s, n);
    if (buffer_.size() >= spill_threshold) move_to_spill();
  }
  // Writes everything to standard output; false when that fails.
  bool crlf = false;

  bool commit() {
    if (spill_) {
      move_to_spill();
      std::rewind(spill_);
      char chunk[1 << 16];
      size_t n;
      while ((n = std::fread(chunk, 1, sizeof chunk, spill_)) > 0)
        if (std::fwrite(chunk, 1, n, g_out) != n) return false;
    } else if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), g_out) != buffer_.size()) {
      return false;
    }
    return std::fflush(g_out) == 0;
  }

 private:
  static constexpr size_t spill_threshold = size_t(32) << 20;
  void move_to_spill() {
    if (!spill_) spill_ = std::tmpfile();
    if (!spill_) return;  // no temporary file: keep it in memory
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), spill_) != buffer_.size()) {
      throw jet::Error(jet::Error::Kind::Io, "cannot write the temporary output file");
    }
    buffer_.clear();
  }
  std::string buffer_;
  std::FILE* spill_ = nullptr;
};

void csv_field(Output& out, const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) {
    out.add(s);
    return;
  }
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  q += '"';
  out.add(q);
}

// A name as one piece of a line (escaped_name), in UTF-8. The escapes are
// ASCII, so they never join a surrogate to its neighbour.
std::string name_text(const std::u16string& name) { return jet::to_utf8(jet::escaped_name(name)); }

void list_tables(const jet::Database& db, Output& out) {
  for (const jet::TableDef& t : db.table_defs()) {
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

void export_table(const jet::Database& db, const std::string& name, Output& out) {
  jet::Table table = named_table(db, name);
  const auto& columns = table.columns();
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) out.add(',');
    csv_field(out, name_text(columns[i].name));
  }
  out.end_line();
  jet::RowCursor rows = table.rows();
  while (rows.next()) {
    const auto& values = rows.values();
    for (size_t i = 0; i < values.size(); ++i) {
      if (i) out.add(',');
      csv_field(out, jet::format_value(values[i]));
    }
    out.end_line();
  }
}

const jet::command_line::Tool kTool = {
    "jetdump", "jetdump " DORVANE_VERSION,
    "usage: jetdump [--crlf|--lf] tables FILE | schema FILE [TABLE] | export FILE TABLE\n"
    "       jetdump --help | --version\n",
    "Lists, describes and exports the tables of an Access database (.mdb).\n"
    "\n"
    "  tables FILE          one line per table definition: NAME, a tab, ATTRIBUTES\n"
    "  schema FILE [TABLE]  the columns of every table, or of TABLE\n"
    "  export FILE TABLE    the rows of TABLE as CSV, a header line first\n"
    "\n"
    "  --crlf, --lf         end lines with CR LF or with LF (the last one given\n"
    "                       counts); without either, CR LF on Windows, LF elsewhere\n"
    "  -h, --help           show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "In names, control characters are written \\xHH and a backslash is doubled.\n"
    "CSV fields are quoted as RFC 4180 says. On failure nothing is written to\n"
    "standard output, one line goes to standard error and the exit status is 1;\n"
    "wrong arguments give the usage and exit status 2.\n"};

int usage_error(const std::string& what) { return jet::command_line::usage_error(kTool, g_err, what); }

bool is_folder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::u8path(path), ec);
}

int run(int argc, char** argv) {
  const jet::command_line::Arguments args =
      jet::command_line::read(kTool, std::vector<std::string>(argv, argv + argc), jet::command_line::kLineEndOptions, g_out, g_err);
  if (args.answered) return args.status;
  const bool crlf = jet::command_line::crlf_line_ends(args);
  const std::vector<std::string>& words = args.words;
  if (words.empty()) return usage_error("no command given");
  const std::string& command = words[0];
  size_t most = 0, least = 0;
  if (command == "tables") {
    least = most = 2;
  } else if (command == "schema") {
    least = 2;
    most = 3;
  } else if (command == "export") {
    least = most = 3;
  } else {
    return usage_error("unknown command \"" + command + "\"");
  }
  if (words.size() < least) return usage_error(words.size() < 2 ? "missing FILE" : "missing TABLE");
  if (words.size() > most) return usage_error("unexpected argument \"" + words[most] + "\"");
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
      list_tables(db, out);
    } else if (command == "schema") {
      if (words.size() == 3) {
        jet::Table t = named_table(db, words[2]);
        describe_table(db, t.def(), out);
      } else {
        bool first = true;
        for (const jet::TableDef& def : db.table_defs()) {
          if (!first) out.end_line();
          first = false;
          describe_table(db, def, out);
        }
      }
    } else {
      export_table(db, words[2], out);
    }
    if (!out.commit()) {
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
