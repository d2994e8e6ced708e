// Dorvane's entry point. Until the start-up chain exists the program starts at
// the main window: loading Form1 writes its welcome lines, selects drive C:,
// loads Form2 hidden, and the window fades in to its opacity of 230.
#include <windows.h>

#include "build_settings.h"
#include "main_window/forms.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  tk::Init(instance, DORVANE_TITLE);
  tk::ResumeNext skip;
  skip([] { dorvane::form1().Show(); });
  return tk::Run();
}
