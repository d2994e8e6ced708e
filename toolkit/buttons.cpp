// Buttons: command buttons (standard or graphical), check boxes and option
// buttons; each presses itself for its access key.
#include "toolkit/internal.h"

namespace tk {

void CommandButton::ResetDesign() {
  Control::ResetDesign();
  ResetCaption(spec_);
  isDefault_ = spec_.settings.isDefault;
}

void CommandButton::CreateWindowNow(HWND parentWindow) {
  ResetDesign();
  DWORD style = spec_.settings.graphical ? BS_OWNERDRAW : (isDefault_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  HWND w = CreateChild(parentWindow, L"BUTTON", style | BS_MULTILINE, 0, caption_);
  Subclass(w);
}
void CommandButton::SetCaption(const std::wstring& text) {
  HWND w = hWnd();
  if (!TakeCaption(text)) return;
  SetWindowTextW(w, text.c_str());
  InvalidateRect(w, nullptr, FALSE);
}
void CommandButton::SetDefault(bool d) {
  form_->EnsureLoaded();
  if (d) {
    for (auto& c : form_->Controls()) {
      auto* other = dynamic_cast<CommandButton*>(c.get());
      if (other && other != this) other->SetDefault(false);
    }
  }
  isDefault_ = d;
  if (hwnd_) {
    if (!spec_.settings.graphical) SendMessageW(hwnd_, BM_SETSTYLE, d ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
}
void CommandButton::Press() {
  if (!Enabled()) return;
  RaiseClick();
}
LRESULT CommandButton::Handle(HWND w, UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
  if (msg == WM_KEYDOWN && wp == VK_RETURN) {
    // The key's character is swallowed from before the press on: it is
    // dispatched while the click runs (at a yield, in a modal box), when the
    // form may be disabled and would let it through as a KeyPress.
    handled = true;
    swallowChar_ = true;
    Press();
    return 0;
  }
  return Control::Handle(w, msg, wp, lp, handled);
}
bool CommandButton::OnAccessKey(wchar_t key) {
  if (detail::AccessKey(caption_) != key) return false;
  ::SetFocus(hwnd_);
  Press();
  return true;
}
LRESULT CommandButton::OnCommand(WORD code) {
  if (code == BN_CLICKED) RaiseClick();
  return 0;
}
bool CommandButton::OnColor(HDC dc, HBRUSH& brush) {
  SetColors(dc, brush, SysColor(COLOR_BTNFACE), SysColor(COLOR_BTNTEXT));
  return true;
}
bool CommandButton::OnDrawItem(const DRAWITEMSTRUCT& di) {
  RECT rc = di.rcItem;
  HDC dc = di.hDC;
  const bool pressed = (di.itemState & ODS_SELECTED) != 0;
  const bool focused = (di.itemState & ODS_FOCUS) != 0;
  const bool disabled = (di.itemState & ODS_DISABLED) != 0;
  COLORREF back = ResolveColor(back_ != kDefaultColor ? back_ : SysColor(COLOR_BTNFACE));
  FillRect(dc, &rc, detail::SolidBrush(back));
  if (isDefault_ || focused) {
    FrameRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&rc, -1, -1);
  }
  DrawEdge(dc, &rc, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  // The caption's box comes from the button's own rectangle, never from the
  // frame drawn for focus or default, so gaining the focus does not move or
  // re-wrap it.
  RECT text = di.rcItem;
  InflateRect(&text, -3, -3);
  if (pressed) OffsetRect(&text, 1, 1);
  HGDIOBJ oldFont = SelectObject(dc, FontHandle());
  SetBkMode(dc, TRANSPARENT);
  COLORREF fore = ResolveColor(fore_ != kDefaultColor ? fore_ : SysColor(COLOR_BTNTEXT));
  SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : fore);
  RECT measure = text;
  DrawTextW(dc, caption_.c_str(), -1, &measure, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
  int offset = ((text.bottom - text.top) - (measure.bottom - measure.top)) / 2;
  if (offset > 0) text.top += offset;
  DrawTextW(dc, caption_.c_str(), -1, &text, DT_CENTER | DT_WORDBREAK);
  SelectObject(dc, oldFont);
  if (focused) {
    RECT f = rc;
    InflateRect(&f, -4, -4);
    DrawFocusRect(dc, &f);
  }
  return true;
}

void CheckBox::ResetDesign() {
  Control::ResetDesign();
  ResetCaption(spec_);
  value_ = spec_.settings.value;
}
void CheckBox::CreateWindowNow(HWND parentWindow) {
  ResetDesign();
  HWND w = CreateChild(parentWindow, L"BUTTON", BS_3STATE | BS_MULTILINE, 0, caption_);
  SendMessageW(w, BM_SETCHECK, value_, 0);
  Subclass(w);
}
void CheckBox::SetValue(int v) {
  HWND w = hWnd();
  if (v < 0 || v > 2) Raise(380);
  if (v == value_) return;
  value_ = v;
  SendMessageW(w, BM_SETCHECK, v, 0);
  RaiseClick();
}
void CheckBox::SetCaption(const std::wstring& text) {
  HWND w = hWnd();
  if (!TakeCaption(text)) return;
  SetWindowTextW(w, text.c_str());
}
bool CheckBox::OnAccessKey(wchar_t key) {
  if (detail::AccessKey(caption_) != key) return false;
  ::SetFocus(hwnd_);
  SetValue(value_ == 0 ? 1 : 0);
  return true;
}
LRESULT CheckBox::OnCommand(WORD code) {
  if (code == BN_CLICKED) SetValue(value_ == 0 ? 1 : 0);
  return 0;
}
bool CheckBox::OnColor(HDC dc, HBRUSH& brush) {
  SetColors(dc, brush, SysColor(COLOR_BTNFACE), SysColor(COLOR_BTNTEXT));
  return true;
}

void OptionButton::ResetDesign() {
  Control::ResetDesign();
  ResetCaption(spec_);
  value_ = spec_.settings.value != 0;
}
void OptionButton::CreateWindowNow(HWND parentWindow) {
  ResetDesign();
  HWND w = CreateChild(parentWindow, L"BUTTON", BS_RADIOBUTTON | BS_MULTILINE, 0, caption_);
  SendMessageW(w, BM_SETCHECK, value_ ? BST_CHECKED : BST_UNCHECKED, 0);
  Subclass(w);
}
void OptionButton::SetValue(bool v) {
  HWND w = hWnd();
  if (v == value_) return;
  value_ = v;
  SendMessageW(w, BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
  if (!v) return;
  for (auto& c : form_->Controls()) {
    auto* other = dynamic_cast<OptionButton*>(c.get());
    if (other && other != this && other->Parent() == parent_) {
      if (other->value_) {
        other->value_ = false;
        if (other->hwnd_) SendMessageW(other->hwnd_, BM_SETCHECK, BST_UNCHECKED, 0);
      }
    }
  }
  RaiseClick();
}
void OptionButton::SetCaption(const std::wstring& text) {
  HWND w = hWnd();
  if (!TakeCaption(text)) return;
  SetWindowTextW(w, text.c_str());
}
bool OptionButton::OnAccessKey(wchar_t key) {
  if (detail::AccessKey(caption_) != key) return false;
  ::SetFocus(hwnd_);
  SetValue(true);
  return true;
}
LRESULT OptionButton::OnCommand(WORD code) {
  if (code == BN_CLICKED) SetValue(true);
  return 0;
}
bool OptionButton::OnColor(HDC dc, HBRUSH& brush) {
  SetColors(dc, brush, SysColor(COLOR_BTNFACE), SysColor(COLOR_BTNTEXT));
  return true;
}

}  // namespace tk
