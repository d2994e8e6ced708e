// The fonts and brushes windows paint with, made once and kept.
#include "toolkit/internal.h"

#include <cmath>
#include <map>
#include <tuple>

namespace tk {
namespace detail {

// Turns font descriptions and colours into GDI handles, keeping each in a static map so that
// painting with the same font or colour again gets the same shared handle, which a caller must
// therefore not delete.
HFONT FontFor(const Font& f) {
  using Key = std::tuple<std::wstring, int, int, bool, bool>;
  static std::map<Key, HFONT> cache;
  const wchar_t* name = f.name ? f.name : L"MS Sans Serif";
  double size = f.size > 0 ? f.size : 8.25;
  // Points become pixels at 72 to the inch: 8.25 at 96 pixels per inch gives 11. The minus sign
  // asks for character height, not cell height.
  int height = -static_cast<int>(std::lround(size * PixelsPerInchY() / 72.0));
  Key key{name, height, f.weight, f.italic, f.underline};
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  LOGFONTW lf = {};
  lf.lfHeight = height;
  lf.lfWeight = f.weight;
  lf.lfItalic = f.italic;
  lf.lfUnderline = f.underline;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = DEFAULT_QUALITY;
  // The face name is cut to the 31 characters LOGFONTW holds, while the key keeps it whole.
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
