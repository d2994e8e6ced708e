// What the documentation's picture programs share: the window as it stands
// on the screen written to a 24-bit BMP file, and a search on the main
// window whose summary is answered at once.
#pragma once
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dorvane/build_settings.h"
#include "dorvane/main_window/forms.h"
#include "tests/support/toolkit_session.h"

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

// Writes the window's picture; the exit code of the picture program, with a
// message when the file could not be written.
inline int SavePicture(const std::wstring& path, HWND window, const char* program) {
  if (WriteWindowBmp(path, window)) return 0;
  std::fprintf(stderr, "%s: cannot write the picture\n", program);
  return 1;
}

// The toolkit started under the program's title, with the test drive made
// known to the drive lists for the program's run.
class Session {
 public:
  Session() : announced_(testsupport::AnnounceTestDrive()) { tk::Init(GetModuleHandleW(nullptr), DORVANE_TITLE); }
  ~Session() { testsupport::ForgetTestDrive(announced_); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

 private:
  std::wstring announced_;
};

// Loads the main window, chooses the drive, lets the timers settle and
// searches for the pattern, the summary box answered at once.
inline dorvane::Form1& SearchShown(const std::wstring& drive, const std::wstring& pattern) {
  dorvane::Form1& f = dorvane::form1();
  f.Show();
  f.Drive1.SetDrive(drive);
  testsupport::PumpFor(300);
  f.Text1.SetText(pattern);
  tk::MsgBoxScript answers;
  answers.Answer(IDOK);
  f.Command1.Press();
  return f;
}

}  // namespace snapshot
