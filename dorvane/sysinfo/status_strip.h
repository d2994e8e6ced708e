// The status readout on the main window's status strip: the computer-name box
// (Picture3, Label26), the user box (Picture5, Label27) and the hidden memory
// label Label25 in the middle box, as a part of Form1; and the readout timer
// Timer3 with its text holder Command1, as a part of the timer host Form2.
// The texts and one tick are readout.h's.
#pragma once
#include <functional>

#include "toolkit/toolkit.h"

namespace dorvane::sysinfo {

class StatusStrip : tk::FormPart {
 public:
  explicit StatusStrip(tk::Form& form);  // the form must hold Picture4

  tk::Label& Label26;  // computer name
  tk::Label& Label25;  // memory text, never shown
  tk::Label& Label27;  // user
};

class StatusReadout : tk::FormPart {
 public:
  // strip gives the main window's strip that each tick writes to: the main
  // window is made again by a refresh, the timer host lives on.
  StatusReadout(tk::Form& form, std::function<StatusStrip&()> strip);

  tk::Timer& Timer3;            // the readout, every 110 ms from the load
  tk::CommandButton& Command1;  // text holder: memory text in Caption, user text in Tag

 private:
  void tick();

  std::function<StatusStrip&()> strip_;
};

}  // namespace dorvane::sysinfo
