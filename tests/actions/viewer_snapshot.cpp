// Takes a picture of the main window with the picture viewer open on a found
// picture, for the documentation:
//   viewer_snapshot OUT.bmp DRIVE
// Writes a few pictures onto DRIVE, searches it for "*.jpg" (the summary box
// is answered at once), clicks the harbour picture, opens the viewer and
// writes the window as it stands on the screen into a 24-bit BMP file.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "dorvane/build_settings.h"
#include "dorvane/main_window/forms.h"
#include "tests/support/picture_files.h"
#include "tests/support/window_snapshot.h"

namespace {

uint32_t rgb(double r, double g, double b) {
  auto c = [](double v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return (c(r) << 16) | (c(g) << 8) | c(b);
}

// A harbour at dusk: sky, sun, hills, sea with ripples and a lighthouse.
uint32_t harbour(UINT x, UINT y, UINT w, UINT h) {
  const double u = static_cast<double>(x) / w, v = static_cast<double>(y) / h;
  const double horizon = 0.62;
  const double hill = horizon - 0.10 * std::exp(-std::pow((u - 0.25) / 0.18, 2)) -
                      0.06 * std::exp(-std::pow((u - 0.8) / 0.12, 2));
  const bool tower = u > 0.70 && u < 0.73 && v > horizon - 0.30 && v < horizon - 0.02;
  if (tower) return (static_cast<int>(v * 20) % 2) ? rgb(230, 230, 225) : rgb(200, 40, 40);
  if (v < hill) {
    const double sun = std::hypot((u - 0.5) * w / h, v - 0.42);
    if (sun < 0.07) return rgb(255, 236, 160);
    const double glow = std::exp(-sun * 6);
    return rgb(70 + 180 * v + 120 * glow, 90 + 120 * v + 80 * glow, 170 - 60 * v + 20 * glow);
  }
  if (v < horizon) return rgb(40 + 30 * u, 70 + 20 * v, 50);
  const double ripple = 0.5 + 0.5 * std::sin(v * 220 + std::sin(u * 40) * 2);
  const double sunPath = std::exp(-std::pow((u - 0.5) / 0.05, 2));
  return rgb(30 + 60 * ripple * (0.3 + sunPath), 70 + 40 * ripple * (0.3 + sunPath), 120 + 40 * ripple);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: viewer_snapshot OUT.bmp DRIVE\n");
    return 2;
  }
  snapshot::Session session;
  const std::wstring root = std::wstring(argv[2]).substr(0, 2) + L"\\";
  CreateDirectoryW((root + L"Photos").c_str(), nullptr);
  CreateDirectoryW((root + L"Photos\\2026").c_str(), nullptr);
  const UINT w = 1200, h = 900;
  bool written = testsupport::WritePicture(root + L"Photos\\2026\\harbour.jpg", GUID_ContainerFormatJpeg, w, h,
                                           [&](UINT x, UINT y) { return harbour(x, y, w, h); });
  for (const wchar_t* name : {L"Photos\\kite.jpg", L"Photos\\2026\\garden.jpg", L"beach.jpg"})
    written = written && testsupport::WriteSolidPicture(root + name, GUID_ContainerFormatJpeg, 64, 48, 0x5080C0);
  if (!written) {
    std::fprintf(stderr, "viewer_snapshot: cannot write the pictures\n");
    return 1;
  }
  dorvane::Form1& f = snapshot::SearchShown(argv[2], L"*.jpg");
  for (int i = 0; i < f.List1.ListCount(); ++i)
    if (f.List1.List(i).find(L"harbour") != std::wstring::npos) f.List1.SetListIndex(i);
  f.viewer.Text7.SetText(L"beach.jpg");
  f.viewer.Command5.Press();
  testsupport::PumpFor(1500);
  return snapshot::SavePicture(argv[1], f.hWnd(), "viewer_snapshot");
}
