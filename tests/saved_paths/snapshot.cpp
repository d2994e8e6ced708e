// Takes a picture of the saved-paths panel for the documentation:
//   saved_paths_snapshot OUT.bmp FOLDER
// FOLDER holds the save.txt to show. Loads Form1, opens the panel from that
// file, clicks the second entry and writes the window as it stands on the
// screen into a 24-bit BMP file.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "dorvane/build_settings.h"
#include "dorvane/main_window/forms.h"
#include "tests/support/window_snapshot.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: saved_paths_snapshot OUT.bmp FOLDER\n");
    return 2;
  }
  tk::Init(GetModuleHandleW(nullptr), DORVANE_TITLE);
  dorvane::Form1& f = dorvane::form1();
  f.Show();
  dorvane::saved_paths::SavedPathsPanel& panel = f.savedPaths;
  dorvane::saved_paths::SavedPathsFolder folder{argv[2]};
  dorvane::saved_paths::UseSavedPathsFolder useFolder(folder);
  testsupport::PumpFor(300);
  panel.Command13.Press();
  if (panel.lstEmployee.ListCount() > 1) panel.lstEmployee.SetListIndex(1);
  testsupport::PumpFor(1500);
  return snapshot::SavePicture(argv[1], f.hWnd(), "saved_paths_snapshot");
}
