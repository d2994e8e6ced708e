// What the start-up chain adds to Form1: the hidden usage-text box kvIns,
// which the agreement form fills at the hand-over, and the About button,
// Command6, which opens the About box.
#pragma once
#include "toolkit/toolkit.h"

namespace dorvane::startup {

class Form1Part : tk::FormPart {
 public:
  explicit Form1Part(tk::Form& form);

  tk::TextBox& kvIns;           // the usage text of this run; empty after a refresh
  tk::CommandButton& Command6;  // About

 private:
  void command6Click();
};

}  // namespace dorvane::startup
