// Takes a picture of the main window after a search, for the documentation:
//   main_window_snapshot OUT.bmp DRIVE PATTERN
// Loads Form1, chooses DRIVE, searches for PATTERN (the summary box is
// answered at once), lets the timers mirror the result and writes the window
// as it stands on the screen into a 24-bit BMP file.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dorvane/build_settings.h"
#include "dorvane/main_window/forms.h"
#include "tests/support/window_snapshot.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: main_window_snapshot OUT.bmp DRIVE PATTERN\n");
    return 2;
  }
  std::wstring announced = snapshot::AnnounceTestDrive();
  tk::Init(GetModuleHandleW(nullptr), DORVANE_TITLE);
  dorvane::Form1& f = dorvane::form1();
  f.Show();
  f.Drive1.SetDrive(argv[2]);
  snapshot::PumpFor(300);
  f.Text1.SetText(argv[3]);
  {
    tk::MsgBoxScript answers;  // the summary is answered at once
    answers.Answer(IDOK);
    f.Command1.Press();
  }
  if (f.List1.ListCount() > 2) f.List1.SetListIndex(2);
  snapshot::PumpFor(1500);
  bool written = snapshot::WriteWindowBmp(argv[1], f.hWnd());
  snapshot::ForgetTestDrive(announced);
  if (!written) {
    std::fprintf(stderr, "main_window_snapshot: cannot write the picture\n");
    return 1;
  }
  return 0;
}
