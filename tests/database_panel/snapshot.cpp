// Takes a picture of the main window with the database panel, for the
// documentation:
//   database_snapshot OUT.bmp DRIVE
// Loads Form1, searches DRIVE for "*.mdb" (the summary box is answered at
// once), picks the first result, opens the panel, presses Select and
// Database Information, and writes the window as it stands on the screen
// into a 24-bit BMP file.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dorvane/build_settings.h"
#include "dorvane/main_window/forms.h"
#include "tests/support/window_snapshot.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: database_snapshot OUT.bmp DRIVE\n");
    return 2;
  }
  snapshot::Session session;
  dorvane::Form1& f = snapshot::SearchShown(argv[2], L"*.mdb");
  if (f.List1.ListCount() > 0) f.List1.SetListIndex(0);
  testsupport::PumpFor(300);  // the mirror copies the selection into Label31
  f.database.Command17.Press();
  f.database.Command18.Press();
  f.database.Command20.Press();
  testsupport::PumpFor(1500);
  return snapshot::SavePicture(argv[1], f.hWnd(), "database_snapshot");
}
