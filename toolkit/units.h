// Twips and pixels, colours and fonts.
#pragma once

#include <windows.h>

namespace tk {

// Twips and pixels (1440 twips to the inch; 15 per pixel at 96 dpi).
int PixelsPerInchX();
int PixelsPerInchY();
int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);

constexpr COLORREF kDefaultColor = 0xFFFFFFFF;  // "not set": the kind's default
// System colour nn as a colour value (e.g. SysColor(COLOR_WINDOW)).
constexpr COLORREF SysColor(int index) { return 0x80000000u | static_cast<COLORREF>(index); }
// The COLORREF to paint with: system colours resolved, others as they stand.
COLORREF ResolveColor(COLORREF c);

// Font by name, size in points and weight (400 normal, 700 bold).
struct Font {
  const wchar_t* name = nullptr;  // nullptr: the container's font
  double size = 0;
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
};
inline Font MakeFont(const wchar_t* name, double size, bool bold = false) {
  Font f;
  f.name = name;
  f.size = size;
  f.weight = bold ? FW_BOLD : FW_NORMAL;
  return f;
}

}  // namespace tk
