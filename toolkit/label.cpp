// Labels: a window of our own class that paints its caption, transparent
// or on its back colour; the paint waits for the next repaint moment.
#include "toolkit/internal.h"

#include <algorithm>

namespace tk {

void Label::ResetDesign() {
  CaptionHolder::ResetDesign();
  align_ = spec_.settings.align;
}

void Label::CreateWindowNow(HWND parentWindow) {
  DWORD style = spec_.settings.border == Border::Single ? WS_BORDER : 0;
  CreateChild(parentWindow, detail::kLabelClass, style, 0, caption_);
}

Label::~Label() { detail::CancelFlush(this); }

void Label::DestroyWindowNow() {
  detail::CancelFlush(this);
  textPending_ = false;
  CaptionHolder::DestroyWindowNow();
}

void Label::SetCaption(const std::wstring& text) {
  form_->EnsureLoaded();
  if (!TakeCaption(text)) return;
  NoteChange();
  if (hwnd_) {
    // The window answers with the new caption at once; its system copy and
    // its paint follow at the next repaint moment (a mirror writes captions
    // many times a second, and each copy is a round trip to the system).
    textPending_ = true;
    detail::RequestFlush(this);
  }
  detail::Raise(Change);
}

void Label::CatchUp() {
  if (!hwnd_) return;
  if (textPending_) {
    textPending_ = false;
    DefWindowProcW(hwnd_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caption_.c_str()));
  }
  // Drawn now rather than invalidated: the paint cycle would cost its own
  // round trips. A hidden label paints when it is shown.
  if (!IsWindowVisible(hwnd_)) return;
  if (HDC dc = GetDC(hwnd_)) {
    Draw(dc);
    ReleaseDC(hwnd_, dc);
  }
}


// One off-screen bitmap for every label's paint, grown to the largest label
// and kept: making a bitmap for each paint costs more than the paint.
static HDC LabelBuffer(HDC compatible, int width, int height) {
  static HDC mem = nullptr;
  static HBITMAP bmp = nullptr;
  static int haveWidth = 0, haveHeight = 0;
  if (!mem) mem = CreateCompatibleDC(compatible);
  if (!mem) return nullptr;
  if (width > haveWidth || height > haveHeight) {
    const int w = std::max(width, haveWidth), h = std::max(height, haveHeight);
    HBITMAP bigger = CreateCompatibleBitmap(compatible, w, h);
    if (!bigger) return nullptr;
    SelectObject(mem, bigger);
    if (bmp) DeleteObject(bmp);
    bmp = bigger;
    haveWidth = w;
    haveHeight = h;
  }
  return mem;
}

// The whole client area, wrapped at words, from the top.
static UINT LabelFormat(Align align) {
  return DT_WORDBREAK | DT_EXPANDTABS | (align == Align::Center ? DT_CENTER : align == Align::Right ? DT_RIGHT : DT_LEFT);
}

void Label::CaptionArea(detail::CaptionPlace& place) const {
  GetClientRect(hwnd_, &place.area);
  place.format = LabelFormat(align_);
}

void Label::Draw(HDC dc) {
  RECT rc;
  GetClientRect(hwnd_, &rc);
  if (rc.right <= 0 || rc.bottom <= 0) return;
  HDC mem = LabelBuffer(dc, rc.right, rc.bottom);
  if (!mem) return;
  if (spec_.settings.transparent) {
    detail::PaintBehind(*this, mem, rc.right, rc.bottom);
  } else {
    COLORREF back = ResolveColor(back_ != kDefaultColor ? back_ : SysColor(COLOR_BTNFACE));
    FillRect(mem, &rc, detail::SolidBrush(back));
  }
  HGDIOBJ oldFont = SelectObject(mem, FontHandle());
  SetBkMode(mem, TRANSPARENT);
  COLORREF fore = ResolveColor(fore_ != kDefaultColor ? fore_ : SysColor(COLOR_BTNTEXT));
  SetTextColor(mem, IsWindowEnabled(hwnd_) ? fore : GetSysColor(COLOR_GRAYTEXT));
  const UINT format = LabelFormat(align_);
  RECT text = rc;
  DrawTextW(mem, caption_.c_str(), static_cast<int>(caption_.size()), &text, format);
  SelectObject(mem, oldFont);
  BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
}

LRESULT CALLBACK LabelWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return Label::WindowProc(w, msg, wp, lp); }

LRESULT CALLBACK Label::WindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  Label* self = static_cast<Label*>(detail::ControlOf(w));
  if (self && self->hwnd_ != w) self = nullptr;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      if (self) self->Draw(dc);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_GETFONT:  // the font it draws with, as the system's controls answer
      return self ? reinterpret_cast<LRESULT>(self->FontHandle()) : 0;
    case WM_GETTEXTLENGTH:
      if (self && self->textPending_) return static_cast<LRESULT>(self->caption_.size());
      return DefWindowProcW(w, msg, wp, lp);
    case WM_GETTEXT:
      if (self && self->textPending_) {
        // As the system answers: as much as fits, always terminated.
        auto* buf = reinterpret_cast<wchar_t*>(lp);
        const size_t room = static_cast<size_t>(wp);
        if (!buf || room == 0) return 0;
        const size_t n = std::min(room - 1, self->caption_.size());
        std::copy(self->caption_.begin(), self->caption_.begin() + static_cast<std::ptrdiff_t>(n), buf);
        buf[n] = L'\0';
        return static_cast<LRESULT>(n);
      }
      return DefWindowProcW(w, msg, wp, lp);
    case WM_SETTEXT: {
      // A text set from outside stands in the window as it did before.
      if (self) self->textPending_ = false;
      LRESULT r = DefWindowProcW(w, msg, wp, lp);
      InvalidateRect(w, nullptr, FALSE);
      return r;
    }
    case WM_ENABLE:
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    default:
      if (detail::OwnClassMouse(w, msg, wp, lp)) return 0;
      return DefWindowProcW(w, msg, wp, lp);
  }
}

}  // namespace tk
