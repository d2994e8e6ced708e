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

// Puts a drive linked after Wine's device manager started into the drive
// list (see tests/main_window/with-drive.sh); returns the name defined.
std::wstring announceDrive() {
  const wchar_t* letter = _wgetenv(L"DORVANE_TEST_DRIVE");
  const wchar_t* folder = _wgetenv(L"DORVANE_TEST_DRIVE_UNIX");
  if (!letter || !folder || !*letter) return {};
  wchar_t up = towupper(letter[0]);
  if (GetLogicalDrives() & (1u << (up - L'A'))) return {};
  std::wstring name = std::wstring(1, up) + L":";
  std::wstring target = std::wstring(L"Z:") + folder;
  for (wchar_t& c : target)
    if (c == L'/') c = L'\\';
  return DefineDosDeviceW(0, name.c_str(), target.c_str()) ? name : std::wstring();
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
    std::fprintf(stderr, "usage: database_snapshot OUT.bmp DRIVE\n");
    return 2;
  }
  std::wstring announced = announceDrive();
  tk::Init(GetModuleHandleW(nullptr), DORVANE_TITLE);
  dorvane::Form1& f = dorvane::form1();
  f.Show();
  f.Drive1.SetDrive(argv[2]);
  pumpFor(300);
  f.Text1.SetText(L"*.mdb");
  {
    tk::MsgBoxScript answers;  // the summary is answered at once
    answers.Answer(IDOK);
    f.Command1.Press();
  }
  if (f.List1.ListCount() > 0) f.List1.SetListIndex(0);
  pumpFor(300);  // the mirror copies the selection into Label31
  f.database.Command17.Press();
  f.database.Command18.Press();
  f.database.Command20.Press();
  pumpFor(1500);
  bool written = writeBmp(argv[1], f.hWnd());
  if (!announced.empty()) DefineDosDeviceW(DDD_REMOVE_DEFINITION, announced.c_str(), nullptr);
  if (!written) {
    std::fprintf(stderr, "database_snapshot: cannot write the picture\n");
    return 1;
  }
  return 0;
}
