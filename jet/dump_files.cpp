// File names for `jetdump export --all` (dump_files.h).
#include "jet/dump_files.h"

#include <cstdint>
#include <cstring>
#include <set>

#include "jet/jet.h"

namespace jet::dump {

namespace {

// Longest escaped name kept before the extension and a "~N" suffix, in bytes:
// well inside the 255 UTF-16 units of a Windows name component.
constexpr size_t max_stem = 120;

bool forbidden(uint8_t c) { return c < 0x20 || c == 0x7F || std::strchr("<>:\"/\\|?*%", c) != nullptr; }

void escape_byte(std::string& out, uint8_t c) {
  static const char hex[] = "0123456789ABCDEF";
  out += '%';
  out += hex[c >> 4];
  out += hex[c & 15];
}

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Whether the name, up to its first dot and without trailing spaces, is a
// device name.
bool device_name(const std::string& s) {
  std::string base = s.substr(0, s.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = upper(c);
  static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* d : devices)
    if (base == d) return true;
  if (base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
      base[3] <= '9')
    return true;
  // COM and LPT followed by a superscript digit, which Windows also takes for a device
  if (base.size() == 5 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
      uint8_t(base[3]) == 0xC2 && (uint8_t(base[4]) == 0xB9 || uint8_t(base[4]) == 0xB2 || uint8_t(base[4]) == 0xB3))
    return true;
  return false;
}

// Cuts s to at most n bytes at the start of a UTF-8 sequence or an escape.
std::string cut(const std::string& s, size_t n) {
  if (s.size() <= n) return s;
  size_t k = n;
  while (k > 0 && (uint8_t(s[k]) & 0xC0) == 0x80) --k;
  if (k >= 1 && s[k - 1] == '%') k -= 1;
  else if (k >= 2 && s[k - 2] == '%') k -= 2;
  return s.substr(0, k);
}

// A name as a folder that ignores case compares it (the engine's own folding
// of names: ASCII, Latin-1 and the Latin letters beyond).
std::string folded(const std::string& s) { return to_utf8(fold_name(from_utf8(s))); }

}  // namespace

std::string escaped_file_name(const std::string& name) {
  std::string out;
  for (char ch : name) {
    const uint8_t c = uint8_t(ch);
    if (forbidden(c)) escape_byte(out, c);
    else out += ch;
  }
  // trailing dots and spaces, which Windows strips from a name
  size_t end = out.size();
  while (end > 0 && (out[end - 1] == '.' || out[end - 1] == ' ')) --end;
  if (end < out.size()) {
    std::string tail = out.substr(end);
    out.resize(end);
    for (char c : tail) escape_byte(out, uint8_t(c));
  }
  if (out.empty()) return "%";  // an empty name (not a name an escape can give)
  if (device_name(out)) {
    const uint8_t first = uint8_t(out[0]);
    out.erase(0, 1);
    std::string e;
    escape_byte(e, first);
    out.insert(0, e);
  }
  return out;
}

std::vector<std::string> table_file_names(const std::vector<std::string>& names, const std::string& extension) {
  std::vector<std::string> stems;
  for (const std::string& n : names) stems.push_back(escaped_file_name(n));
  // every name without regard to case, as a Windows folder compares them
  std::set<std::string> taken;
  std::vector<std::string> out;
  for (size_t i = 0; i < stems.size(); ++i) {
    const bool too_long = stems[i].size() > max_stem;
    std::string stem = cut(stems[i], max_stem);
    std::string candidate = stem + extension;
    for (unsigned k = 2; too_long || taken.count(folded(candidate)) > 0; ++k) {
      candidate = stem + "~" + std::to_string(k) + extension;
      if (!taken.count(folded(candidate))) break;
    }
    taken.insert(folded(candidate));
    out.push_back(candidate);
  }
  return out;
}

}  // namespace jet::dump
