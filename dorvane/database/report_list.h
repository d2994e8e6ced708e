// Where the database panel's routines write their lines: the panel's list
// box through an adapter of the form, or a plain vector in tests and
// benchmarks.
#pragma once

#include <string>
#include <vector>

namespace dorvane::database {

class LineList {
 public:
  virtual ~LineList() = default;
  virtual void Clear() = 0;
  virtual void AddItem(const std::wstring& line) = 0;
  virtual size_t ListCount() const = 0;
  // Called for every row a report's query reads, listed or not: a list on a
  // window yields here too, so a scan past many rows that do not match
  // keeps the window answering. What it throws ends the report.
  virtual void RowRead() {}
};

class VectorLines : public LineList {
 public:
  explicit VectorLines(std::vector<std::wstring>& lines) : lines_(lines) {}
  void Clear() override { lines_.clear(); }
  void AddItem(const std::wstring& line) override { lines_.push_back(line); }
  size_t ListCount() const override { return lines_.size(); }

 private:
  std::vector<std::wstring>& lines_;
};

}  // namespace dorvane::database
