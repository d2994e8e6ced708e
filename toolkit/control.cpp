// The control base: windows from the design table, places in twips, the
// mouse pointer, focus events, and the keys, which go to the form's keyboard
// rules (keys.cpp) before the control's own window.
#include "toolkit/internal.h"

#include <commctrl.h>

#include <cwctype>

namespace tk {

Control::Control(Form& form, const ControlSpec& design)
    : Window(design.name), form_(&form), spec_(design), kind_(design.kind) {
  // Inside a constructor a virtual call cannot reach a derived class, so the base version is named
  // outright. Fields of the derived kinds get their design values when Create calls ResetDesign.
  Control::ResetDesign();
}

Control::~Control() {
  // The derived parts are already destroyed here, so the base version is named, as in the
  // constructor.
  if (hwnd_) Control::DestroyWindowNow();
}

// Copies the design values into the working fields and leaves spec_ as it is, so a window created
// again starts from the design and not from what code changed meanwhile.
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

void Control::EnsureLoaded() { form_->EnsureLoaded(); }

void Control::Create(HWND parentWindow) {
  ResetDesign();
  fitted_ = nullptr;
  CreateWindowNow(parentWindow);
}

HFONT Control::FontHandle() const {
  if (fitted_) return fitted_;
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
  if (!w) Raise(automation::kOutOfMemory);
  Adopt(w);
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
  DestroyOwnWindow();
  fitted_ = nullptr;
}

LRESULT Control::OnCommand(WORD) { return 0; }
bool Control::OnNotify(const NMHDR&, LRESULT&) { return false; }
bool Control::OnAccessKey(wchar_t) { return false; }
bool Control::OnColor(HDC, HBRUSH&) { return false; }
bool Control::OnDrawItem(const DRAWITEMSTRUCT&) { return false; }
bool Control::TakesFocus() const { return detail::KindTakesFocus(kind_); }

// Fills in colours left at kDefaultColor from the given defaults. Text background and brush share
// one colour; otherwise the letters would stand in boxes of a different shade.
void Control::SetColors(HDC dc, HBRUSH& brush, COLORREF defBack, COLORREF defFore) {
  COLORREF back = ResolveColor(back_ != kDefaultColor ? back_ : defBack);
  COLORREF fore = ResolveColor(fore_ != kDefaultColor ? fore_ : defFore);
  SetTextColor(dc, fore);
  SetBkColor(dc, back);
  brush = detail::SolidBrush(back);
}

int Control::WindowHeightPixels() const { return PlaceHeightPixels(); }

void Control::ApplyPlace() {
  // Before the window exists the new place just stays in the fields, where CreateChild picks it
  // up.
  if (!hwnd_) return;
  MoveWindow(hwnd_, TwipsToPixelsX(left_), TwipsToPixelsY(top_), TwipsToPixelsX(width_), WindowHeightPixels(), TRUE);
}

void Control::SetLeft(int t) { form_->EnsureLoaded(); left_ = t; ApplyPlace(); }

void Control::SetVisible(bool v) {
  form_->EnsureLoaded();
  visible_ = v;
  // SW_SHOWNA shows the window without activating it, so making a control visible does not take
  // the activation from another window.
  if (hwnd_) ShowWindow(hwnd_, v ? SW_SHOWNA : SW_HIDE);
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

const wchar_t* Control::Pointer() const { return PointerCursor(mousePointer_); }

void Control::SetMousePointer(int p) {
  if (p != 0 && !PointerCursor(p)) Raise(automation::kInvalidPropertyValue);
  mousePointer_ = p;
}

void Control::SetFocus() {
  form_->EnsureLoaded();
  if (!hwnd_ || !TakesFocus() || !visible_ || !enabled_ || !form_->Visible() || !form_->Enabled() ||
      !IsWindowVisible(hwnd_) || !IsWindowEnabled(hwnd_))
    Raise(automation::kInvalidProcedureCall);
  ::SetFocus(FocusWindow());
}

void Control::RaiseClick() { detail::Raise(Click); }
void Control::RaiseKeyPress(int& keyAscii) {
  // The key goes by reference, so a handler can change it for the caller. With no handler attached
  // it stays as it was.
  if (KeyPress) detail::Guard([&] { KeyPress(keyAscii); });
}

void Control::Subclass(HWND w) { detail::ReplaceProcedure(w, &Control::SubclassProc); }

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

// Entry point for messages to a subclassed window. Handle either deals with the message fully,
// including any call of the original procedure, and sets handled, or leaves it so that the
// original is called here. Either way the original must not run twice.
LRESULT CALLBACK Control::SubclassProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  // Only controls subclass their windows.
  Control* c = static_cast<Control*>(detail::WindowOf(w));
  if (!c) return DefWindowProcW(w, msg, wp, lp);
  // Noted before Handle runs, so a message that Handle then swallows, such as a refused character,
  // counts as a change too.
  if (ChangesValue(msg)) NoteChange();
  bool handled = false;
  LRESULT r = c->Handle(w, msg, wp, lp, handled);
  if (handled) return r;
  return detail::CallOriginal(w, msg, wp, lp);
}

LRESULT Control::Handle(HWND w, UINT msg, WPARAM wp, LPARAM lp, bool& handled) {
  switch (msg) {
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SYSCHAR: {
      // A copy, because Route takes it by reference and may change it, while wp must stay as it
      // came.
      WPARAM key = wp;
      // True means the keyboard rules have used the key; the control's own window then never sees
      // it.
      if (detail::KeyRouter::Route(*form_, this, msg, key)) {
        handled = true;
        return 0;
      }
      // Key-down and system characters go on to the original procedure with their own wp; just
      // WM_CHAR is passed on with the changed key.
      if (msg != WM_CHAR) break;
      handled = true;  // the character as KeyPress left it
      return detail::CallOriginal(w, msg, key, lp);
    }
    case WM_SETCURSOR:
      if (SetPointer(lp)) {
        handled = true;
        // TRUE tells Windows the cursor is set; otherwise the default handling would put the class
        // cursor back.
        return TRUE;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Messages for a window other than FocusWindow() pass through without events, so a control
      // made of several windows does not report them here.
      if (w == FocusWindow()) {
        handled = true;
        // The original runs first, so the window has finished its own focus work before GotFocus
        // or LostFocus handlers run.
        LRESULT r = detail::CallOriginal(w, msg, wp, lp);
        detail::Raise(msg == WM_SETFOCUS ? GotFocus : LostFocus);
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
      // The window's own handling first (a list selects, a button presses).
      handled = true;
      LRESULT r = detail::CallOriginal(w, msg, wp, lp);
      RaiseMouse(msg, wp, lp);
      return r;
    }
    default:
      break;
  }
  return 0;
}

// --- what kinds share --------------------------------------------------------

void CaptionHolder::ResetDesign() {
  Control::ResetDesign();
  caption_ = spec_.caption ? spec_.caption : L"";
}

void CaptionHolder::FitCaption() {
  HWND w = hwnd_;
  if (!w) return;
  detail::CaptionPlace place;
  CaptionArea(place);
  // What lies over the control: its visible siblings above it, but not a
  // label that draws nothing (a hot spot).
  std::vector<RECT> obstacles;
  RECT client;
  GetClientRect(w, &client);
  for (HWND above = GetWindow(w, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
    if (!(GetWindowLongW(above, GWL_STYLE) & WS_VISIBLE)) continue;
    if (auto* label = dynamic_cast<const CaptionHolder*>(detail::ControlOf(above)))
      if (label->GetKind() == Kind::Label && label->Caption().empty()) continue;
    RECT r;
    GetWindowRect(above, &r);
    MapWindowPoints(HWND_DESKTOP, w, reinterpret_cast<POINT*>(&r), 2);
    RECT over;
    if (IntersectRect(&over, &r, &client)) obstacles.push_back(over);
  }
  const Container* c = parent_;
  const Font& design = font_.name ? font_ : c ? c->ContainerFont() : form_->ContainerFont();
  HFONT chosen = detail::FittedFont(w, design, caption_, place, obstacles);
  if (chosen == FontHandle()) return;
  fitted_ = chosen;
  SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), FALSE);
  InvalidateRect(w, nullptr, FALSE);
}

// Returns false for an unchanged caption, which lets the caller skip the window update and
// repaint.
bool CaptionHolder::TakeCaption(const std::wstring& text) {
  if (text == caption_) return false;
  caption_ = text;
  return true;
}

// The DC belongs to the child, so the fill starts at 0,0; x and y say where that area lies in the
// container, so the matching part of its picture is drawn and the child blends in.
void Container::PaintBackground(HDC dc, int x, int y, int width, int height) {
  RECT rc = {0, 0, width, height};
  const COLORREF back = ContainerBackColor();
  FillRect(dc, &rc, detail::SolidBrush(ResolveColor(back != kDefaultColor ? back : SysColor(COLOR_BTNFACE))));
  if (const Picture* picture = ContainerPicture()) picture->RenderPart(dc, x, y, width, height);
}

// --- helpers of the kinds ----------------------------------------------------

std::wstring detail::WindowText(HWND w) {
  int n = GetWindowTextLengthW(w);
  // One extra character leaves room for the terminating null. The length is then taken again from
  // GetWindowTextW, as the first figure may be larger than the real text; a failure gives an empty
  // string.
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(w, &s[0], n + 1);
  s.resize(static_cast<size_t>(n > 0 ? n : 0));
  return s;
}

bool detail::SameText(HWND w, const std::wstring& text) {
  int n = GetWindowTextLengthW(w);
  // Comparing lengths first spares copying a long text when the sizes already differ.
  if (n != static_cast<int>(text.size())) return false;
  return WindowText(w) == text;
}

void detail::PaintBehind(const Control& child, HDC dc, int width, int height) {
  HWND w = child.RawWindow();
  POINT origin = {0, 0};
  // Maps the child's client corner into its parent's coordinates: a borderless child placed at
  // 10,20 gives 10,20, the offset PaintBackground needs.
  MapWindowPoints(w, GetParent(w), &origin, 1);
  Container* container = child.Parent();
  // Without a container the form itself paints the background.
  if (!container) container = &child.ParentForm();
  container->PaintBackground(dc, origin.x, origin.y, width, height);
}

wchar_t detail::AccessKey(const std::wstring& caption) {
  // Stops one short of the end, so a trailing "&" marks no key. "&&" stands for a plain ampersand
  // and both are skipped: "Save && E&xit" gives 'x'. A caption without a mark gives 0.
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

// Messages that children send to their container (form or picture box).
bool detail::RouteChildMessage(HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND:
      NoteChange();  // a notification may tell of a change the user made
      // lp is 0 for menu and accelerator commands, which come from no control.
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
        // When a control declines to colour itself, false is returned and the brush is dropped.
        if (c->OnColor(reinterpret_cast<HDC>(wp), brush)) {
          result = reinterpret_cast<LRESULT>(brush);
          return true;
        }
      }
      return false;
    case WM_NOTIFY: {
      NoteChange();
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lp);
      // Here the control itself decides through its return value whether the notification is
      // settled, and fills result.
      if (Control* c = header ? ControlOf(header->hwndFrom) : nullptr) return c->OnNotify(*header, result);
      return false;
    }
    case WM_DRAWITEM: {
      const DRAWITEMSTRUCT* di = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
      if (Control* c = ControlOf(di->hwndItem)) {
        // Just controls that draw themselves, such as graphical buttons, return true; the base
        // version declines.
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
