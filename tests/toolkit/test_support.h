// Helpers shared by the toolkit's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "toolkit/toolkit.h"

// Pumps messages for about ms milliseconds (the real event loop turning).
inline void PumpFor(DWORD ms) {
  DWORD start = GetTickCount();
  do {
    tk::DoEvents();
    Sleep(1);
  } while (GetTickCount() - start < ms);
}

inline std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += c < 128 ? static_cast<char>(c) : '?';
  return s;
}

// Place of a child window within its parent's client area, in pixels.
inline RECT ChildRect(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Child-process mode of the test program: finds form and list by their
// window names, reads the list with LB_GETTEXT and writes the entries, one a
// line, to a file. argv: --read-list FORM LIST OUTFILE
int ReadListChild(int argc, char** argv);
