// Where jetdump's commands write: text collected in memory and passed on in
// pieces of a megabyte to a file: a temporary file for standard output, copied
// there only once the command has succeeded, so that a failure leaves
// standard output empty (without a temporary file the text stays in memory);
// or the temporary file of one table of `export --all`.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "jet/jet.h"

namespace jet::dump {

class Output {
 public:
  Output() = default;
  // Writes into `sink` (kept open by the caller) instead of a temporary file.
  explicit Output(std::FILE* sink) : spill_(sink), own_spill_(false) {}
  ~Output() {
    if (spill_ && own_spill_) std::fclose(spill_);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  bool crlf = false;

  // The text written so far and not yet passed on; callers append to it.
  std::string& text() { return buffer_; }
  void add(const std::string& s) { buffer_ += s; }
  void add(const char* s) { buffer_ += s; }
  void add(char c) { buffer_ += c; }
  void add(const char* s, size_t n) { buffer_.append(s, n); }
  // Ends a line: CR LF or LF, as the command line chose; a place where the
  // text may be passed on.
  void end_line() {
    if (crlf) buffer_ += '\r';
    buffer_ += '\n';
    if (buffer_.size() >= spill_threshold) move_to_spill();
  }

  // Writes everything to `out` (standard output); false when that fails.
  bool commit(std::FILE* out) {
    if (spill_) {
      move_to_spill();
      if (std::fflush(spill_) != 0) return false;
      std::rewind(spill_);
      char chunk[1 << 16];
      size_t n;
      while ((n = std::fread(chunk, 1, sizeof chunk, spill_)) > 0)
        if (std::fwrite(chunk, 1, n, out) != n) return false;
      if (std::ferror(spill_)) return false;
    } else if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), out) != buffer_.size()) {
      return false;
    }
    return std::fflush(out) == 0;
  }
  // Passes everything on to the sink given at construction; false when that fails.
  bool finish() {
    move_to_spill();
    return std::fflush(spill_) == 0 && !std::ferror(spill_);
  }

 private:
  // Text passes on in pieces of about this size: a buffer that stays small
  // is faster than one that grows (no copies on growth, few fresh pages).
  static constexpr size_t spill_threshold = size_t(1) << 20;
  void move_to_spill() {
    if (!spill_) {
      // Output that grows large goes to a temporary file; without one, it
      // stays in memory (up to a larger bound).
      if (no_spill_ || (spill_ = std::tmpfile()) == nullptr) {
        no_spill_ = true;
        return;
      }
    }
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), spill_) != buffer_.size()) {
      throw Error(Error::Kind::Io, "cannot write the temporary output file");
    }
    buffer_.clear();
  }
  std::string buffer_;
  std::FILE* spill_ = nullptr;
  bool own_spill_ = true;
  bool no_spill_ = false;
};

}  // namespace jet::dump
