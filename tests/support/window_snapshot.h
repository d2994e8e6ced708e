// What the documentation's picture programs share: the window as it stands
// on the screen written to a 24-bit BMP file, the test drive made known to
// the drive lists, and a turn of the event loop for the timers.
#pragma once
#include <windows.h>

#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

#include "toolkit/toolkit.h"

namespace snapshot {

inline bool WriteWindowBmp(const std::wstring& path, HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  SelectObject(mem, old);
  BITMAPINFOHEADER bi = {};
  bi.biSize = sizeof bi;
  bi.biWidth = w;
  bi.biHeight = h;
  bi.biPlanes = 1;
  bi.biBitCount = 24;
  const int stride = (w * 3 + 3) & ~3;
  std::vector<BYTE> pixels(static_cast<size_t>(stride) * h);
  GetDIBits(mem, bmp, 0, h, pixels.data(), reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  BITMAPFILEHEADER bf = {};
  bf.bfType = 0x4D42;
  bf.bfOffBits = sizeof bf + sizeof bi;
  bf.bfSize = bf.bfOffBits + static_cast<DWORD>(pixels.size());
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  fwrite(&bf, sizeof bf, 1, f);
  fwrite(&bi, sizeof bi, 1, f);
  fwrite(pixels.data(), 1, pixels.size(), f);
  return fclose(f) == 0;
}

// Puts a drive linked after Wine's device manager started into the drive
// lists (see tests/main_window/with-drive.sh); returns the name defined, to
// be removed with ForgetTestDrive at the end.
inline std::wstring AnnounceTestDrive() {
  const wchar_t* letter = _wgetenv(L"DORVANE_TEST_DRIVE");
  const wchar_t* folder = _wgetenv(L"DORVANE_TEST_DRIVE_UNIX");
  if (!letter || !folder || !*letter) return {};
  const wchar_t up = static_cast<wchar_t>(towupper(letter[0]));
  if (GetLogicalDrives() & (1u << (up - L'A'))) return {};
  const std::wstring name = std::wstring(1, up) + L":";
  std::wstring target = std::wstring(L"Z:") + folder;
  for (wchar_t& c : target)
    if (c == L'/') c = L'\\';
  return DefineDosDeviceW(0, name.c_str(), target.c_str()) ? name : std::wstring();
}

inline void ForgetTestDrive(const std::wstring& announced) {
  if (!announced.empty()) DefineDosDeviceW(DDD_REMOVE_DEFINITION, announced.c_str(), nullptr);
}

// Lets the event loop and the timers run for MS milliseconds.
inline void PumpFor(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  while (GetTickCount() < end) {
    tk::DoEvents();
    Sleep(5);
  }
}

}  // namespace snapshot
