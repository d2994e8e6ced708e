// The main window shown for a test or for a whole suite (each show and hide
// costs seconds under Wine), its forms' timers on a hand-advanced clock, so
// that they fire only when the test advances it. Going, it unloads both
// forms, back to their design state.
#pragma once

#include "dorvane/main_window/forms.h"
#include "toolkit/toolkit.h"

namespace testsupport {

class ShownMainWindow {
 public:
  ShownMainWindow() { dorvane::form1().Show(); }
  ~ShownMainWindow() {
    dorvane::form1().Unload();
    dorvane::form2().Unload();
  }
  ShownMainWindow(const ShownMainWindow&) = delete;
  ShownMainWindow& operator=(const ShownMainWindow&) = delete;

  tk::ManualClock clock;  // made before the window is shown
};

}  // namespace testsupport
