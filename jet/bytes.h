// The lowest layer: a bounded view of bytes with little-endian reads. Every
// read checks its range and throws Error(Damaged) naming what was being read,
// so nothing above it can read outside a page or a row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "jet/jet.h"

namespace jet::detail {

[[noreturn]] inline void damaged(const std::string& what) {
  throw Error(Error::Kind::Damaged, "damaged database: " + what);
}

// The failure of a bounds check, kept out of line so that the checks
// themselves stay small enough to inline into every read.
#if defined(__GNUC__)
#define JET_COLD __attribute__((noinline, cold))
#else
#define JET_COLD
#endif
[[noreturn]] JET_COLD inline void outside_bounds(const char* what) {
  damaged(std::string(what) + " lies outside its bounds");
}
#undef JET_COLD

class Bytes {
 public:
  Bytes() = default;
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  bool fits(size_t offset, size_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }
  void need(size_t offset, size_t length, const char* what) const {
    if (!fits(offset, length)) outside_bounds(what);
  }
  uint8_t u8(size_t offset, const char* what = "a byte") const {
    need(offset, 1, what);
    return data_[offset];
  }
  uint16_t u16(size_t offset, const char* what = "a 16-bit field") const {
    need(offset, 2, what);
    return uint16_t(data_[offset] | (data_[offset + 1] << 8));
  }
  uint32_t u24(size_t offset, const char* what = "a page number") const {
    need(offset, 3, what);
    return uint32_t(data_[offset]) | (uint32_t(data_[offset + 1]) << 8) |
           (uint32_t(data_[offset + 2]) << 16);
  }
  uint32_t u32(size_t offset, const char* what = "a 32-bit field") const {
    need(offset, 4, what);
    return uint32_t(data_[offset]) | (uint32_t(data_[offset + 1]) << 8) |
           (uint32_t(data_[offset + 2]) << 16) | (uint32_t(data_[offset + 3]) << 24);
  }
  uint64_t u64(size_t offset, const char* what = "a 64-bit field") const {
    need(offset, 8, what);
    return uint64_t(u32(offset, what)) | (uint64_t(u32(offset + 4, what)) << 32);
  }
  Bytes sub(size_t offset, size_t length, const char* what = "a field") const {
    need(offset, length, what);
    return Bytes(data_ + offset, length);
  }
  Bytes from(size_t offset, const char* what = "a field") const {
    need(offset, 0, what);
    return Bytes(data_ + offset, size_ - offset);
  }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace jet::detail
