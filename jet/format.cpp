// Plain invariant text forms of values.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "jet/jet.h"

namespace jet {

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
}

std::string real_text(double v) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec != std::errc()) r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string single_text(float v) {
  char buf[100];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec != std::errc()) r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// digits of an unsigned magnitude with a decimal point `scale` places from the right
std::string place_point(std::string digits, unsigned scale, bool negative) {
  if (scale > 0) {
    if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    digits.insert(digits.size() - scale, 1, '.');
  }
  if (negative) digits.insert(0, 1, '-');
  return digits;
}

const char hex_digits[] = "0123456789ABCDEF";

}  // namespace

std::string format_datetime(double days) {
  if (!std::isfinite(days) || std::fabs(days) > 3.0e6) return real_text(days);
  double whole = std::trunc(days);
  int64_t seconds = std::llround(std::fabs(days - whole) * 86400.0);
  int64_t day = int64_t(whole);
  if (seconds >= 86400) {
    seconds -= 86400;
    ++day;
  }
  int64_t y;
  unsigned m, d;
  civil_from_days(day - 25569, y, m, d);  // 1899-12-30 is day -25569 of 1970
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02d:%02d:%02d", static_cast<long long>(y), m, d,
                int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
  return buf;
}

std::string format_currency(int64_t scaled) {
  const bool negative = scaled < 0;
  uint64_t mag = negative ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
  return place_point(std::to_string(mag), 4, negative);
}

std::string format_decimal(const Decimal& dec) {
  uint32_t w[4] = {dec.magnitude[0], dec.magnitude[1], dec.magnitude[2], dec.magnitude[3]};
  std::string digits;
  for (;;) {
    bool zero = true;
    uint64_t rem = 0;
    for (int i = 3; i >= 0; --i) {
      const uint64_t cur = (rem << 32) | w[i];
      w[i] = uint32_t(cur / 10);
      rem = cur % 10;
      if (w[i]) zero = false;
    }
    digits.insert(digits.begin(), char('0' + rem));
    if (zero) break;
  }
  bool all_zero = digits.find_first_not_of('0') == std::string::npos;
  return place_point(digits, dec.scale, dec.negative && !all_zero);
}

std::string format_guid(const std::vector<uint8_t>& b) {
  if (b.size() != 16) return std::string();
  static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::string out = "{";
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex_digits[b[order[i]] >> 4];
    out += hex_digits[b[order[i]] & 15];
  }
  return out + "}";
}

std::string format_value(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null: return std::string();
    case Value::Kind::Boolean: return v.integer ? "1" : "0";
    case Value::Kind::Integer: return std::to_string(v.integer);
    case Value::Kind::Currency: return format_currency(v.integer);
    case Value::Kind::Single: return single_text(float(v.real));
    case Value::Kind::Double: return real_text(v.real);
    case Value::Kind::DateTime: return format_datetime(v.real);
    case Value::Kind::Text: return to_utf8(v.text);
    case Value::Kind::Guid: return format_guid(v.bytes);
    case Value::Kind::Decimal: return format_decimal(v.decimal);
    case Value::Kind::Binary: {
      std::string out(v.bytes.size() * 2, '0');
      for (size_t i = 0; i < v.bytes.size(); ++i) {
        out[2 * i] = hex_digits[v.bytes[i] >> 4];
        out[2 * i + 1] = hex_digits[v.bytes[i] & 15];
      }
      return out;
    }
  }
  return std::string();
}

}  // namespace jet
