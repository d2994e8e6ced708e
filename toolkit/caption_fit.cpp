// Captions drawn whole whatever fonts the machine has: the face and size a
// caption is drawn in are chosen once, when its window is made, by measuring
// it in its place. The design's face and size are kept wherever they fit;
// where the face is missing, or draws wider or taller than the place (or
// under a control that lies over it), the next face of a short list of
// common sans-serif faces that the system has is tried at the design's size,
// then each of them a pixel smaller, down to two thirds of it.
#include "toolkit/internal.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <map>

namespace tk {
namespace detail {
namespace {

// Faces tried after the design's, narrowest first among those near Tahoma's
// shapes; only those the system has.
constexpr const wchar_t* kStandIns[] = {L"Tahoma",          L"DejaVu Sans Condensed", L"Liberation Sans Narrow",
                                        L"Arial Narrow",    L"Microsoft Sans Serif",  L"Arial",
                                        L"Liberation Sans", L"Verdana",               L"DejaVu Sans"};

int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return towlower(x) == towlower(y); });
}

}  // namespace

bool FaceInstalled(const wchar_t* face) {
  static std::map<std::wstring, bool> known;
  std::wstring key = face;
  for (wchar_t& c : key) c = static_cast<wchar_t>(towlower(c));
  auto it = known.find(key);
  if (it != known.end()) return it->second;
  bool found = false;
  LOGFONTW lf = {};
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
  if (HDC dc = GetDC(nullptr)) {
    EnumFontFamiliesExW(dc, &lf, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    // A family listed under another name only (a substitute) is not the face.
    if (found) {
      HFONT f = CreateFontIndirectW(&lf);
      HGDIOBJ old = SelectObject(dc, f);
      wchar_t got[LF_FACESIZE] = {};
      GetTextFaceW(dc, LF_FACESIZE, got);
      SelectObject(dc, old);
      DeleteObject(f);
      found = SameName(got, face);
    }
    ReleaseDC(nullptr, dc);
  }
  known[key] = found;
  return found;
}

namespace {

// True when caption, in font, drawn as place says, stays inside the place's
// area and off every obstacle: its laid-out box (DrawText's own measure) must
// fit, and so must every pixel it actually draws (a face's bitmaps can be
// wider than its measured widths).
// A glyph may reach a little past its advance (an underscore's ends, a bold
// face's overhang): as much as a pixel at 96 to the inch is drawn whole
// enough where the window clips it.
RECT Tolerated(const RECT& area) {
  RECT a = area;
  InflateRect(&a, std::max(1, MulDiv(1, PixelsPerInchX(), 96)), 0);
  return a;
}

bool Clear(const std::vector<POINT>& drawn, const RECT& area, const std::vector<RECT>& obstacles) {
  const RECT a = Tolerated(area);
  for (const POINT& p : drawn) {
    if (!PtInRect(&a, p)) return false;
    for (const RECT& o : obstacles)
      if (PtInRect(&o, p)) return false;
  }
  return true;
}

// A 32-bit top-down bitmap selected into a memory DC like dc's, to draw on
// and read back pixel by pixel.
class Canvas {
 public:
  Canvas(HDC dc, int w, int h) : w_(w) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    mem_ = CreateCompatibleDC(dc);
    bitmap_ = mem_ ? CreateDIBSection(mem_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0) : nullptr;
    if (bitmap_ && bits_) old_ = SelectObject(mem_, bitmap_);
  }
  ~Canvas() {
    if (old_) SelectObject(mem_, old_);
    if (bitmap_) DeleteObject(bitmap_);
    if (mem_) DeleteDC(mem_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  explicit operator bool() const { return old_ != nullptr; }
  HDC Dc() const { return mem_; }
  // A pixel's colour, once what was drawn has reached the bitmap (GdiFlush).
  DWORD Pixel(int x, int y) const {
    return static_cast<const DWORD*>(bits_)[static_cast<size_t>(y) * w_ + x] & 0x00FFFFFF;
  }
  // Text in font, black on white all over, as DrawText lays it out at `at`.
  void DrawBlackOnWhite(HFONT font, const std::wstring& text, RECT at, UINT format, int w, int h) {
    HGDIOBJ oldFont = SelectObject(mem_, font);
    RECT all = {0, 0, w, h};
    FillRect(mem_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(mem_, TRANSPARENT);
    SetTextColor(mem_, RGB(0, 0, 0));
    DrawTextW(mem_, text.c_str(), static_cast<int>(text.size()), &at, format | DT_NOCLIP);
    GdiFlush();
    SelectObject(mem_, oldFont);
  }

 private:
  int w_;
  HDC mem_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  void* bits_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

constexpr DWORD kWhite = 0x00FFFFFF;

// How many pixels the text draws in font, on one line: whatever the lines
// it is broken into, about as many are drawn when all of it shows.
size_t InkOnOneLine(HDC dc, HFONT font, const std::wstring& text) {
  HGDIOBJ old = SelectObject(dc, font);
  RECT calc = {0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &calc, DT_SINGLELINE | DT_CALCRECT);
  SelectObject(dc, old);
  const int pad = 8, w = calc.right + 2 * pad, h = calc.bottom + 2 * pad;
  Canvas canvas(dc, w, h);
  if (!canvas) return 0;
  canvas.DrawBlackOnWhite(font, text, {pad, pad, w - pad, h - pad}, DT_SINGLELINE, w, h);
  size_t count = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) count += canvas.Pixel(x, y) != kWhite;
  return count;
}

bool Fits(HDC dc, HFONT font, const std::wstring& caption, const CaptionPlace& place,
          const std::vector<RECT>& obstacles) {
  const int areaW = place.area.right - place.area.left, areaH = place.area.bottom - place.area.top;
  if (areaW <= 0 || areaH <= 0) return false;
  if (place.drawnBySystem) {
    // All of it drawn (a line that falls past the window draws nothing), and
    // inside its place.
    const std::vector<POINT> drawn = place.drawnBySystem(font);
    return !drawn.empty() && drawn.size() * 10 >= InkOnOneLine(dc, font, caption) * 9 &&
           Clear(drawn, place.area, obstacles);
  }
  const RECT lay = IsRectEmpty(&place.layout) ? place.area : place.layout;
  const int layW = lay.right - lay.left, layH = lay.bottom - lay.top;
  HGDIOBJ old = SelectObject(dc, font);
  RECT calc = {0, 0, layW, layH};
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &calc, place.format | DT_CALCRECT);
  SelectObject(dc, old);
  const int textW = calc.right - calc.left, textH = calc.bottom - calc.top;
  if (textW > areaW || textH > areaH) return false;

  // What it draws, on white, with room around the layout for what spills over.
  const int pad = std::max(8, layH);
  const int canvasW = layW + 2 * pad, canvasH = layH + 2 * pad;
  Canvas canvas(dc, canvasW, canvasH);
  if (!canvas) return true;  // nothing more to learn: the measure said it fits
  const int down = place.centreVertically ? std::max(0, (layH - textH) / 2) : 0;
  canvas.DrawBlackOnWhite(font, caption, {pad, pad + down, pad + layW, pad + layH}, place.format, canvasW, canvasH);
  std::vector<POINT> drawn;
  for (int y = 0; y < canvasH; ++y)
    for (int x = 0; x < canvasW; ++x)
      if (canvas.Pixel(x, y) != kWhite) drawn.push_back({x - pad + lay.left, y - pad + lay.top});
  return Clear(drawn, place.area, obstacles);
}

}  // namespace

std::vector<POINT> PrintedTextPixels(HWND w, HFONT font) {
  RECT cr;
  GetClientRect(w, &cr);
  std::vector<POINT> out;
  if (cr.right <= 0 || cr.bottom <= 0) return out;
  HFONT before = reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0));
  SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  HDC screen = GetDC(w);
  Canvas with(screen, cr.right, cr.bottom), without(screen, cr.right, cr.bottom);
  ReleaseDC(w, screen);
  auto print = [&](const Canvas& canvas) {
    if (!canvas) return false;
    SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.Dc()), PRF_CLIENT | PRF_ERASEBKGND);
    GdiFlush();
    return true;
  };
  const std::wstring text = WindowText(w);
  bool printed = print(with);
  DefWindowProcW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  printed = print(without) && printed;
  DefWindowProcW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(before), FALSE);
  if (!printed) return out;
  for (int y = 0; y < cr.bottom; ++y)
    for (int x = 0; x < cr.right; ++x)
      if (with.Pixel(x, y) != without.Pixel(x, y)) out.push_back({x, y});
  return out;
}

HFONT FittedFont(HWND w, const Font& design, const std::wstring& caption, const CaptionPlace& place,
                 const std::vector<RECT>& obstacles) {
  const wchar_t* face = design.name ? design.name : kDefaultFace;
  const int designHeight = FontPixelHeight(design);
  // One choice per face, size, caption, place and what lies over it.
  std::wstring key = std::wstring(face) + L'|' + std::to_wstring(designHeight) + L'|' +
                     std::to_wstring(design.weight) + L'|' + std::to_wstring(design.italic) +
                     std::to_wstring(design.underline) + L'|' + std::to_wstring(place.format) + L'|' +
                     std::to_wstring(place.centreVertically);
  for (LONG v : {place.area.left, place.area.top, place.area.right, place.area.bottom, place.layout.left,
                 place.layout.top, place.layout.right, place.layout.bottom})
    key += L',' + std::to_wstring(v);
  for (const RECT& o : obstacles)
    for (LONG v : {o.left, o.top, o.right, o.bottom}) key += L';' + std::to_wstring(v);
  key += L'|' + std::to_wstring(static_cast<bool>(place.drawnBySystem)) + L'|' + caption;
  static std::map<std::wstring, HFONT> chosen;
  auto it = chosen.find(key);
  if (it != chosen.end()) return it->second;

  std::vector<const wchar_t*> faces;
  if (FaceInstalled(face)) faces.push_back(face);
  for (const wchar_t* f : kStandIns)
    if (!SameName(f, face) && FaceInstalled(f)) faces.push_back(f);
  HFONT result = FontFor(design);
  if (!caption.empty() && !faces.empty()) {
    HDC dc = GetDC(w);
    const int smallest = std::max(1, static_cast<int>(std::lround(designHeight * 2 / 3.0)));
    bool done = false;
    for (int height = designHeight; height >= smallest && !done; --height) {
      for (const wchar_t* f : faces) {
        HFONT candidate = FontForHeight(f, height, design);
        if (Fits(dc, candidate, caption, place, obstacles)) {
          result = candidate;
          done = true;
          break;
        }
      }
    }
    ReleaseDC(w, dc);
  } else if (!faces.empty() && faces.front() != face) {
    result = FontForHeight(faces.front(), designHeight, design);  // the face is missing: its stand-in
  }
  chosen[key] = result;
  return result;
}

}  // namespace detail
}  // namespace tk
