// Plain invariant text forms of values, appended to a string in place so
// that an export formats a row without a string per value.
#include <charconv>
#include <cmath>
#include <cstdio>

#include "jet/jet.h"
#include "jet/utf8.h"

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

bool date_parts(double days, DateParts& out) {
  if (!std::isfinite(days) || std::fabs(days) > 3.0e6) return false;
  double whole = std::trunc(days);
  int64_t seconds = std::llround(std::fabs(days - whole) * 86400.0);
  int64_t day = int64_t(whole);
  if (seconds >= 86400) {
    seconds -= 86400;
    ++day;
  }
  civil_from_days(day - 25569, out.year, out.month, out.day);  // 1899-12-30 is day -25569 of 1970
  out.hour = unsigned(seconds / 3600);
  out.minute = unsigned(seconds / 60 % 60);
  out.second = unsigned(seconds % 60);
  // days since Sunday: 1970-01-01 (day 25569) was a Thursday
  out.weekday = unsigned(((day - 25569) % 7 + 7 + 4) % 7);
  return true;
}

void append_year(std::string& out, int64_t year) {
  // four digits, or a minus and three: as printf's %04lld writes it
  char buf[24];
  char* end = buf + sizeof buf;
  char* p = end;
  uint64_t mag = year < 0 ? uint64_t(0) - uint64_t(year) : uint64_t(year);
  do {
    *--p = char('0' + mag % 10);
    mag /= 10;
  } while (mag);
  const size_t width = year < 0 ? 3 : 4;
  while (size_t(end - p) < width) *--p = '0';
  if (year < 0) *--p = '-';
  out.append(p, size_t(end - p));
}

void append_datetime(std::string& out, double days) {
  DateParts d;
  if (!date_parts(days, d)) {
    out += real_text(days);
    return;
  }
  append_year(out, d.year);
  char b[15] = {'-', char('0' + d.month / 10), char('0' + d.month % 10), '-', char('0' + d.day / 10),
                char('0' + d.day % 10), ' ', char('0' + d.hour / 10), char('0' + d.hour % 10), ':',
                char('0' + d.minute / 10), char('0' + d.minute % 10), ':', char('0' + d.second / 10),
                char('0' + d.second % 10)};
  out.append(b, sizeof b);
}

std::string format_datetime(double days) {
  std::string out;
  append_datetime(out, days);
  return out;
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

void append_utf8(std::string& out, const std::u16string& text) { utf8::append(out, text, [](char) {}); }

void append_hex(std::string& out, const std::vector<uint8_t>& bytes) {
  const size_t at = out.size();
  out.resize(at + bytes.size() * 2);
  char* p = &out[at];
  for (uint8_t b : bytes) {
    *p++ = hex_digits[b >> 4];
    *p++ = hex_digits[b & 15];
  }
}

void append_value(std::string& out, const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null: return;
    case Value::Kind::Boolean: out += v.integer ? '1' : '0'; return;
    case Value::Kind::Integer: {
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, v.integer);
      out.append(buf, r.ptr);
      return;
    }
    case Value::Kind::Currency: {
      // the amount with four decimals, as format_currency writes it
      char buf[32];
      char* end = buf + sizeof buf;
      char* p = end;
      uint64_t mag = v.integer < 0 ? uint64_t(0) - uint64_t(v.integer) : uint64_t(v.integer);
      for (int i = 0; i < 4; ++i) {
        *--p = char('0' + mag % 10);
        mag /= 10;
      }
      *--p = '.';
      do {
        *--p = char('0' + mag % 10);
        mag /= 10;
      } while (mag);
      if (v.integer < 0) *--p = '-';
      out.append(p, size_t(end - p));
      return;
    }
    case Value::Kind::Single: {
      char buf[100];
      auto r = std::to_chars(buf, buf + sizeof buf, float(v.real), std::chars_format::fixed);
      if (r.ec != std::errc()) {
        out += single_text(float(v.real));
        return;
      }
      out.append(buf, r.ptr);
      return;
    }
    case Value::Kind::Double: {
      char buf[400];
      auto r = std::to_chars(buf, buf + sizeof buf, v.real, std::chars_format::fixed);
      if (r.ec != std::errc()) {
        out += real_text(v.real);
        return;
      }
      out.append(buf, r.ptr);
      return;
    }
    case Value::Kind::DateTime: append_datetime(out, v.real); return;
    case Value::Kind::Text: append_utf8(out, v.text); return;
    case Value::Kind::Guid: out += format_guid(v.bytes); return;
    case Value::Kind::Decimal: out += format_decimal(v.decimal); return;
    case Value::Kind::Binary: append_hex(out, v.bytes); return;
  }
}

std::string format_value(const Value& v) {
  std::string out;
  append_value(out, v);
  return out;
}

}  // namespace jet
