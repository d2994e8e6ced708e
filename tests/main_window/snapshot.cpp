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
  snapshot::Session session;
  dorvane::Form1& f = snapshot::SearchShown(argv[2], argv[3]);
  if (f.List1.ListCount() > 2) f.List1.SetListIndex(2);
  testsupport::PumpFor(1500);
  return snapshot::SavePicture(argv[1], f.hWnd(), "main_window_snapshot");
}
