// kvAbout, the About box: the usage text of this run (Form1.kvIns), the
// maker's web address drawn in its picture with a label over it that opens
// the address, and Close.
#pragma once
#include "toolkit/toolkit.h"

namespace dorvane::startup {

class KvAbout : public tk::Form {
 public:
  KvAbout();

  tk::Label& Label1;            // the usage line
  tk::Label& Label2;            // the address label
  tk::CommandButton& Command1;  // Close

 private:
  void load();
};

// The program's one kvAbout, made on first use.
KvAbout& kvAbout();

}  // namespace dorvane::startup
