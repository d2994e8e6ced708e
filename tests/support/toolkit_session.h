// What tests and picture programs on the toolkit share outside the test
// framework: a turning event loop, and reading back what controls and
// pictures show; and, from test_drive.h, the test drive.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/test_drive.h"
#include "toolkit/toolkit.h"

namespace testsupport {

// Lets the event loop and the timers run for about ms milliseconds (at
// least one turn).
inline void PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  do {
    tk::DoEvents();
    Sleep(1);
  } while (GetTickCount() - start < ms);
}

// The entries of a list, in order.
template <class List>
std::vector<std::wstring> Entries(List& list) {
  std::vector<std::wstring> out;
  for (int i = 0; i < list.ListCount(); ++i) out.push_back(list.List(i));
  return out;
}

// The colour at the middle of a picture as it renders, 0x00RRGGBB; -1 for
// no picture.
inline long MiddleColour(const tk::PicturePtr& picture) {
  if (!picture) return -1;
  const int w = picture->WidthPixels(), h = picture->HeightPixels();
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  picture->Render(mem, 0, 0, w, h);
  const COLORREF c = GetPixel(mem, w / 2, h / 2);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return static_cast<long>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
}

// Place of a child window within its parent's client area, in pixels.
inline RECT ChildRect(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(w), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace testsupport
