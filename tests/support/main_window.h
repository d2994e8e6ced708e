// The main window shown for a test or for a whole suite (each show and hide
// costs seconds under Wine), its forms' timers on a hand-advanced clock, so
// that they fire only when the test advances it. Going, it unloads both
// forms, back to their design state.
//
// MainWindowSuite shows it once for a whole suite; the program reads its
// times of day from the source given (the system's when none is) until the
// suite ends. MainWindowShownOnce shows it once without a clock.
#pragma once
#include <gtest/gtest.h>

#include <memory>

#include "dorvane/main_window/forms.h"
#include "dorvane/main_window/search_times.h"
#include "toolkit/toolkit.h"

namespace testsupport {

// Both forms unloaded, back to their design state.
inline void UnloadMainWindow() {
  dorvane::form1().Unload();
  dorvane::form2().Unload();
}

class ShownMainWindow {
 public:
  ShownMainWindow() { dorvane::form1().Show(); }
  ~ShownMainWindow() { UnloadMainWindow(); }
  ShownMainWindow(const ShownMainWindow&) = delete;
  ShownMainWindow& operator=(const ShownMainWindow&) = delete;

  tk::ManualClock clock;  // made before the window is shown
};

template <dorvane::TimeOfDaySource kTimeOfDay = nullptr>
class MainWindowSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dorvane::setTimeOfDaySource(kTimeOfDay);  // nullptr: the system's
    window_ = std::make_unique<ShownMainWindow>();
  }
  static void TearDownTestSuite() {
    window_.reset();
    dorvane::setTimeOfDaySource(nullptr);
  }

  static inline std::unique_ptr<ShownMainWindow> window_;
};

// For a suite whose tests bring clocks of their own: the main window shown
// once for all of them.
class MainWindowShownOnce : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { dorvane::form1().Show(); }
  static void TearDownTestSuite() { UnloadMainWindow(); }
};

}  // namespace testsupport
