// decode_bench FILE [ROUNDS]: the engine's row decoding alone. Writes FILE
// when it does not exist (one table "Big" of 200,000 rows of the common
// column types), then reads every row of it ROUNDS times (5 by default) and
// prints each pass's time, the median and a digest of the values read, which
// is the same before and after a change to the decoding.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "jet/jet.h"
#include "jet/writer.h"

namespace {

constexpr int kRows = 200000;

void write_big(const std::string& path) {
  namespace w = jet::write;
  w::DatabaseWriter db;
  w::TableWriter& t = db.add_table(
      "Big", {{"ID", w::ColumnType::Long, 0, true},
              {"Name", w::ColumnType::Text, 40},
              {"City", w::ColumnType::Text, 30},
              {"Amount", w::ColumnType::Currency},
              {"Price", w::ColumnType::Double},
              {"Placed", w::ColumnType::DateTime},
              {"Quantity", w::ColumnType::Integer},
              {"Shipped", w::ColumnType::Boolean},
              {"Note", w::ColumnType::Memo}});
  const char* cities[] = {"Berlin", "London", "Madrid", "Zürich", "Lyon", "Graz"};
  for (int i = 0; i < kRows; ++i) {
    w::Value note = i % 3 == 0 ? w::Value{w::Null{}} : w::Value{std::string("note number ") + std::to_string(i)};
    t.add_row({w::Null{}, std::string("Customer ") + std::to_string(i * 7919 % 100000), std::string(cities[i % 6]),
               w::Currency{int64_t(i) * 12345}, double(i) / 7.0, w::DateTime{36526.0 + i / 96.0}, int64_t(i % 1000),
               i % 2 == 0, note});
  }
  db.write_file(path);
}

// A digest of what a pass reads: every value's kind and contents.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  void add(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void add(const jet::Value& v) {
    add(&v.kind, sizeof v.kind);
    add(&v.integer, sizeof v.integer);
    add(&v.real, sizeof v.real);
    add(v.text.data(), v.text.size() * 2);
    add(v.bytes.data(), v.bytes.size());
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: decode_bench FILE [ROUNDS]\n");
    return 2;
  }
  const std::string path = argv[1];
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  try {
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
      std::fclose(f);
    } else {
      write_big(path);
    }
    jet::Database db = jet::Database::open(path);
    // One pass; the digest only when asked, so that the timed passes
    // measure the decoding.
    auto pass = [&](Digest* d) {
      size_t rows = 0;
      for (const jet::TableDef& def : db.table_defs()) {
        if (def.linked() || def.attributes & jet::attributes::system_object) continue;
        jet::RowCursor c = db.table(def).rows();
        while (c.next()) {
          ++rows;
          if (d)
            for (const jet::Value& v : c.values()) d->add(v);
        }
      }
      return rows;
    };
    std::vector<double> times;
    size_t rows = 0;
    for (int r = 0; r < rounds; ++r) {
      const auto t0 = std::chrono::steady_clock::now();
      rows = pass(nullptr);
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      times.push_back(ms);
      std::printf("pass %d: %8.1f ms\n", r + 1, ms);
    }
    Digest d;
    pass(&d);
    std::sort(times.begin(), times.end());
    std::printf("%zu rows a pass, median %.1f ms, digest %016llx\n", rows, times[times.size() / 2],
                static_cast<unsigned long long>(d.h));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "decode_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
