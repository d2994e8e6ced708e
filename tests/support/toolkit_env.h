// The test environment of every test program on the toolkit: the toolkit
// started under the program's title before the first test, optionally the
// test drive made known to the drive lists for the run, and a set-up of the
// program's own after that. One line registers it:
//   const auto* const g_env = testsupport::UseToolkitEnvironment(DORVANE_TITLE);
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/toolkit_session.h"

namespace testsupport {

enum class TestDriveUse { kAsItIs, kAnnounced };

class ToolkitEnvironment : public ::testing::Environment {
 public:
  ToolkitEnvironment(const wchar_t* title, TestDriveUse drive, std::function<void()> then)
      : title_(title), drive_(drive), then_(std::move(then)) {}
  void SetUp() override {
    if (drive_ == TestDriveUse::kAnnounced) announced_ = AnnounceTestDrive();
    tk::Init(GetModuleHandleW(nullptr), title_);
    if (then_) then_();
  }
  void TearDown() override {
    ForgetTestDrive(announced_);
    announced_.clear();
  }

 private:
  const wchar_t* title_;
  TestDriveUse drive_;
  std::function<void()> then_;
  std::wstring announced_;
};

inline ::testing::Environment* UseToolkitEnvironment(const wchar_t* title,
                                                     TestDriveUse drive = TestDriveUse::kAsItIs,
                                                     std::function<void()> then = nullptr) {
  return ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment(title, drive, std::move(then)));
}

inline ::testing::Environment* UseToolkitEnvironment(const wchar_t* title, std::function<void()> then) {
  return UseToolkitEnvironment(title, TestDriveUse::kAsItIs, std::move(then));
}

}  // namespace testsupport
