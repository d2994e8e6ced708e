// Labels: a window of our own class that paints its caption, transparent
// or on its back colour; the paint waits for the next repaint moment.
#include "internal.h"

namespace tk {

void Label::ResetDesign() {
  Control::ResetDesign();
  caption_ = spec_.caption ? spec_.caption : L"";
  align_ = spec_.settings.align;
}

void Label::CreateWindowNow(HWND parentWindow) {
  ResetDesign();
  DWORD style = spec_.settings.border == Border::Single ? WS_BORDER : 0;
  CreateChild(parentWindow, detail::kLabelClass, style, 0, caption_);
}

Label::~Label() { detail::CancelFlush(this); }

void Label::DestroyWindowNow() {
  detail::CancelFlush(this);
  Control::DestroyWindowNow();
}

void Label::SetCaption(const std::wstring& text) {
  form_->EnsureLoaded();
  if (text == caption_) return;
  caption_ = text;
  if (hwnd_) {
    // The window's text now, for whoever reads it; the paint at the next
    // repaint moment (a hidden label paints when it is shown).
    DefWindowProcW(hwnd_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caption_.c_str()));
    if (IsWindowVisible(hwnd_)) detail::RequestFlush(this);
  }
  detail::Raise(Change);
}

void Label::CatchUp() {
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void Label::SetAlignment(Align a) {
  form_->EnsureLoaded();
  align_ = a;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

void Label::PaintLabel(HWND w) {
  Label* self = static_cast<Label*>(detail::ControlOf(w));
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(w, &ps);
  RECT rc;
  GetClientRect(w, &rc);
  if (self && rc.right > 0 && rc.bottom > 0) {
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    if (self->spec_.settings.transparent) {
      detail::PaintBehind(w, self->parent_ ? self->parent_ : static_cast<Container*>(self->form_), mem, rc.right, rc.bottom);
    } else {
      COLORREF back = ResolveColor(self->back_ != kDefaultColor ? self->back_ : SysColor(COLOR_BTNFACE));
      FillRect(mem, &rc, detail::SolidBrush(back));
    }
    HGDIOBJ oldFont = SelectObject(mem, self->FontHandle());
    SetBkMode(mem, TRANSPARENT);
    COLORREF fore = ResolveColor(self->fore_ != kDefaultColor ? self->fore_ : SysColor(COLOR_BTNTEXT));
    SetTextColor(mem, IsWindowEnabled(w) ? fore : GetSysColor(COLOR_GRAYTEXT));
    UINT format = DT_WORDBREAK | DT_EXPANDTABS |
                  (self->align_ == Align::Center ? DT_CENTER : self->align_ == Align::Right ? DT_RIGHT : DT_LEFT);
    RECT text = rc;
    DrawTextW(mem, self->caption_.c_str(), static_cast<int>(self->caption_.size()), &text, format);
    SelectObject(mem, oldFont);
    BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
  }
  EndPaint(w, &ps);
}

LRESULT CALLBACK LabelWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      Label::PaintLabel(w);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETTEXT: {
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
