// A comparison of two byte strings for an assertion: on a difference it tells
// the lengths and where they part, with a little of each around that place,
// not the whole texts.
#pragma once
#include <gtest/gtest.h>

#include <string>

namespace testsupport {

inline testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual) {
  if (expected == actual) return testing::AssertionSuccess();
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  auto around = [&](const std::string& s) { return testing::PrintToString(s.substr(at < 8 ? 0 : at - 8, 40)); };
  return testing::AssertionFailure() << "expected " << expected.size() << " bytes, got " << actual.size()
                                     << "; they part at " << at << ": " << around(expected) << " against "
                                     << around(actual);
}

}  // namespace testsupport
