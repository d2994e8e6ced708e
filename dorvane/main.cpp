// Dorvane's entry point: the program starts at the splash form kvLoad, which
// hands over to the agreement form and from there to the main window.
#include <windows.h>

#include "dorvane/build_settings.h"
#include "dorvane/startup/kvload.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return tk::Main(instance, DORVANE_TITLE, [] {
    tk::ResumeNext skip;
    skip([] { dorvane::startup::kvLoad().Show(); });
  });
}
