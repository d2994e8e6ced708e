// Takes the documentation's pictures of the start-up forms:
//   startup_snapshot FOLDER
// writes FOLDER\splash.bmp (the splash at its "Verifying License.." step),
// FOLDER\agreement.bmp (a first start's agreement) and FOLDER\about.bmp (the
// About box with a usage line), each as the window stands on the screen.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "build_settings.h"
#include "forms.h"
#include "kvabout.h"
#include "kvload.h"
#include "kvterms.h"
#include "usage.h"

namespace {

bool writeBmp(const std::wstring& path, HWND window) {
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

void pumpFor(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  while (static_cast<LONG>(end - GetTickCount()) > 0) {
    tk::DoEvents();
    Sleep(5);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: startup_snapshot FOLDER\n");
    return 2;
  }
  const std::wstring folder = argv[1];
  tk::Init(GetModuleHandleW(nullptr), DORVANE_TITLE);
  using namespace dorvane::startup;
  bool ok = true;
  {
    tk::ManualClock clock;  // the splash stands at the step chosen
    KvLoad& splash = kvLoad();
    splash.Show();
    clock.Advance(450);
    pumpFor(800);
    ok = writeBmp(folder + L"\\splash.bmp", splash.hWnd()) && ok;
    splash.Unload();
  }
  DeleteFileW(kRecordPath);  // a first start
  KvTerms& terms = kvTerms();
  terms.Show();
  pumpFor(800);
  ok = writeBmp(folder + L"\\agreement.bmp", terms.hWnd()) && ok;
  terms.Unload();
  DeleteFileW(kRecordPath);

  dorvane::form1().startupPart.kvIns.SetText(usageText(400));
  KvAbout& about = kvAbout();
  about.Show();
  pumpFor(800);
  ok = writeBmp(folder + L"\\about.bmp", about.hWnd()) && ok;
  about.Unload();
  if (!ok) std::fprintf(stderr, "startup_snapshot: cannot write the pictures\n");
  return ok ? 0 : 1;
}
