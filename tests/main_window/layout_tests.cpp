// The forms at the display's resolution and with the fonts the prefix has
// (tests/main_window/layout_prefix.sh makes prefixes at 96, 120, 144 and 192
// pixels to the inch with the project's fonts, with Wine's own Tahoma only,
// and with no Tahoma at all): every control inside its container, every caption
// inside its control in the font the control draws with, no caption drawn
// under a control that lies over it, the artwork stretched as the twips are,
// and the title strip's close glyph, minimise glyph and blank places where
// the artwork draws them. Each form is shown once; message boxes are scripted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dorvane/main_window/forms.h"
#include "dorvane/startup/kvabout.h"
#include "dorvane/startup/kvload.h"
#include "dorvane/startup/kvterms.h"
#include "dorvane/startup/main_window_link.h"
#include "dorvane/startup/usage.h"
#include "dorvane/build_settings.h"
#include "tests/support/text.h"
#include "tests/support/toolkit_env.h"
#include "tests/support/toolkit_session.h"
#include "toolkit/toolkit.h"

using namespace dorvane;
using testsupport::Narrow;
using testsupport::PumpFor;

namespace {

// As the program does at start-up: the chain's way on to the main window.
const auto* const g_env =
    testsupport::UseToolkitEnvironment(DORVANE_TITLE, [] { startup::linkMainWindow(form1Link()); });

int dpiX() { return tk::PixelsPerInchX(); }
int dpiY() { return tk::PixelsPerInchY(); }
// Pixels of the artwork, drawn at 96 to the inch, at this resolution.
int artX(int px) { return MulDiv(px, dpiX(), 96); }
int artY(int px) { return MulDiv(px, dpiY(), 96); }

std::string where(const tk::Form& f, const tk::Control& c) {
  return Narrow(f.Name()) + "." + Narrow(c.Name()) + " at " + std::to_string(dpiX()) + " dpi";
}

RECT rectIn(HWND w, HWND of) {
  RECT r;
  GetWindowRect(w, &r);
  MapWindowPoints(HWND_DESKTOP, of, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Where the control kind draws its caption inside its client area (place),
// and where the system lays it out (layout): our labels and graphical
// buttons where they keep it, the system's push button in its whole client
// area, over its edge, which the caption must keep clear of.
struct CaptionRects {
  RECT place, layout;
};
CaptionRects captionArea(const tk::Control& c, HDC dc) {
  RECT r;
  GetClientRect(c.RawWindow(), &r);
  RECT layout = r;
  switch (c.GetKind()) {
    case tk::Kind::CommandButton:
      if (c.Design().settings.graphical) {
        InflateRect(&r, -3, -3);
        layout = r;
      } else {
        InflateRect(&r, -4, -4);
      }
      break;
    case tk::Kind::CheckBox:
    case tk::Kind::OptionButton: {
      INT digit = 0;
      GetCharWidth32W(dc, L'0', L'0', &digit);
      r.left += MulDiv(12, dpiX(), 96) + 1 + digit / 2;
      layout = r;
      break;
    }
    default: break;
  }
  return {r, layout};
}

UINT captionFormat(const tk::Control& c) {
  if (c.GetKind() != tk::Kind::Label) return DT_WORDBREAK | DT_CENTER;
  const auto align = static_cast<const tk::Label&>(c).Alignment();
  return DT_WORDBREAK | DT_EXPANDTABS |
         (align == tk::Align::Center ? DT_CENTER : align == tk::Align::Right ? DT_RIGHT : DT_LEFT);
}

// The pixels a caption draws in font, laid out in area as the control does,
// as points of the control's client area.
std::vector<POINT> ink(HDC dc, HFONT font, const std::wstring& text, const RECT& area, UINT format, bool centred) {
  const int w = area.right - area.left, h = area.bottom - area.top, pad = 64;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = w + 2 * pad;
  info.bmiHeader.biHeight = -(h + 2 * pad);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP bmp = CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldBmp = SelectObject(mem, bmp);
  HGDIOBJ oldFont = SelectObject(mem, font);
  RECT all = {0, 0, w + 2 * pad, h + 2 * pad};
  FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  RECT calc = {0, 0, w, h};
  DrawTextW(mem, text.c_str(), -1, &calc, format | DT_CALCRECT);
  const int down = centred ? std::max(0L, (h - (calc.bottom - calc.top)) / 2) : 0;
  RECT at = {pad, pad + down, pad + w, pad + h};
  SetBkMode(mem, TRANSPARENT);
  DrawTextW(mem, text.c_str(), -1, &at, format | DT_NOCLIP);
  GdiFlush();
  std::vector<POINT> out;
  const auto* px = static_cast<const DWORD*>(bits);
  for (int y = 0; y < h + 2 * pad; ++y)
    for (int x = 0; x < w + 2 * pad; ++x)
      if ((px[y * (w + 2 * pad) + x] & 0xFFFFFF) != 0xFFFFFF) out.push_back({x - pad + area.left, y - pad + area.top});
  SelectObject(mem, oldFont);
  SelectObject(mem, oldBmp);
  DeleteObject(bmp);
  DeleteDC(mem);
  return out;
}

std::string nameOf(const tk::Form& f, HWND w) {
  for (const auto& c : f.Controls())
    if (c->RawWindow() == w) return Narrow(c->Name());
  return "a window";
}

// True when w is within, or is, the window within.
bool inside(HWND w, HWND within) { return !within || w == within || IsChild(within, w); }

// The pixels the system itself draws for a push button's caption: the
// button printed with its caption against it printed without, as points of
// its client area. (A check box moves its mark with its caption, so its
// caption is measured instead.)
std::vector<POINT> systemInk(HWND w) {
  RECT cr;
  GetClientRect(w, &cr);
  auto print = [&](std::vector<COLORREF>& out) {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, cr.right, cr.bottom);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, bmp);
    SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
    for (int y = 0; y < cr.bottom; ++y)
      for (int x = 0; x < cr.right; ++x) out.push_back(GetPixel(mem, x, y));
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
  };
  std::vector<COLORREF> with, without;
  print(with);
  const int n = GetWindowTextLengthW(w);
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  GetWindowTextW(w, &text[0], n + 1);
  text.resize(static_cast<size_t>(n));
  DefWindowProcW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
  print(without);
  DefWindowProcW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  std::vector<POINT> out;
  for (int y = 0; y < cr.bottom; ++y)
    for (int x = 0; x < cr.right; ++x)
      if (with[static_cast<size_t>(y) * cr.right + x] != without[static_cast<size_t>(y) * cr.right + x])
        out.push_back({x, y});
  return out;
}

// How far the control may reach past its container's client area: the
// container's border (a control of the design may lie under it) and the
// design's own overhang (the saved-paths panel is wider than the window), in
// pixels, and one pixel of rounding.
POINT allowedOverhang(const tk::Control& c, const RECT& room) {
  const tk::ControlSpec& d = c.Design();
  const auto* box = dynamic_cast<const tk::Control*>(c.Parent());
  if (!box) {
    const int width = tk::PixelsToTwipsX(room.right), height = tk::PixelsToTwipsY(room.bottom);
    return {std::max(0, tk::TwipsToPixelsX(d.left + d.width) - tk::TwipsToPixelsX(width)) + 1,
            std::max(0, tk::TwipsToPixelsY(d.top + d.height) - tk::TwipsToPixelsY(height)) + 1};
  }
  const int width = box->Design().width, height = box->Design().height;
  const int borderX = tk::TwipsToPixelsX(width) - room.right, borderY = tk::TwipsToPixelsY(height) - room.bottom;
  return {std::max(0, borderX) + std::max(0, tk::TwipsToPixelsX(d.left + d.width) - tk::TwipsToPixelsX(width)) + 1,
          std::max(0, borderY) + std::max(0, tk::TwipsToPixelsY(d.top + d.height) - tk::TwipsToPixelsY(height)) + 1};
}

// kNeverFits: the viewer's Command15, a button of 255 by 255 twips with its
// default caption "Command15" and no action, as the design has it: no face
// draws that caption in 17 pixels, and none was meant to.

// Every visible control of the form (of the panel within, when one is given)
// inside its container, and every caption inside its control and off the
// controls lying over it.
void checkLayout(tk::Form& f, HWND within = nullptr) {
  ASSERT_TRUE(f.hWnd() && IsWindowVisible(f.hWnd())) << Narrow(f.Name());
  int captions = 0;
  for (const auto& owned : f.Controls()) {
    tk::Control& c = *owned;
    HWND w = c.RawWindow();
    if (!w || !IsWindowVisible(w) || !inside(w, within)) continue;
    HWND parent = GetParent(w);
    RECT r = rectIn(w, parent), room;
    GetClientRect(parent, &room);
    const POINT over = allowedOverhang(c, room);
    // A design place left of or above the container (the splash's progress
    // bar, which slides in from there) stays so.
    const bool fromLeft = c.Design().left < 0, fromAbove = c.Design().top < 0;
    EXPECT_TRUE((r.left >= 0 || fromLeft) && (r.top >= 0 || fromAbove) && r.right <= room.right + over.x && r.bottom <= room.bottom + over.y)
        << where(f, c) << ": " << r.left << "," << r.top << "-" << r.right << "," << r.bottom << " in "
        << room.right << "x" << room.bottom;

    const auto* holder = dynamic_cast<const tk::CaptionHolder*>(&c);
    if (!holder || holder->Caption().empty()) continue;
    if (f.Name() == L"Form1" && c.Name() == L"Command15") continue;  // see kNeverFits
    ++captions;
    const std::wstring& text = holder->Caption();
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0));
    ASSERT_NE(nullptr, font) << where(f, c) << " answers WM_GETFONT";
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, font);
    const CaptionRects rects = captionArea(c, dc);
    const RECT area = rects.place, layout = rects.layout;
    const UINT format = captionFormat(c);
    RECT calc = {0, 0, layout.right - layout.left, layout.bottom - layout.top};
    DrawTextW(dc, text.c_str(), -1, &calc, format | DT_CALCRECT);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    const std::string said = where(f, c) + " \"" + Narrow(text) + "\" in " + Narrow(face);
    // The system's push button lays its caption out its own way (Wine keeps
    // a line about as wide as the button whole where DrawText would wrap
    // it): what it draws is checked instead, below.
    const bool systemButton = c.GetKind() == tk::Kind::CommandButton && !c.Design().settings.graphical;
    if (!systemButton) {
      EXPECT_LE(calc.right - calc.left, area.right - area.left) << said << " is wider than its place";
      EXPECT_LE(calc.bottom - calc.top, area.bottom - area.top) << said << " is taller than its place";
    }

    // What it draws: inside its place, and off the visible controls above it
    // (except labels that draw nothing: hot spots).
    std::vector<RECT> above;
    std::vector<HWND> aboveWindows;
    for (HWND a = GetWindow(w, GW_HWNDPREV); a; a = GetWindow(a, GW_HWNDPREV)) {
      if (!IsWindowVisible(a)) continue;
      wchar_t cls[32] = {};
      GetClassNameW(a, cls, 32);
      if (std::wstring(cls) == L"TkLabel" && GetWindowTextLengthW(a) == 0) continue;
      above.push_back(rectIn(a, w));
      aboveWindows.push_back(a);
    }
    const std::vector<POINT> drawn =
        systemButton ? systemInk(w) : ink(dc, font, text, layout, format, c.GetKind() != tk::Kind::Label);
    EXPECT_FALSE(drawn.empty()) << said << " draws nothing";
    if (systemButton) {
      // All of it: about as many pixels as the caption draws on one line.
      RECT one = {0, 0, 0, 0};
      HGDIOBJ o = SelectObject(dc, font);
      DrawTextW(dc, text.c_str(), -1, &one, DT_SINGLELINE | DT_CALCRECT);
      SelectObject(dc, o);
      one.right += 4;
      one.bottom += 4;
      const size_t whole = ink(dc, font, text, one, DT_SINGLELINE, false).size();
      EXPECT_GE(drawn.size() * 10, whole * 9) << said << ": the system draws " << drawn.size() << " of its "
                                               << whole << " pixels (a line cut off)";
    }
    ReleaseDC(w, dc);
    // A glyph's ends may pass its advance by a pixel at 96 to the inch (an
    // underscore's): that much the window may clip.
    RECT whole = area;
    InflateRect(&whole, std::max(1, MulDiv(1, dpiX(), 96)), 0);
    int outside = 0, hidden = 0;
    std::string under;
    for (const POINT& p : drawn) {
      outside += !PtInRect(&whole, p);
      for (size_t i = 0; i < above.size(); ++i)
        if (PtInRect(&above[i], p)) {
          if (!hidden++) {
            under = nameOf(f, aboveWindows[i]);
          }
          break;
        }
    }
    EXPECT_EQ(0, outside) << said << ": pixels drawn outside its place";

    EXPECT_EQ(0, hidden) << said << ": pixels drawn under " << under << ", which lies above it";
  }
  EXPECT_GT(captions, 0) << Narrow(f.Name());
}

// The form's background picture as drawn, at this resolution.
struct Artwork {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  int width = 0, height = 0;
  explicit Artwork(const tk::Picture& p) : width(p.WidthPixels()), height(p.HeightPixels()) {
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bmp = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bmp);
    p.Render(dc, 0, 0, width, height);
  }
  ~Artwork() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  COLORREF at(int x, int y) const { return GetPixel(dc, x, y); }
};

bool similar(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) < 24 && std::abs(GetGValue(a) - GetGValue(b)) < 24 &&
         std::abs(GetBValue(a) - GetBValue(b)) < 24;
}

class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
    clock_ = std::make_unique<tk::ManualClock>();
    boxes_ = std::make_unique<tk::MsgBoxScript>();
  }
  void TearDown() override {
    startup::kvAbout().Unload();
    startup::kvTerms().Unload();
    startup::kvLoad().Unload();
    form1().Unload();
    form2().Unload();
    boxes_.reset();
    clock_.reset();
  }
  std::unique_ptr<tk::ManualClock> clock_;
  std::unique_ptr<tk::MsgBoxScript> boxes_;
};

int CALLBACK countFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM n) {
  ++*reinterpret_cast<int*>(n);
  return 1;
}

// The prefix holds the fonts the run is for (DORVANE_LAYOUT_FONTS: project,
// wine or none), so that each set is really tried.
TEST(LayoutFonts, ThePrefixHoldsTheSetOfTheRun) {
  const char* set = std::getenv("DORVANE_LAYOUT_FONTS");
  if (!set) GTEST_SKIP() << "DORVANE_LAYOUT_FONTS names no font set";
  LOGFONTW lf = {};
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(lf.lfFaceName, L"Tahoma", LF_FACESIZE);
  int faces = 0;
  HDC dc = GetDC(nullptr);
  EnumFontFamiliesExW(dc, &lf, countFace, reinterpret_cast<LPARAM>(&faces), 0);
  ReleaseDC(nullptr, dc);
  EXPECT_EQ(std::string(set) != "none", faces > 0) << set << ": " << faces << " Tahoma faces";
}

TEST_F(Layout, TheMainWindowAndEachPanel) {
  Form1& f = form1();
  f.Show();
  PumpFor(50);
  {
    SCOPED_TRACE("the main window");
    checkLayout(f);
  }
  for (const wchar_t* panel : {L"Picture2", L"Picture1", L"Picture6"}) {
    SCOPED_TRACE(Narrow(panel));
    auto& box = f.Get<tk::PictureBox>(panel);
    box.SetVisible(true);
    PumpFor(20);
    checkLayout(f, box.hWnd());
    box.SetVisible(false);
  }
}

TEST_F(Layout, TheAgreementTheAboutBoxAndTheSplash) {
  // A first start shows the agreement.
  DeleteFileW(startup::kRecordPath);
  startup::kvTerms().Show();
  PumpFor(50);
  {
    SCOPED_TRACE("the agreement");
    checkLayout(startup::kvTerms());
  }
  startup::kvTerms().Unload();
  // The About box with the longest usage line of a century of use.
  startup::mainWindow().usageBox().SetText(startup::usageText(36524));
  startup::kvAbout().Show();
  PumpFor(50);
  {
    SCOPED_TRACE("the About box");
    EXPECT_EQ(startup::usageText(36524), startup::kvAbout().Label1.Caption());
    checkLayout(startup::kvAbout());
  }
  startup::kvLoad().Show();
  PumpFor(50);
  {
    SCOPED_TRACE("the splash");
    checkLayout(startup::kvLoad());
    // Its region: the triangle of the artwork, stretched with it.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(ERROR, GetWindowRgn(startup::kvLoad().hWnd(), region));
    EXPECT_TRUE(PtInRegion(region, artX(250), artY(20)));
    EXPECT_TRUE(PtInRegion(region, artX(300), artY(190)));
    EXPECT_FALSE(PtInRegion(region, artX(60), artY(150)));
    EXPECT_FALSE(PtInRegion(region, artX(370), artY(190)));
    DeleteObject(region);
  }
}

// The artwork and its hot spots: each glyph where a click on it lands.
TEST_F(Layout, TheTitleStripItsGlyphsAndItsBlankPlaces) {
  Form1& f = form1();
  f.Show();
  PumpFor(50);
  HWND w = f.hWnd();
  ASSERT_TRUE(f.GetPicture());
  const Artwork art(*f.GetPicture());
  EXPECT_EQ(artX(850), art.width);
  EXPECT_EQ(artY(29), art.height);
  RECT client;
  GetClientRect(w, &client);
  EXPECT_LE(art.width, client.right) << "the strip lies within the window";

  // The title's text stands on the strip.
  {
    HWND title = f.lblTitle.hWnd();
    HDC dc = GetDC(title);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(title, WM_GETFONT, 0, 0)));
    RECT calc = {0, 0, 10000, 0};
    DrawTextW(dc, f.lblTitle.Caption().c_str(), -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(title, dc);
    const RECT r = rectIn(title, w);
    EXPECT_LE(r.top + calc.bottom, art.height) << "the title's text ends above the strip's lower edge";
    EXPECT_LE(r.left + calc.right, artX(700)) << "and left of the glyphs";
  }

  // Glyphs of the artwork (its pixels at 96 to the inch) and what lies there.
  enum Does { kAsks, kDrags, kMinimises };
  struct Spot {
    const char* name;
    int x, y;             // a point of the artwork at 96 to the inch
    const wchar_t* spot;  // the control there; nullptr: the window's own strip
    Does does;
  } spots[] = {
      {"the close box", 836, 10, L"Label36", kAsks},
      {"the minimise glyph", 760, 14, L"Label37", kMinimises},
      {"the maximise glyph", 786, 20, nullptr, kDrags},
      {"the strip right of the title", 500, 10, nullptr, kDrags},
      {"the strip beside the roll-up sign", 690, 22, nullptr, kDrags},
      {"the strip above the title", 100, 3, nullptr, kDrags},
      {"the title", 60, 18, L"lblTitle", kDrags},
  };
  const COLORREF closeRed = RGB(0xC7, 0x50, 0x50), face = RGB(0x64, 0xAD, 0xDD);
  EXPECT_TRUE(similar(closeRed, art.at(artX(836), artY(10))))
      << "the close box is drawn there, not " << std::hex << art.at(artX(836), artY(10));
  EXPECT_TRUE(similar(face, art.at(artX(500), artY(10))))
      << "the strip is blank there, not " << std::hex << art.at(artX(500), artY(10));
  for (const Spot& s : spots) {
    SCOPED_TRACE(s.name);
    const POINT p = {artX(s.x), artY(s.y)};
    HWND hit = ChildWindowFromPointEx(w, p, CWP_SKIPINVISIBLE);
    HWND expected = s.spot ? f.Get<tk::Control>(s.spot).hWnd() : w;
    ASSERT_EQ(expected, hit);
    if (s.does == kMinimises) continue;  // the chrome's own test minimises
    RECT before;
    GetWindowRect(w, &before);
    tk::MsgBoxScript answers;  // No to whatever is asked
    answers.Answer(IDNO);
    answers.Answer(IDNO);
    POINT q = p;
    MapWindowPoints(w, hit, &q, 1);
    SendMessageW(hit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(q.x, q.y));
    SendMessageW(hit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(q.x + 40, q.y + 25));
    SendMessageW(hit, WM_LBUTTONUP, 0, MAKELPARAM(q.x + 40, q.y + 25));
    RECT after;
    GetWindowRect(w, &after);
    if (s.does == kAsks) {
      // The close box asks; it does not drag (the pointer left it before
      // the release, so that press asks nothing), and a click on it asks.
      EXPECT_EQ(before.left, after.left) << "the close box does not drag";
      SendMessageW(hit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(q.x, q.y));
      SendMessageW(hit, WM_LBUTTONUP, 0, MAKELPARAM(q.x, q.y));
      ASSERT_EQ(1u, answers.Shown().size()) << "a click on the close box asks once";
      EXPECT_EQ(L"Exit now?", answers.Shown().back().prompt);
      EXPECT_EQ(L"Confirm", answers.Shown().back().title);
    } else {
      EXPECT_EQ(0u, answers.Shown().size()) << "a blank place of the strip never asks";
      EXPECT_EQ(before.left + 40, after.left) << "it drags";
      EXPECT_EQ(before.top + 25, after.top);
    }
    EXPECT_EQ(nullptr, GetCapture());
  }
}

}  // namespace
