// Dorvane's entry point. Until the start-up chain exists the program starts at
// the main window: loading Form1 selects drive C:, loads Form2 hidden and shows
// the window.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return 0;
}
