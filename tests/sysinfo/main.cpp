// The system information tests run under a title of their own, so that a
// message box without a title is seen to take the application's.
#include <gtest/gtest.h>

#include "tests/sysinfo/sysinfo_test_support.h"

int main(int argc, char** argv) {
  tk::Init(GetModuleHandleW(nullptr), sysinfo_test::kTitle);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
