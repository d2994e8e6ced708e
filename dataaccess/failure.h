// A failure of a data-access call, as the calling code traps it: a number,
// where it came from and what happened. The objects throw it; the reports
// keep its three parts as their last error texts.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace dataaccess {

class Failure : public std::runtime_error {
 public:
  Failure(int32_t number, std::wstring source, std::wstring description)
      : std::runtime_error("data access failure"),
        Number(number), Source(std::move(source)), Description(std::move(description)) {}
  int32_t Number;
  std::wstring Source;
  std::wstring Description;
};

}  // namespace dataaccess
