// Form2, the hidden timer host: the mirror of the main window's status, the
// folder counter, the title pulse, and the clock and duration of a search. It is loaded
// hidden by Form1's load and lives until the program ends, through refreshes
// of Form1 too. Panels of other subsystems bind its controls the way Form1's
// do (form1.h).
#pragma once
#include "dorvane/sysinfo/status_strip.h"
#include "toolkit/toolkit.h"

#include <oleauto.h>

namespace dorvane {

class Form2 : public tk::Form {
 public:
  Form2();

  tk::Timer& Timer1;   // the mirror, 1 ms
  tk::Label& Label1;   // folder counter in its Tag
  tk::Timer& Timer2;   // title pulse, 110 ms; its counter is Form2's Tag
  tk::Timer& Timer4;   // running duration, 1000 ms
  tk::Timer& Timer5;   // clock while a search runs, 100 ms
  tk::TextBox& Text1;  // start time
  tk::TextBox& Text2;  // end time
  tk::Label& Label2;   // duration text
  sysinfo::StatusReadout readout;  // Timer3 and its text holder Command1

  // Computes the duration and shows the summary of the search just ended.
  void compu();

 private:
  void load();
  void mirror();
  void label1Change();
  void pulse();
  void clock();
  void runningDuration();
  void computeDuration(tk::ResumeNext& skip);

  // Start, end and duration as date-time values (0 at load: midnight).
  DATE start_ = 0, end_ = 0, duration_ = 0;
};

// The program's one Form2, made on first use; it lives until the program ends.
Form2& form2();

}  // namespace dorvane
