// The values our data-access objects hand out: a small variant of the kinds
// a recordset field, a parameter or a property can hold, and its text form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dataaccess {

// Text inside the data-access layer is UTF-16 on Windows (wchar_t) and
// UTF-32 elsewhere; these convert from and to the engine's UTF-16 and UTF-8.
std::wstring wide(const std::u16string& utf16);
std::u16string utf16(const std::wstring& text);
std::string utf8(const std::wstring& text);

class Variant {
 public:
  enum class Kind { Empty, Null, Integer, Double, Currency, Date, Text, Bool, Binary };

  Variant() = default;
  static Variant null();
  static Variant integer(int64_t v);
  static Variant real(double v);
  static Variant currency(int64_t scaled);  // the amount times 10,000
  static Variant date(double days);         // days since 1899-12-30
  static Variant text(std::wstring v);
  static Variant boolean(bool v);
  static Variant binary(std::vector<uint8_t> v);

  Kind kind() const { return kind_; }
  bool is_empty() const { return kind_ == Kind::Empty; }
  bool is_null() const { return kind_ == Kind::Null; }
  int64_t as_integer() const { return integer_; }  // Integer, Currency (scaled), Bool (0 or 1)
  double as_double() const { return real_; }       // Double, Date
  const std::wstring& as_text() const { return text_; }
  const std::vector<uint8_t>& as_binary() const { return bytes_; }

  // The value as text: empty for Empty and Null; numbers, amounts and dates
  // in the user's regional settings on Windows (invariant forms elsewhere);
  // "True" or "False"; binary values as hexadecimal digits.
  std::wstring to_text() const;

  bool operator==(const Variant& o) const;
  bool operator!=(const Variant& o) const { return !(*this == o); }

 private:
  Kind kind_ = Kind::Empty;
  int64_t integer_ = 0;
  double real_ = 0;
  std::wstring text_;
  std::vector<uint8_t> bytes_;
};

// Whole numbers as plain decimal text with a minus sign before negative ones.
std::wstring decimal(int64_t v);

}  // namespace dataaccess
