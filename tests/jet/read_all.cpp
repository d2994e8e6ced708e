// read_all FILE...: opens each file and reads every table's every value and
// its text form, as jetdump would. Built with the sanitizers to check the
// reader on real files; exit 1 when a file gives an error.
#include <cstdio>

#include "jet/jet.h"

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    try {
      jet::Database db = jet::Database::open(argv[i]);
      size_t values = 0, bytes = 0;
      for (const jet::TableDef& def : db.table_defs()) {
        if (def.linked()) continue;
        jet::RowCursor rows = db.table(def).rows();
        while (rows.next())
          for (const jet::Value& v : rows.values()) {
            bytes += jet::format_value(v).size();
            ++values;
          }
      }
      std::printf("%s: %zu tables, %zu values, %zu bytes of text\n", argv[i], db.table_defs().size(), values, bytes);
    } catch (const jet::Error& e) {
      std::printf("%s: %s\n", argv[i], e.what());
      status = 1;
    }
  }
  return status;
}
