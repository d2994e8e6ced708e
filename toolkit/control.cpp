// The control base: windows from the design table, places in twips, colours,
// fonts, and the keyboard rules every control shares (Enter presses the
// default button, Tab moves along the tab order, access keys, KeyPress).
#include "toolkit/internal.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cwctype>
#include <unordered_map>

namespace tk {

using detail::Guard;

Control::Control(Form& form, const ControlSpec& design)
    : form_(&form), spec_(design), name_(design.name ? design.name : L""), kind_(design.kind) {
  Control::ResetDesign();
}

Control::~Control() {
  if (hwnd_) Control::DestroyWindowNow();
}

void Control::ResetDesign() {
  left_ = spec_.left;
  top_ = spec_.top;
  width_ = spec_.width;
  height_ = spec_.height;
  visible_ = spec_.settings.visible;
  enabled_ = spec_.settings.enabled;
  tabStop_ = spec_.settings.tabStop;
  tabIndex_ = spec_.settings.tabIndex;
  mousePointer_ = spec_.settings.mousePointer;
  tag_ = spec_.settings.tag ? spec_.settings.tag : L"";
  back_ = spec_.settings.back;
  fore_ = spec_.settings.fore;
  font_ = spec_.settings.font;
}

HWND Control::hWnd() {
  form_->EnsureLoaded();
  return hwnd_;
}

HFONT Control::FontHandle() const {
  if (font_.name) return detail::FontFor(font_);
  const Container* c = parent_;
  return detail::FontFor(c ? c->ContainerFont() : form_->ContainerFont());
}

int Control::PlaceHeightPixels() const { return TwipsToPixelsY(height_); }

HWND Control::CreateChild(HWND parentWindow, const wchar_t* cls, DWORD style, DWORD exStyle,
                          const std::wstring& text) {
  style |= WS_CHILD | WS_CLIPSIBLINGS;
  if (visible_) style |= WS_VISIBLE;
  if (!enabled_) style |= WS_DISABLED;
  if (tabStop_ && TakesFocus()) style |= WS_TABSTOP;
  static int nextId = 1000;
  HWND w = CreateWindowExW(exStyle, cls, text.c_str(), style, TwipsToPixelsX(left_), TwipsToPixelsY(top_),
                           TwipsToPixelsX(width_), PlaceHeightPixels(), parentWindow,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId++)), App::Instance(), nullptr);
  if (!w) Raise(7);
  hwnd_ = w;
  detail::MapWindow(w, this);
  detail::NameWindow(w, name_);
  SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
  // Later rows of the table lie above earlier ones, unless the row names the
  // sibling it lies beneath (a control of a later part that an earlier
  // panel covers).
  HWND over = HWND_TOP;
  if (spec_.settings.below)
    if (Control* sibling = form_->Find(spec_.settings.below))
      if (sibling->hwnd_ && GetParent(sibling->hwnd_) == parentWindow) over = sibling->hwnd_;
  SetWindowPos(w, over, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return w;
}

void Control::CreateWindowNow(HWND) {}

void Control::DestroyWindowNow() {
  if (hwnd_) {
    HWND w = hwnd_;
    hwnd_ = nullptr;
    detail::UnnameWindow(w);
    detail::UnmapWindow(w);
    Unsubclass(w);
    DestroyWindow(w);
  }
}

LRESULT Control::OnCommand(WORD) { return 0; }
bool Control::OnNotify(const NMHDR&, LRESULT&) { return false; }
bool Control::OnAccessKey(wchar_t) { return false; }
bool Control::OnColor(HDC, HBRUSH&) { return false; }
bool Control::OnDrawItem(const DRAWITEMSTRUCT&) { return false; }
bool Control::TakesFocus() const { return true; }

void Control::SetColors(HDC dc, HBRUSH& brush, COLORREF defBack, COLORREF defFore) {
  COLORREF back = ResolveColor(back_ != kDefaultColor ? back_ : defBack);
  COLORREF fore = ResolveColor(fore_ != kDefaultColor ? fore_ : defFore);
  SetTextColor(dc, fore);
  SetBkColor(dc, back);
  brush = detail::SolidBrush(back);
}

int Control::WindowHeightPixels() const { return PlaceHeightPixels(); }

void Control::ApplyPlace() {
  if (!hwnd_) return;
  MoveWindow(hwnd_, TwipsToPixelsX(left_), TwipsToPixelsY(top_), TwipsToPixelsX(width_), WindowHeightPixels(), TRUE);
}

void Control::SetTag(const std::wstring& t) {
  if (t == tag_) return;
  tag_ = t;
  NoteChange();
}
void Control::SetLeft(int t) { form_->EnsureLoaded(); left_ = t; ApplyPlace(); }

void Control::SetVisible(bool v) {
  form_->EnsureLoaded();
  visible_ = v;
  if (hwnd_) ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE);
}
void Control::SetEnabled(bool e) {
  form_->EnsureLoaded();
  enabled_ = e;
  if (hwnd_) EnableWindow(hwnd_, e);
}

COLORREF Control::ForeColor() const { return fore_; }
void Control::SetBackColor(COLORREF c) {
  form_->EnsureLoaded();
  if (c == back_) return;
  back_ = c;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}
void Control::SetForeColor(COLORREF c) {
  form_->EnsureLoaded();
  if (c == fore_) return;
  fore_ = c;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

// The system cursor of a pointer number; nullptr for 0 (the window's own)
// and for numbers without one.
static const wchar_t* PointerCursor(int pointer) {
  switch (pointer) {
    case 1: return IDC_ARROW;
    case 2: return IDC_CROSS;
    case 3: return IDC_IBEAM;
    case 11: return IDC_WAIT;
    case 13: return IDC_APPSTARTING;
    default: return nullptr;
  }
}

void Control::SetMousePointer(int p) {
  if (p != 0 && !PointerCursor(p)) Raise(380);
  mousePointer_ = p;
}

void Control::SetFocus() {
  form_->EnsureLoaded();
  if (!hwnd_ || !TakesFocus() || !visible_ || !enabled_ || !form_->Visible() || !form_->Enabled() ||
      !IsWindowVisible(hwnd_) || !IsWindowEnabled(hwnd_))
    Raise(5);
  ::SetFocus(FocusWindow());
}



void Control::RaiseClick() { detail::Raise(Click); }
void Control::RaiseKeyPress(int& keyAscii) {
  if (KeyPress) Guard([&] { KeyPress(keyAscii); });
}

// Classic subclassing (replacing the window procedure): under Wine the
// comctl32 subclass chain made each LB_ADDSTRING a hundred times slower.
struct Subclassed {
  Control* control;
  WNDPROC original;
};
static std::unordered_map<HWND, Subclassed>& SubclassMap() {
  static std::unordered_map<HWND, Subclassed> map;
  return map;
}

void Control::Subclass(HWND w) {
  WNDPROC old = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Control::SubclassProc)));
  SubclassMap()[w] = Subclassed{this, old};
}

void Control::Unsubclass(HWND w) {
  auto it = SubclassMap().find(w);
  if (it == SubclassMap().end()) return;
  SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.original));
  SubclassMap().erase(it);
}

LRESULT Control::CallOriginal(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  auto it = SubclassMap().find(w);
  if (it == SubclassMap().end()) return DefWindowProcW(w, msg, wp, lp);
  return CallWindowProcW(it->second.original, w, msg, wp, lp);
}

// Messages that change a control's text, entries, selection or check, from
// this program or another: resting timers must see them.
static bool ChangesValue(UINT msg) {
  switch (msg) {
    case WM_SETTEXT: case WM_CHAR: case WM_PASTE: case WM_CUT: case WM_CLEAR: case WM_UNDO:
    case EM_REPLACESEL: case EM_UNDO:
    case LB_ADDSTRING: case LB_INSERTSTRING: case LB_DELETESTRING: case LB_RESETCONTENT: case LB_SETCURSEL:
    case LB_SETSEL: case LB_SELECTSTRING: case LB_SELITEMRANGE: case LB_SELITEMRANGEEX: case LB_DIR:
    case LB_ADDFILE: case LB_SETCOUNT:
    case CB_ADDSTRING: case CB_INSERTSTRING: case CB_DELETESTRING: case CB_RESETCONTENT: case CB_SETCURSEL:
    case CB_SELECTSTRING: case CB_DIR:
    case BM_SETCHECK: case BM_CLICK:
      return true;
    default:
      return false;
  }
}

LRESULT CALLBACK Control::SubclassProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  auto it = SubclassMap().find(w);
  if (it == SubclassMap().end()) return DefWindowProcW(w, msg, wp, lp);
  if (ChangesValue(msg)) NoteChange();
  Control* c = it->second.control;
  bool handled = false;
  LRESULT r = c->Handle(w, msg, wp, lp, handled);
  if (handled) return r;
  return CallOriginal(w, msg, wp, lp);
}

static void MousePoint(LPARAM lp, int& x, int& y) {
  x = PixelsToTwipsX(GET_X_LPARAM(lp));
  y = PixelsToTwipsY(GET_Y_LPARAM(lp));
}

LRESULT Control::Handle(HWND w, UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
  switch (msg) {
    case WM_GETDLGCODE:
      break;
    case WM_KEYDOWN:
      if (wp == VK_RETURN) {
        // The key's character is swallowed from before the press on: it is
        // dispatched while the click runs (at a yield, in a modal box), when
        // the form may be disabled and would let it through as a KeyPress.
        if (form_->DefaultButton()) {
          handled = true;
          swallowChar_ = true;
          form_->PressDefault();
          return 0;
        }
      } else if (wp == VK_ESCAPE) {
        if (form_->PressCancel()) {
          handled = true;
          swallowChar_ = true;
          return 0;
        }
      } else if (wp == VK_TAB && !(GetKeyState(VK_CONTROL) & 0x8000)) {
        handled = true;
        swallowChar_ = true;
        form_->FocusNext(this, (GetKeyState(VK_SHIFT) & 0x8000) != 0);
        return 0;
      }
      break;
    case WM_CHAR: {
      const bool control = wp == 13 || wp == 10 || wp == 9 || wp == 27;
      if (control && swallowChar_) {
        swallowChar_ = false;
        handled = true;
        return 0;
      }
      // With a default button, Enter belongs to it and never reaches the control.
      if ((wp == 13 || wp == 10) && form_->DefaultButton()) {
        handled = true;
        return 0;
      }
      if (wp == 9) {
        handled = true;
        return 0;
      }
      int key = static_cast<int>(wp);
      RaiseKeyPress(key);
      handled = true;
      if (key == 0) return 0;
      return CallOriginal(w, msg, static_cast<WPARAM>(key), lp);
    }
    case WM_SETCURSOR:
      if (LOWORD(lp) == HTCLIENT && PointerCursor(mousePointer_)) {
        handled = true;
        ::SetCursor(LoadCursorW(nullptr, PointerCursor(mousePointer_)));
        return TRUE;
      }
      break;
    case WM_SYSCHAR:
      if (form_->PressAccessKey(static_cast<wchar_t>(wp))) {
        handled = true;
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (w == FocusWindow()) {
        handled = true;
        LRESULT r = CallOriginal(w, msg, wp, lp);
        detail::Raise(GotFocus);
        return r;
      }
      break;
    case WM_KILLFOCUS:
      if (w == FocusWindow()) {
        handled = true;
        LRESULT r = CallOriginal(w, msg, wp, lp);
        detail::Raise(LostFocus);
        return r;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE: {
      handled = true;
      LRESULT r = CallOriginal(w, msg, wp, lp);
      int x, y;
      MousePoint(lp, x, y);
      int button = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP   ? 1
                   : msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP ? 2
                   : msg == WM_MOUSEMOVE                          ? detail::MouseButtons(wp)
                                                                  : 4;
      auto& h = (msg == WM_MOUSEMOVE) ? MouseMove
                : (msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP) ? MouseUp
                                                                                     : MouseDown;
      detail::Raise(h, button, detail::ShiftState(), x, y);
      return r;
    }
    default:
      break;
  }
  return 0;
}

// --- helpers of the kinds ----------------------------------------------------

std::wstring detail::WindowText(HWND w) {
  int n = GetWindowTextLengthW(w);
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(w, &s[0], n + 1);
  s.resize(static_cast<size_t>(n > 0 ? n : 0));
  return s;
}

bool detail::SameText(HWND w, const std::wstring& text) {
  int n = GetWindowTextLengthW(w);
  if (n != static_cast<int>(text.size())) return false;
  return WindowText(w) == text;
}

void detail::PaintBehind(HWND child, Container* container, HDC dc, int width, int height) {
  POINT origin = {0, 0};
  HWND parent = GetParent(child);
  MapWindowPoints(child, parent, &origin, 1);
  if (container) container->PaintBackground(dc, origin.x, origin.y, width, height);
}

wchar_t detail::AccessKey(const std::wstring& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != L'&') continue;
    if (caption[i + 1] == L'&') {
      ++i;
      continue;
    }
    return static_cast<wchar_t>(std::towlower(caption[i + 1]));
  }
  return 0;
}

bool detail::OwnClassMouse(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  Control* c = detail::ControlOf(w);
  if (!c) return false;
  int x = PixelsToTwipsX(GET_X_LPARAM(lp)), y = PixelsToTwipsY(GET_Y_LPARAM(lp));
  switch (msg) {
    case WM_SETCURSOR:
      if (LOWORD(lp) != HTCLIENT || !PointerCursor(c->MousePointer())) return false;
      ::SetCursor(LoadCursorW(nullptr, PointerCursor(c->MousePointer())));
      return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      SetCapture(w);
      detail::Raise(c->MouseDown, msg == WM_LBUTTONDOWN ? 1 : 2, detail::ShiftState(), x, y);
      return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      bool captured = GetCapture() == w;
      if (captured) ReleaseCapture();
      detail::Raise(c->MouseUp, msg == WM_LBUTTONUP ? 1 : 2, detail::ShiftState(), x, y);
      RECT rc;
      GetClientRect(w, &rc);
      POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (msg == WM_LBUTTONUP && captured && PtInRect(&rc, pt) && detail::ControlOf(w) == c) c->RaiseClick();
      return true;
    }
    case WM_LBUTTONDBLCLK:
      detail::Raise(c->DblClick);
      return true;
    case WM_MOUSEMOVE:
      detail::Raise(c->MouseMove, detail::MouseButtons(wp), detail::ShiftState(), x, y);
      return true;
    default:
      return false;
  }
}

// Messages that children send to their container (form or picture box).
bool detail::RouteChildMessage(HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND:
      NoteChange();  // a notification may tell of a change the user made
      if (lp) {
        if (Control* c = ControlOf(reinterpret_cast<HWND>(lp))) {
          result = c->OnCommand(HIWORD(wp));
          return true;
        }
      }
      return false;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      if (Control* c = ControlOf(reinterpret_cast<HWND>(lp))) {
        HBRUSH brush = nullptr;
        if (c->OnColor(reinterpret_cast<HDC>(wp), brush)) {
          result = reinterpret_cast<LRESULT>(brush);
          return true;
        }
      }
      return false;
    case WM_NOTIFY: {
      NoteChange();
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lp);
      if (Control* c = header ? ControlOf(header->hwndFrom) : nullptr) return c->OnNotify(*header, result);
      return false;
    }
    case WM_DRAWITEM: {
      const DRAWITEMSTRUCT* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (Control* c = ControlOf(di->hwndItem)) {
        if (c->OnDrawItem(*di)) {
          result = TRUE;
          return true;
        }
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace tk
