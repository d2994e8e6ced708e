// The writer's values: text and names checked and encoded, fixed-length
// values as a row stores them, dates, and the checks a row's values pass
// when it is added.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "jet/writer_parts.h"

namespace jet::write {
namespace parts {

std::u16string to_utf16(const std::string& s, const std::string& what) {
  std::u16string out;
  if (!utf8::decode(s, out, true)) throw WriteError(what + ": text is not valid UTF-8");
  return out;
}

Bytes ucs2(const std::u16string& u) {
  Bytes b;
  b.reserve(u.size() * 2);
  for (char16_t c : u) add16(b, uint16_t(c));
  return b;
}

// Text as a row stores it: the compressed form (marker FF FE, then one byte
// per character) when the column allows it and every character fits in one
// byte without being zero, which would switch modes; otherwise UCS-2.
Bytes text_bytes(const std::u16string& u, bool compress) {
  if (compress && !u.empty() &&
      std::all_of(u.begin(), u.end(), [](char16_t c) { return c >= 1 && c <= 0xFF; })) {
    Bytes b{0xFF, 0xFE};
    for (char16_t c : u) b.push_back(uint8_t(c));
    return b;
  }
  return ucs2(u);
}

// Object and column names: 1 to 64 characters, no control characters, none
// of the characters the engine reserves, no leading blank.
std::u16string checked_name(const std::string& name, const std::string& what) {
  std::u16string u = to_utf16(name, what);
  if (u.empty()) throw WriteError(what + ": name is empty");
  if (u.size() > 64) throw WriteError(what + ": name is longer than 64 characters");
  if (u[0] == u' ') throw WriteError(what + ": name starts with a blank");
  for (char16_t c : u) {
    if (c < 0x20 || c == u'.' || c == u'!' || c == u'`' || c == u'[' || c == u']')
      throw WriteError(what + ": name holds a character names may not hold");
  }
  return u;
}

}  // namespace parts

using namespace parts;

namespace {

uint32_t float_bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Days since 1899-12-30 of a civil date.
int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468 + 25569;  // 25569: 1899-12-30 to 1970-01-01
}

}  // namespace

namespace parts {

// The bytes a long value holds: memo text as UCS-2, OLE data as it is.
Bytes long_value_data(const ColumnLayout& c, const Value& v) {
  if (c.type == code(ColumnType::Memo)) return ucs2(to_utf16(std::get<std::string>(v), "memo"));
  return std::get<Bytes>(v);
}

Bytes fixed_value(const ColumnLayout& c, const Value& v) {
  Bytes b(c.length, 0);
  switch (c.type) {
    case code(ColumnType::Byte): b[0] = uint8_t(std::get<int64_t>(v)); break;
    case code(ColumnType::Integer): set16(b, 0, uint16_t(int16_t(std::get<int64_t>(v)))); break;
    case code(ColumnType::Long): set32(b, 0, uint32_t(int32_t(std::get<int64_t>(v)))); break;
    case code(ColumnType::Currency): set64(b, 0, uint64_t(std::get<Currency>(v).scaled)); break;
    case code(ColumnType::Single): set32(b, 0, float_bits(float(std::get<double>(v)))); break;
    case code(ColumnType::Double): set64(b, 0, double_bits(std::get<double>(v))); break;
    case code(ColumnType::DateTime): set64(b, 0, double_bits(std::get<DateTime>(v).days)); break;
    case code(ColumnType::Guid): std::memcpy(b.data(), std::get<Bytes>(v).data(), 16); break;
    default: break;
  }
  return b;
}

}  // namespace parts

DateTime DateTime::from_civil(int year, int month, int day, int hour, int minute, int second) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59 || year < 100 || year > 9999)
    throw WriteError("date and time out of range");
  int64_t d = days_from_civil(year, unsigned(month), unsigned(day));
  double frac = (hour * 3600 + minute * 60 + second) / 86400.0;
  // Before the base date the whole days count down and the time of day
  // still counts up, so the fraction is subtracted.
  return DateTime{d < 0 ? double(d) - frac : double(d) + frac};
}

TableWriter::TableWriter(std::string name, std::vector<Column> columns, uint32_t catalog_flags)
    : name_(std::move(name)), columns_(std::move(columns)), catalog_flags_(catalog_flags) {}

namespace {

// One value against its column, turned into the kind the row stores. Each
// check names the value by `what`.
class ValueCheck {
 public:
  ValueCheck(const Column& c, Value& v, const std::string& what) : c_(c), v_(v), what_(what) {}

  [[noreturn]] void wrong() const { throw WriteError(what_ + ": value of the wrong kind for the column"); }
  [[noreturn]] void out_of_range() const { throw WriteError(what_ + ": value out of range"); }

  void integer(int64_t lo, int64_t hi) {
    if (auto* d = std::get_if<double>(&v_)) {
      if (!(std::floor(*d) == *d)) wrong();
      if (*d < double(lo) || *d > double(hi)) out_of_range();
      v_ = int64_t(*d);
    }
    auto* n = std::get_if<int64_t>(&v_);
    if (!n) wrong();
    if (*n < lo || *n > hi) out_of_range();
  }

  // An auto-number given by hand: positive, and the next one follows it.
  void auto_number(int32_t& next_auto) const {
    int64_t n = std::get<int64_t>(v_);
    if (n <= 0) throw WriteError(what_ + ": auto-numbers are positive");
    if (n >= next_auto) next_auto = int32_t(std::min<int64_t>(n + 1, INT32_MAX));
  }

  void currency() {
    const int64_t limit = std::numeric_limits<int64_t>::max() / 10000;
    if (auto* n = std::get_if<int64_t>(&v_)) {
      if (*n > limit || *n < -limit) out_of_range();
      v_ = Currency{*n * 10000};
    } else if (auto* d = std::get_if<double>(&v_)) {
      double s = std::round(*d * 10000.0);
      if (!(std::fabs(s) < 9.2e18)) out_of_range();
      v_ = Currency{int64_t(s)};
    } else if (!std::holds_alternative<Currency>(v_)) {
      wrong();
    }
  }

  void real() {
    if (auto* n = std::get_if<int64_t>(&v_)) v_ = double(*n);
    auto* d = std::get_if<double>(&v_);
    if (!d) wrong();
    if (std::isnan(*d)) throw WriteError(what_ + ": not a number");
    if (c_.type == ColumnType::Single && std::isfinite(*d) && std::fabs(*d) > FLT_MAX) out_of_range();
  }

  void date() {
    if (auto* d = std::get_if<double>(&v_)) v_ = DateTime{*d};
    auto* t = std::get_if<DateTime>(&v_);
    if (!t) wrong();
    // 100-01-01 00:00:00 to 9999-12-31 23:59:59, the range Access
    // accepts. Before the base date the time of day counts down from
    // the whole day, so the first day's times lie below -657434.
    if (!(t->days > -657435.0 && t->days < 2958466.0)) throw WriteError(what_ + ": date out of range");
  }

  void text() const {
    auto* s = std::get_if<std::string>(&v_);
    if (!s) wrong();
    unsigned limit = c_.size ? c_.size : 255;
    if (to_utf16(*s, what_).size() > limit)
      throw WriteError(what_ + ": text longer than " + std::to_string(limit) + " characters");
  }

  void memo() const {
    auto* s = std::get_if<std::string>(&v_);
    if (!s) wrong();
    if (to_utf16(*s, what_).size() * 2 > kMaxLongValue) throw WriteError(what_ + ": memo too long");
  }

  const Bytes& bytes() const {
    auto* b = std::get_if<Bytes>(&v_);
    if (!b) wrong();
    return *b;
  }

  void binary() const {
    unsigned limit = c_.size ? c_.size : 255;
    if (bytes().size() > limit)
      throw WriteError(what_ + ": binary value longer than " + std::to_string(limit) + " bytes");
  }

 private:
  const Column& c_;
  Value& v_;
  const std::string& what_;
};

// A value that is not null, by the type of its column.
void check_value(const Column& c, Value& v, const std::string& what, int32_t& next_auto) {
  ValueCheck check(c, v, what);
  switch (c.type) {
    case ColumnType::Byte: check.integer(0, 255); break;
    case ColumnType::Integer: check.integer(-32768, 32767); break;
    case ColumnType::Long:
      check.integer(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
      if (c.auto_number) check.auto_number(next_auto);
      break;
    case ColumnType::Currency: check.currency(); break;
    case ColumnType::Single:
    case ColumnType::Double: check.real(); break;
    case ColumnType::DateTime: check.date(); break;
    case ColumnType::Text: check.text(); break;
    case ColumnType::Memo: check.memo(); break;
    case ColumnType::Binary: check.binary(); break;
    case ColumnType::Ole:
      if (check.bytes().size() > kMaxLongValue) throw WriteError(what + ": value too long");
      break;
    case ColumnType::Guid:
      if (check.bytes().size() != 16) throw WriteError(what + ": a replication id is 16 bytes");
      break;
    default: check.wrong();
  }
}

}  // namespace

TableWriter& TableWriter::add_row(std::vector<Value> values) {
  const std::string where = "table \"" + name_ + "\", row " + std::to_string(rows_.size() + 1);
  if (values.size() != columns_.size())
    throw WriteError(where + ": " + std::to_string(values.size()) + " values for " +
                     std::to_string(columns_.size()) + " columns");
  int32_t next_auto = next_auto_;
  for (size_t i = 0; i < columns_.size(); ++i) {
    const Column& c = columns_[i];
    Value& v = values[i];
    const std::string what = where + ", column \"" + c.name + "\"";
    if (c.type == ColumnType::Boolean) {
      if (std::holds_alternative<Null>(v)) throw WriteError(what + ": a Yes/No column cannot be null");
      if (auto* n = std::get_if<int64_t>(&v)) v = *n != 0;
      if (!std::holds_alternative<bool>(v)) ValueCheck(c, v, what).wrong();
      continue;
    }
    if (std::holds_alternative<Null>(v)) {
      if (c.auto_number) {
        if (next_auto == std::numeric_limits<int32_t>::max())
          throw WriteError(what + ": auto-numbers exhausted");
        v = int64_t(next_auto++);
      }
      continue;
    }
    check_value(c, v, what, next_auto);
  }
  next_auto_ = next_auto;
  rows_.push_back(std::move(values));
  return *this;
}

}  // namespace jet::write
