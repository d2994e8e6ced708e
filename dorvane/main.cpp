// Dorvane's entry point: the program starts at the splash form kvLoad, which
// hands over to the agreement form and from there to the main window, whose
// way in the start-up chain is given here.
#include <windows.h>

#include "dorvane/build_settings.h"
#include "dorvane/main_window/form1.h"
#include "dorvane/startup/kvload.h"
#include "dorvane/startup/main_window_link.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return tk::Main(instance, DORVANE_TITLE, [] {
    dorvane::startup::linkMainWindow(dorvane::form1Link());
    tk::ResumeNext skip;
    skip([] { dorvane::startup::kvLoad().Show(); });
  });
}
