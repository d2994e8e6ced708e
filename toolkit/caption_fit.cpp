// Captions drawn whole whatever fonts the machine has: the face and size a
// caption is drawn in are chosen once, when its window is made, by measuring
// it in its place. The design's face and size are kept wherever they fit;
// where the face is missing, or draws wider or taller than the place (or
// under a control that lies over it), the next face of a short list of
// common sans-serif faces that the system has is tried at the design's size,
// then each of them a pixel smaller, down to three quarters of it.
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
bool Fits(HDC dc, HFONT font, const std::wstring& caption, const CaptionPlace& place,
          const std::vector<RECT>& obstacles) {
  const int areaW = place.area.right - place.area.left, areaH = place.area.bottom - place.area.top;
  if (areaW <= 0 || areaH <= 0) return false;
  HGDIOBJ old = SelectObject(dc, font);
  RECT calc = {0, 0, areaW, areaH};
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &calc, place.format | DT_CALCRECT);
  SelectObject(dc, old);
  const int textW = calc.right - calc.left, textH = calc.bottom - calc.top;
  if (textW > areaW || textH > areaH) return false;

  // What it draws, on white, with room around the area for what spills over.
  const int pad = std::max(8, areaH);
  const int canvasW = areaW + 2 * pad, canvasH = areaH + 2 * pad;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = canvasW;
  info.bmiHeader.biHeight = -canvasH;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP canvas = mem ? CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (!canvas || !bits) {
    if (canvas) DeleteObject(canvas);
    if (mem) DeleteDC(mem);
    return true;  // nothing more to learn: the measure said it fits
  }
  HGDIOBJ oldBitmap = SelectObject(mem, canvas);
  HGDIOBJ oldFont = SelectObject(mem, font);
  RECT all = {0, 0, canvasW, canvasH};
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(mem, TRANSPARENT);
  SetTextColor(mem, RGB(0, 0, 0));
  const int down = place.centreVertically ? std::max(0, (areaH - textH) / 2) : 0;
  RECT at = {pad, pad + down, pad + areaW, pad + areaH};
  DrawTextW(mem, caption.c_str(), static_cast<int>(caption.size()), &at, place.format | DT_NOCLIP);
  GdiFlush();
  bool fits = true;
  // A glyph may reach a little past its advance (an underscore's ends, a
  // bold face's overhang): as much as a pixel at 96 to the inch is drawn
  // whole enough where the window clips it.
  RECT a = place.area;
  InflateRect(&a, std::max(1, MulDiv(1, PixelsPerInchX(), 96)), 0);
  const auto* px = static_cast<const DWORD*>(bits);
  for (int y = 0; y < canvasH && fits; ++y) {
    for (int x = 0; x < canvasW; ++x) {
      if ((px[static_cast<size_t>(y) * canvasW + x] & 0x00FFFFFF) == 0x00FFFFFF) continue;
      const POINT p = {x - pad + place.area.left, y - pad + place.area.top};
      bool off = p.x < a.left || p.x >= a.right || p.y < a.top || p.y >= a.bottom;
      for (const RECT& o : obstacles) off = off || PtInRect(&o, p);
      if (off) {
        fits = false;
        break;
      }
    }
  }
  SelectObject(mem, oldFont);
  SelectObject(mem, oldBitmap);
  DeleteObject(canvas);
  DeleteDC(mem);
  return fits;
}

}  // namespace

HFONT FittedFont(HWND w, const Font& design, const std::wstring& caption, const CaptionPlace& place,
                 const std::vector<RECT>& obstacles) {
  const wchar_t* face = design.name ? design.name : kDefaultFace;
  const int designHeight = FontPixelHeight(design);
  // One choice per face, size, caption, place and what lies over it.
  std::wstring key = std::wstring(face) + L'|' + std::to_wstring(designHeight) + L'|' +
                     std::to_wstring(design.weight) + L'|' + std::to_wstring(design.italic) +
                     std::to_wstring(design.underline) + L'|' + std::to_wstring(place.format) + L'|' +
                     std::to_wstring(place.centreVertically);
  for (LONG v : {place.area.left, place.area.top, place.area.right, place.area.bottom}) key += L',' + std::to_wstring(v);
  for (const RECT& o : obstacles)
    for (LONG v : {o.left, o.top, o.right, o.bottom}) key += L';' + std::to_wstring(v);
  key += L'|' + caption;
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
    const int smallest = std::max(1, static_cast<int>(std::lround(designHeight * 0.75)));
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
