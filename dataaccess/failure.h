// A failure of a data-access call, as the calling code traps it: a number,
// where it came from and what happened. The objects throw it; the reports
// keep its three parts as their last error texts. Its category tells a file
// that the engine recognised as an Access database but found damaged
// (truncated, inconsistent) from every other failure (missing, locked,
// protected, no database at all), which the numbers alone do not.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace dataaccess {

class Failure : public std::runtime_error {
 public:
  enum class Category { General, Damaged };
  Failure(int32_t number, std::wstring source, std::wstring description, Category category = Category::General)
      : std::runtime_error("data access failure"),
        Number(number), Source(std::move(source)), Description(std::move(description)), category(category) {}
  int32_t Number;
  std::wstring Source;
  std::wstring Description;
  Category category;
  bool damaged() const { return category == Category::Damaged; }
};

}  // namespace dataaccess
