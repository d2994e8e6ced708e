// The fonts and brushes windows paint with, made once and kept.
#include "toolkit/internal.h"

#include <cmath>
#include <map>
#include <tuple>

namespace tk {
namespace detail {

const wchar_t kDefaultFace[] = L"MS Sans Serif";

int FontPixelHeight(const Font& f) {
  const double size = f.size > 0 ? f.size : 8.25;
  return static_cast<int>(std::lround(size * PixelsPerInchY() / 72.0));
}

HFONT FontFor(const Font& f) { return FontForHeight(f.name ? f.name : kDefaultFace, FontPixelHeight(f), f); }

HFONT FontForHeight(const wchar_t* name, int pixels, const Font& style) {
  using Key = std::tuple<std::wstring, int, int, bool, bool>;
  static std::map<Key, HFONT> cache;
  const int height = -pixels;
  Key key{name, height, style.weight, style.italic, style.underline};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  LOGFONTW lf = {};
  lf.lfHeight = height;
  lf.lfWeight = style.weight;
  lf.lfItalic = style.italic;
  lf.lfUnderline = style.underline;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  lstrcpynW(lf.lfFaceName, name, LF_FACESIZE);
  HFONT h = CreateFontIndirectW(&lf);
  if (!h) h = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  cache[key] = h;
  return h;
}

HBRUSH SolidBrush(COLORREF c) {
  static std::map<COLORREF, HBRUSH> cache;
  auto it = cache.find(c);
  if (it != cache.end()) return it->second;
  HBRUSH b = CreateSolidBrush(c);
  cache[c] = b;
  return b;
}

}  // namespace detail
}  // namespace tk
