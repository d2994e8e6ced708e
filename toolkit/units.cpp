// Twips and pixels at the screen's pixels per inch, and colour values.
#include "toolkit/units.h"

namespace tk {

// Converts twips and colour values, reading the screen's pixels per inch once per axis and keeping
// them, with 96 when the reading fails.
static int ScreenDpi(int index) {
  static int cached[2] = {0, 0};
  int& slot = cached[index == LOGPIXELSX ? 0 : 1];
  if (!slot) {
    HDC dc = GetDC(nullptr);
    slot = dc ? GetDeviceCaps(dc, index) : 96;
    if (dc) ReleaseDC(nullptr, dc);
    if (slot <= 0) slot = 96;
  }
  return slot;
}
int PixelsPerInchX() { return ScreenDpi(LOGPIXELSX); }
int PixelsPerInchY() { return ScreenDpi(LOGPIXELSY); }
// MulDiv rounds to the nearest: at 96 dpi 100 twips give 7 pixels, which convert back to 105
// twips.
int TwipsToPixelsX(int twips) { return MulDiv(twips, PixelsPerInchX(), 1440); }
int TwipsToPixelsY(int twips) { return MulDiv(twips, PixelsPerInchY(), 1440); }
int PixelsToTwipsX(int pixels) { return MulDiv(pixels, 1440, PixelsPerInchX()); }
int PixelsToTwipsY(int pixels) { return MulDiv(pixels, 1440, PixelsPerInchY()); }

COLORREF ResolveColor(COLORREF c) {
  // 0x80000005 asks for system colour 5.
  if (c & 0x80000000u) return GetSysColor(static_cast<int>(c & 0xFF));
  return c & 0x00FFFFFFu;
}

}  // namespace tk
