// Takes a picture of the saved-paths panel for the documentation:
//   saved_paths_snapshot OUT.bmp FOLDER
// FOLDER holds the save.txt to show. Loads Form1, opens the panel from that
// file, clicks the second entry and writes the window as it stands on the
// screen into a 24-bit BMP file.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "build_settings.h"
#include "forms.h"

namespace {

bool writeBmp(const wchar_t* path, HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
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
  int stride = (w * 3 + 3) & ~3;
  std::vector<BYTE> pixels(static_cast<size_t>(stride) * h);
  GetDIBits(mem, bmp, 0, h, pixels.data(), reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  BITMAPFILEHEADER bf = {};
  bf.bfType = 0x4D42;
  bf.bfOffBits = sizeof bf + sizeof bi;
  bf.bfSize = bf.bfOffBits + static_cast<DWORD>(pixels.size());
  FILE* f = _wfopen(path, L"wb");
  if (!f) return false;
  fwrite(&bf, sizeof bf, 1, f);
  fwrite(&bi, sizeof bi, 1, f);
  fwrite(pixels.data(), 1, pixels.size(), f);
  return fclose(f) == 0;
}

void pumpFor(DWORD ms) {
  DWORD end = GetTickCount() + ms;
  while (GetTickCount() < end) {
    tk::DoEvents();
    Sleep(5);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: saved_paths_snapshot OUT.bmp FOLDER\n");
    return 2;
  }
  tk::Init(GetModuleHandleW(nullptr), DORVANE_TITLE);
  dorvane::Form1& f = dorvane::form1();
  f.Show();
  dorvane::SavedPathsPanel& panel = f.savedPaths;
  panel.setFolderForTests(argv[2]);
  pumpFor(300);
  panel.Command13.Press();
  if (panel.lstEmployee.ListCount() > 1) panel.lstEmployee.SetListIndex(1);
  pumpFor(1500);
  if (!writeBmp(argv[1], f.hWnd())) {
    std::fprintf(stderr, "saved_paths_snapshot: cannot write the picture\n");
    return 1;
  }
  return 0;
}
