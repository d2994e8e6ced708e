// Variant values and their text forms.
#include "dataaccess/variant.h"

#include <cmath>
#include <cstdio>

#include "jet/jet.h"
#include "jet/utf8.h"

#ifdef _WIN32
#include <windows.h>
#include <oleauto.h>
#endif

namespace dataaccess {

#ifdef _WIN32
// A wchar_t is one UTF-16 unit here: both ways are plain copies.
std::wstring wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }
std::u16string utf16(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }
#else
// A wchar_t holds a whole code point here: pairs are joined going in and
// split going out; what no code point can be goes out as U+FFFD.
std::wstring wide(const std::u16string& s) {
  std::wstring out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) out += wchar_t(jet::utf16::take(s, i));
  return out;
}

std::u16string utf16(const std::wstring& s) {
  std::u16string out;
  out.reserve(s.size());
  for (wchar_t w : s) jet::utf16::append(out, uint32_t(w) > 0x10FFFF ? 0xFFFD : uint32_t(w));
  return out;
}
#endif

std::string utf8(const std::wstring& s) { return jet::to_utf8(utf16(s)); }

Variant Variant::null() { Variant v; v.kind_ = Kind::Null; return v; }
Variant Variant::integer(int64_t x) { Variant v; v.kind_ = Kind::Integer; v.integer_ = x; return v; }
Variant Variant::real(double x) { Variant v; v.kind_ = Kind::Double; v.real_ = x; return v; }
Variant Variant::currency(int64_t s) { Variant v; v.kind_ = Kind::Currency; v.integer_ = s; return v; }
Variant Variant::date(double d) { Variant v; v.kind_ = Kind::Date; v.real_ = d; return v; }
Variant Variant::text(std::wstring t) { Variant v; v.kind_ = Kind::Text; v.text_ = std::move(t); return v; }
Variant Variant::boolean(bool b) { Variant v; v.kind_ = Kind::Bool; v.integer_ = b ? 1 : 0; return v; }
Variant Variant::binary(std::vector<uint8_t> b) { Variant v; v.kind_ = Kind::Binary; v.bytes_ = std::move(b); return v; }

bool Variant::operator==(const Variant& o) const {
  return kind_ == o.kind_ && integer_ == o.integer_ &&
         (real_ == o.real_ || (std::isnan(real_) && std::isnan(o.real_))) && text_ == o.text_ &&
         bytes_ == o.bytes_;
}

std::wstring decimal(int64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
  return std::wstring(buf, buf + std::char_traits<char>::length(buf));
}

namespace {

std::wstring from_ascii(const std::string& s) { return std::wstring(s.begin(), s.end()); }

#ifdef _WIN32
// A value as text in the user's regional settings, by one of oleaut32's
// VarBstrFrom functions; empty when it cannot give one.
template <class T>
std::wstring regional_text(HRESULT(WINAPI* convert)(T, LCID, ULONG, BSTR*), T value) {
  BSTR b = nullptr;
  const HRESULT hr = convert(value, LOCALE_USER_DEFAULT, 0, &b);
  std::wstring out;
  if (SUCCEEDED(hr) && b) out.assign(b, SysStringLen(b));
  SysFreeString(b);
  return out;
}
#endif

}  // namespace

std::wstring Variant::to_text() const {
#ifdef _WIN32
  // Numbers, amounts and dates as the user writes them, where oleaut32 can;
  // otherwise the portable forms below.
  std::wstring regional;
  if (kind_ == Kind::Double) {
    regional = regional_text(VarBstrFromR8, real_);
  } else if (kind_ == Kind::Currency) {
    CY cy;
    cy.int64 = integer_;
    regional = regional_text(VarBstrFromCy, cy);
  } else if (kind_ == Kind::Date) {
    regional = regional_text(VarBstrFromDate, real_);
  }
  if (!regional.empty()) return regional;
#endif
  switch (kind_) {
    case Kind::Empty:
    case Kind::Null:
      return L"";
    case Kind::Integer:
      return decimal(integer_);
    case Kind::Bool:
      return integer_ ? L"True" : L"False";
    case Kind::Text:
      return text_;
    case Kind::Binary: {
      static const char digits[] = "0123456789ABCDEF";
      std::wstring out;
      for (uint8_t b : bytes_) {
        out += wchar_t(digits[b >> 4]);
        out += wchar_t(digits[b & 15]);
      }
      return out;
    }
    case Kind::Double: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.15g", real_);
      return from_ascii(buf);
    }
    case Kind::Currency: {
      std::string s = jet::format_currency(integer_);
      // trailing zeros of the fraction are not shown, as for other numbers
      if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
      }
      return from_ascii(s);
    }
    case Kind::Date:
      return from_ascii(jet::format_datetime(real_));
  }
  return L"";
}

}  // namespace dataaccess
