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
  std::wstring announced = snapshot::AnnounceTestDrive();
  tk::Init(GetModuleHandleW(nullptr), DORVANE_TITLE);
  dorvane::Form1& f = dorvane::form1();
  f.Show();
  f.Drive1.SetDrive(argv[2]);
  snapshot::PumpFor(300);
  f.Text1.SetText(L"*.mdb");
  {
    tk::MsgBoxScript answers;  // the summary is answered at once
    answers.Answer(IDOK);
    f.Command1.Press();
  }
  if (f.List1.ListCount() > 0) f.List1.SetListIndex(0);
  snapshot::PumpFor(300);  // the mirror copies the selection into Label31
  f.database.Command17.Press();
  f.database.Command18.Press();
  f.database.Command20.Press();
  snapshot::PumpFor(1500);
  bool written = snapshot::WriteWindowBmp(argv[1], f.hWnd());
  snapshot::ForgetTestDrive(announced);
  if (!written) {
    std::fprintf(stderr, "database_snapshot: cannot write the picture\n");
    return 1;
  }
  return 0;
}
