// Captions as they stand on the screen: a graphical button lays its caption
// out the same with and without the focus, and the bold face the forms ask
// for draws bold and inside the width it is measured with.
#include <vector>

#include "tests/support/memory_bitmap.h"
#include "tests/toolkit/test_support.h"

namespace {

using tk::Kind;
using tk::Set;

// The window's client area as it stands, read back in one piece.
std::vector<COLORREF> ClientPixels(HWND w, int& width, int& height) {
  const testsupport::MemoryBitmap copy(w);
  width = copy.width();
  height = copy.height();
  const uint32_t* bits = copy.pixels();
  std::vector<COLORREF> pixels(bits, bits + copy.count());
  for (auto& p : pixels) p = RGB(GetBValue(p), GetGValue(p), GetRValue(p));  // DIB order is BGR
  return pixels;
}

// Rows of the button's inner area (inside the focus mark) holding caption
// pixels, and those pixels' columns per row.
std::vector<std::vector<int>> CaptionRows(HWND button, COLORREF text) {
  int w = 0, h = 0;
  const auto pixels = ClientPixels(button, w, h);
  const int inset = 6;  // the focus mark runs 5 pixels in
  std::vector<std::vector<int>> rows;
  for (int y = inset; y < h - inset; ++y) {
    std::vector<int> columns;
    for (int x = inset; x < w - inset; ++x)
      if (pixels[y * w + x] == text) columns.push_back(x);
    if (!columns.empty()) {
      columns.insert(columns.begin(), y);  // the row's number leads
      rows.push_back(columns);
    }
  }
  return rows;
}

// The main window's graphical buttons at their design sizes and fonts, and a
// default one, beside a box that can take the focus from them.
struct ButtonForm : tk::Form {
  ButtonForm()
      : tk::Form({L"Buttons", L"Buttons", 0, 0, 9000, 3000,
                  tk::FormSet().NoBorder().Back(0x00C0C0C0).WithFont(L"Tahoma", 9.75)},
                 {
                     {L"Text1", Kind::TextBox, L"", 120, 120, 1500, 360, Set()},
                     {L"Command1", Kind::CommandButton, L"Play wav Sound", 120, 600, 2055, 735, big()},
                     {L"Command2", Kind::CommandButton, L"Run (.exe .bat)", 2280, 600, 2055, 735, big()},
                     {L"Command3", Kind::CommandButton, L"Database Information", 120, 1440, 2055, 495, blue()},
                     {L"Command4", Kind::CommandButton, L"Database Properties", 2280, 1440, 2055, 495, blue()},
                     {L"Command5", Kind::CommandButton, L"&Search", 4440, 1440, 1215, 375,
                      Set().Graphical().Back(0x00C0C0C0).Default()},
                 }) {}
  static tk::Settings blue() { return Set().Graphical().Back(0x00FFC0C0); }
  static tk::Settings big() { return blue().WithFont(L"Tahoma", 12, true); }
};

TEST(Captions, AFocusedGraphicalButtonLaysItsCaptionOutAsUnfocused) {
  ButtonForm f;
  f.Show();
  PumpFor(50);
  HWND other = f.Get<tk::Control>(L"Text1").hWnd();
  for (const wchar_t* name : {L"Command1", L"Command2", L"Command3", L"Command4", L"Command5"}) {
    HWND button = f.Get<tk::Control>(name).hWnd();
    ::SetFocus(other);
    RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const auto unfocused = CaptionRows(button, RGB(0, 0, 0));
    ::SetFocus(button);
    ASSERT_EQ(button, GetFocus()) << Narrow(name);
    RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const auto focused = CaptionRows(button, RGB(0, 0, 0));
    EXPECT_FALSE(unfocused.empty()) << Narrow(name);
    EXPECT_EQ(unfocused.size(), focused.size()) << Narrow(name) << ": rows of caption pixels";
    EXPECT_EQ(unfocused, focused) << Narrow(name);
  }
  f.Unload();
}

// Text drawn black on white into a bitmap of its own: how far right the ink
// reaches, how much ink there is, and the width the text is measured with.
struct Drawn { int extent, inkRight, ink; std::wstring face; };

Drawn DrawText(const wchar_t* text, double points, bool bold) {
  HDC screen = GetDC(nullptr);
  const int height = -static_cast<int>(points * GetDeviceCaps(screen, LOGPIXELSY) / 72.0 + 0.5);
  ReleaseDC(nullptr, screen);
  HFONT font = CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                           DEFAULT_QUALITY, 0, L"Tahoma");
  const int w = 1200, h = 60;
  testsupport::MemoryBitmap bitmap(w, h);
  HDC dc = bitmap.dc();
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT all = {0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  Drawn d{};
  SIZE size;
  GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
  d.extent = size.cx;
  TextOutW(dc, 0, 0, text, lstrlenW(text));
  wchar_t face[LF_FACESIZE];
  GetTextFaceW(dc, LF_FACESIZE, face);
  d.face = face;
  d.inkRight = -1;
  const uint32_t* p = bitmap.pixels();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int dark = 255 - static_cast<int>(p[y * w + x] & 0xFF);
      if (dark > 0) {
        d.ink += dark;
        if (x > d.inkRight) d.inkRight = x;
      }
    }
  SelectObject(dc, oldFont);
  DeleteObject(font);
  return d;
}

TEST(Fonts, TahomaBoldDrawsBoldAndWithinItsMeasuredWidth) {
  const wchar_t* text = L"BY USING THE SOFTWARE, YOU ACCEPT THESE TERMS. IF YOU DO NOT";
  // The bold sizes the forms use: the agreement's notice, the refresh line,
  // the title, the large buttons.
  for (double points : {9.0, 9.75, 11.25, 12.0}) {
    const Drawn regular = DrawText(text, points, false);
    const Drawn bold = DrawText(text, points, true);
    SCOPED_TRACE(testing::Message() << points << " pt");
    EXPECT_EQ(L"Tahoma", bold.face);
    // The last column of ink lies at most one pixel (a smoothed edge) past
    // the measured width.
    EXPECT_LE(bold.inkRight, bold.extent) << "bold ink beyond its measured width";
    // Bold strokes: clearly more ink than the regular face's at that size.
    EXPECT_GT(bold.ink * 10, regular.ink * 13) << "bold " << bold.ink << ", regular " << regular.ink;
  }
}

}  // namespace
