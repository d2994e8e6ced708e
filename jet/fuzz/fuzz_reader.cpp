// libFuzzer target: any bytes as a database file. The reader must answer
// with rows or a jet::Error, never a crash, a hang or a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "jet/jet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    jet::Database db = jet::Database::from_bytes(std::vector<uint8_t>(data, data + size));
    for (const jet::TableDef& def : db.table_defs()) {
      try {
        if (def.linked()) continue;
        jet::Table table = db.table(def);
        jet::RowCursor rows = table.rows();
        for (int pass = 0; pass < 2; ++pass) {
          while (rows.next())
            for (const jet::Value& v : rows.values()) (void)jet::format_value(v);
          rows.restart();
        }
      } catch (const jet::Error&) {
        // one damaged table does not hide the others
      }
    }
  } catch (const jet::Error&) {
  }
  return 0;
}
