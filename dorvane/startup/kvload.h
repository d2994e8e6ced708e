// kvLoad, the splash form and the program's start form: it refuses a second
// copy of the program, cuts its window to a triangle, makes the Logs folder
// beside the program and slides its progress bar for 560 ticks before it
// hands over to the agreement form and unloads itself.
#pragma once
#include "toolkit/toolkit.h"

namespace dorvane::startup {

class KvLoad : public tk::Form {
 public:
  KvLoad();

  tk::Timer& Timer1;        // progress step, 1 ms
  tk::PictureBox& Picture2; // the bar, inside the track Picture1
  tk::Label& Label3;        // status caption

  static constexpr int kStartOffset = -2800;  // the bar's Left at the load, twips
  static constexpr int kStep = 5;             // twips a tick

 private:
  void load();
  void timer1Tick();
};

// The program's one kvLoad, made on first use.
KvLoad& kvLoad();

}  // namespace dorvane::startup
