// Buttons: what the three kinds share, command buttons (standard or
// graphical), check boxes and option buttons.
#include "toolkit/internal.h"

namespace tk {

// The check mark is sent before Subclass, so setting the initial state does not pass through
// SubclassProc and count as a change of value.
void Button::CreateButton(HWND parentWindow, DWORD style, int check) {
  HWND w = CreateChild(parentWindow, L"BUTTON", style | BS_MULTILINE, 0, caption_);
  if (check >= 0) SendMessageW(w, BM_SETCHECK, static_cast<WPARAM>(check), 0);
  Subclass(w);
}
void Button::SetCaption(const std::wstring& text) {
  HWND w = hWnd();
  if (!TakeCaption(text)) return;
  SetWindowTextW(w, text.c_str());
  InvalidateRect(w, nullptr, FALSE);  // a graphical button draws its own caption
}
// AccessKey gives the letter in lower case, so key must be lower case to match. The focus moves
// before the click, so the control losing it handles that loss first.
bool Button::OnAccessKey(wchar_t key) {
  if (detail::AccessKey(caption_) != key) return false;
  ::SetFocus(hwnd_);
  Clicked();
  return true;
}
LRESULT Button::OnCommand(WORD code) {
  if (code == BN_CLICKED) Clicked();
  return 0;
}
bool Button::OnColor(HDC dc, HBRUSH& brush) {
  SetColors(dc, brush, SysColor(COLOR_BTNFACE), SysColor(COLOR_BTNTEXT));
  return true;
}

void Button::CaptionArea(detail::CaptionPlace& place) const {
  GetClientRect(hwnd_, &place.area);
  // The system's mark is 13 pixels at 96 to the inch, and the caption starts
  // half a digit's width after it.
  int digit = 8;
  if (HDC dc = GetDC(hwnd_)) {
    HGDIOBJ old = SelectObject(dc, FontHandle());
    INT w = 0;
    if (GetCharWidth32W(dc, L'0', L'0', &w)) digit = w;
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
  }
  place.area.left += MulDiv(12, PixelsPerInchX(), 96) + 1 + digit / 2;
  place.format = DT_WORDBREAK | DT_LEFT;
  place.centreVertically = true;
}

void CommandButton::CaptionArea(detail::CaptionPlace& place) const {
  GetClientRect(hwnd_, &place.area);
  if (spec_.settings.graphical) {
    InflateRect(&place.area, -3, -3);  // as OnDrawItem lays it out
  } else {
    // The system's button lays its caption out as it will (Wine and Windows
    // differ where a line is about as wide as the button): what it really
    // draws is printed from it, and must keep clear of its 2-pixel edge and
    // the focus frame inside it.
    InflateRect(&place.area, -4, -4);
    HWND w = hwnd_;
    place.drawnBySystem = [w](HFONT font) { return detail::PrintedTextPixels(w, font); };
  }
  place.format = DT_CENTER | DT_WORDBREAK;
  place.centreVertically = true;
}

void CommandButton::ResetDesign() {
  Button::ResetDesign();
  isDefault_ = spec_.settings.isDefault;
}
void CommandButton::CreateWindowNow(HWND parentWindow) {
  CreateButton(parentWindow,
               spec_.settings.graphical ? BS_OWNERDRAW : (isDefault_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), -1);
}
// Setting one default clears the flag on the form's other command buttons first. Those inner calls
// pass false and skip the loop, so the recursion goes one level deep.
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
    // BM_SETSTYLE would replace BS_OWNERDRAW and end the button's own drawing, so a graphical
    // button just records the flag and repaints.
    if (!spec_.settings.graphical) SendMessageW(hwnd_, BM_SETSTYLE, d ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
}
void CommandButton::Press() {
  if (!Enabled()) return;
  RaiseClick();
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
    // Shrinks the box by the one-pixel frame, so the raised or sunken edge is drawn inside it and
    // not over it.
    InflateRect(&rc, -1, -1);
  }
  DrawEdge(dc, &rc, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  // The caption's box comes from the button's own rectangle, never from the
  // frame drawn for focus or default, so gaining the focus does not move or
  // re-wrap it.
  RECT text = di.rcItem;
  InflateRect(&text, -3, -3);
  // Shifting the caption one pixel right and down makes the button look pushed in.
  if (pressed) OffsetRect(&text, 1, 1);
  HGDIOBJ oldFont = SelectObject(dc, FontHandle());
  SetBkMode(dc, TRANSPARENT);
  COLORREF fore = ResolveColor(fore_ != kDefaultColor ? fore_ : SysColor(COLOR_BTNTEXT));
  SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : fore);
  RECT measure = text;
  // DT_CALCRECT draws nothing; it stores the size of the wrapped text in the copy. In a box 40
  // high with text 16 high, the offset is (40 - 16) / 2 = 12. Text taller than the box gives no
  // positive offset and starts at the top.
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
  Button::ResetDesign();
  value_ = spec_.settings.value;
}
void CheckBox::CreateWindowNow(HWND parentWindow) { CreateButton(parentWindow, BS_3STATE, value_); }
void CheckBox::SetValue(int v) {
  HWND w = hWnd();
  if (v < 0 || v > 2) Raise(automation::kInvalidPropertyValue);
  if (v == value_) return;
  value_ = v;
  SendMessageW(w, BM_SETCHECK, v, 0);
  RaiseClick();
}

void OptionButton::ResetDesign() {
  Button::ResetDesign();
  value_ = spec_.settings.value != 0;
}
void OptionButton::CreateWindowNow(HWND parentWindow) {
  CreateButton(parentWindow, BS_RADIOBUTTON, value_ ? BST_CHECKED : BST_UNCHECKED);
}
void OptionButton::SetValue(bool v) {
  HWND w = hWnd();
  if (v == value_) return;
  value_ = v;
  SendMessageW(w, BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
  // Clearing an option by code raises no Click and selects no other, so a group may have none
  // selected.
  if (!v) return;
  for (auto& c : form_->Controls()) {
    auto* other = dynamic_cast<OptionButton*>(c.get());
    // The container forms the group: options in another picture box keep their state. The others
    // are cleared directly, not through SetValue, so they raise no Click, and this happens before
    // RaiseClick so the handler finds the group settled.
    if (other && other != this && other->Parent() == parent_) {
      if (other->value_) {
        other->value_ = false;
        if (other->hwnd_) SendMessageW(other->hwnd_, BM_SETCHECK, BST_UNCHECKED, 0);
      }
    }
  }
  RaiseClick();
}

}  // namespace tk
