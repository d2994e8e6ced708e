// The clock of the benchmarks: seconds from a fixed start, steady and fine
// grained, and the median of a set of timings.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace testsupport {

inline double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace testsupport
