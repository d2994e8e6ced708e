// jetdump: lists, describes and exports the tables of an Access database.
//
//   jetdump tables FILE            NAME<TAB>ATTRIBUTES per table definition
//   jetdump schema FILE [TABLE]    each table's columns with type, size, flags
//   jetdump export FILE TABLE      the rows as CSV (RFC 4180, LF line ends)
//
// Output is collected first (in memory, spilling to a temporary file when it
// grows large) and written only when the whole command has succeeded, so a
// failure leaves standard output empty: one line on standard error, exit 1.
#include <cstdio>
#include <cstring>
#include <string>

#include "jet.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

class Output {
 public:
  ~Output() {
    if (spill_) std::fclose(spill_);
  }
  void add(const std::string& s) { add(s.data(), s.size()); }
  void add(const char* s) { add(s, std::strlen(s)); }
  void add(char c) { add(&c, 1); }
  void add(const char* s, size_t n) {
    buffer_.append(s, n);
    if (buffer_.size() >= spill_threshold) move_to_spill();
  }
  // Writes everything to standard output; false when that fails.
  bool commit() {
    if (spill_) {
      move_to_spill();
      std::rewind(spill_);
      char chunk[1 << 16];
      size_t n;
      while ((n = std::fread(chunk, 1, sizeof chunk, spill_)) > 0)
        if (std::fwrite(chunk, 1, n, stdout) != n) return false;
    } else if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), stdout) != buffer_.size()) {
      return false;
    }
    return std::fflush(stdout) == 0;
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

void list_tables(const jet::Database& db, Output& out) {
  for (const jet::TableDef& t : db.table_defs()) {
    out.add(jet::to_utf8(t.name));
    out.add('\t');
    out.add(std::to_string(t.attributes));
    out.add('\n');
  }
}

std::string column_flags(const jet::Column& c) {
  std::string f = c.fixed() ? "fixed" : "variable";
  if (c.autonumber()) f += ",autonumber";
  f += c.nullable() ? ",nullable" : ",required";
  return f;
}

void describe_table(const jet::Database& db, const jet::TableDef& def, Output& out) {
  out.add(jet::to_utf8(def.name));
  out.add('\n');
  if (def.linked()) {
    out.add("\t(linked from another database)\n");
    return;
  }
  jet::Table table = db.table(def);
  for (const jet::Column& c : table.columns()) {
    std::string type = jet::type_name(c.type);
    std::string size = std::to_string(c.size);
    if (c.type == jet::ColumnType::Text) size = std::to_string(c.text_length(db.info().format));
    if (c.type == jet::ColumnType::Numeric)
      type += "(" + std::to_string(c.precision) + "," + std::to_string(c.scale) + ")";
    out.add("\t" + jet::to_utf8(c.name) + "\t" + type + "\t" + size + "\t" + column_flags(c) + "\n");
  }
}

void export_table(const jet::Database& db, const std::string& name, Output& out) {
  jet::Table table = db.table(jet::from_utf8(name));
  const auto& columns = table.columns();
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i) out.add(',');
    csv_field(out, jet::to_utf8(columns[i].name));
  }
  out.add('\n');
  jet::RowCursor rows = table.rows();
  while (rows.next()) {
    const auto& values = rows.values();
    for (size_t i = 0; i < values.size(); ++i) {
      if (i) out.add(',');
      csv_field(out, jet::format_value(values[i]));
    }
    out.add('\n');
  }
}

int usage() {
  std::fputs("usage: jetdump tables FILE | schema FILE [TABLE] | export FILE TABLE\n", stderr);
  return 2;
}

int run(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1], path = argv[2];
  const bool ok_args = (command == "tables" && argc == 3) || (command == "schema" && (argc == 3 || argc == 4)) ||
                       (command == "export" && argc == 4);
  if (!ok_args) return usage();
  try {
    jet::Database db = jet::Database::open(path);
    Output out;
    if (command == "tables") {
      list_tables(db, out);
    } else if (command == "schema") {
      if (argc == 4) {
        jet::Table t = db.table(jet::from_utf8(argv[3]));
        describe_table(db, t.def(), out);
      } else {
        bool first = true;
        for (const jet::TableDef& def : db.table_defs()) {
          if (!first) out.add('\n');
          first = false;
          describe_table(db, def, out);
        }
      }
    } else {
      export_table(db, argv[3], out);
    }
    if (!out.commit()) {
      std::fprintf(stderr, "jetdump: cannot write the output\n");
      return 1;
    }
    return 0;
  } catch (const jet::Error& e) {
    std::fprintf(stderr, "jetdump: %s: %s\n", path.c_str(), e.what());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "jetdump: %s: out of memory\n", path.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "jetdump: %s: %s\n", path.c_str(), e.what());
  }
  return 1;
}

}  // namespace

#ifdef _WIN32
// Wide arguments, so that file and table names outside the ANSI code page
// arrive intact; they are passed on as UTF-8.
extern "C" int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  std::vector<std::string> args;
  std::vector<char*> ptrs;
  for (int i = 0; i < argc; ++i) {
    std::u16string w;
    for (const wchar_t* p = argv[i]; *p; ++p) w += char16_t(*p);
    args.push_back(jet::to_utf8(w));
  }
  for (auto& a : args) ptrs.push_back(a.data());
  return run(argc, ptrs.data());
}
#else
int main(int argc, char** argv) { return run(argc, argv); }
#endif
