// The error of a data-access call, as the calling code traps it: its number,
// its source (where it came from) and its description (what happened); the
// source sets it apart from the toolkit's run-time error. The objects throw
// it; the reports keep its three parts as their last error texts. Its
// category tells a file that the engine recognised as an Access database but
// found damaged (truncated, inconsistent) from every other failure (missing,
// locked, protected, no database at all), which the numbers alone do not.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace dataaccess {

class SourcedError : public std::runtime_error {
 public:
  enum class Category { General, Damaged };
  SourcedError(int32_t number, std::wstring source, std::wstring description, Category category = Category::General)
      : std::runtime_error("data access failure"),
        Number(number), Source(std::move(source)), Description(std::move(description)), category(category) {}
  int32_t Number;
  std::wstring Source;
  std::wstring Description;
  Category category;
  bool damaged() const { return category == Category::Damaged; }
};

}  // namespace dataaccess
