// The intrinsic controls: labels, text, combo and list boxes, buttons, check
// and option buttons, picture and image boxes, the drive list and timers.
#include "internal.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

namespace tk {

using detail::Guard;

// The length is asked first to size the buffer, with one character more for the terminator that
// GetWindowTextW writes. The system may report a length larger than the real one, so the second n,
// the count actually copied, decides the final size; zero gives an empty string.
static std::wstring WindowText(HWND w) {
  int n = GetWindowTextLengthW(w);
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  n = GetWindowTextW(w, &s[0], n + 1);
  s.resize(static_cast<size_t>(n > 0 ? n : 0));
  return s;
}

// Compares lengths before fetching anything, so a text of another length costs one call and no
// copy. The setters use it to leave a window alone when it already shows the text.
static bool SameText(HWND w, const std::wstring& text) {
  int n = GetWindowTextLengthW(w);
  if (n != static_cast<int>(text.size())) return false;
  return WindowText(w) == text;
}

// Paints what lies behind a child: its container's colour and picture.
static void PaintBehind(HWND child, Container* container, HDC dc, int width, int height) {
  // The child's client origin, not its window corner, is mapped into the parent, so a border does
  // not shift the picture. A child whose client area begins at (30, 20) gets the container's
  // background from (30, 20) on, and it joins up with what the container paints around it.
  POINT origin = {0, 0};
  HWND parent = GetParent(child);
  MapWindowPoints(child, parent, &origin, 1);
  if (container) container->PaintBackground(dc, origin.x, origin.y, width, height);
}

// --- Label -----------------------------------------------------------------

void Label::ResetDesign() {
  Control::ResetDesign();
  caption_ = spec_.caption ? spec_.caption : L"";
  align_ = spec_.settings.align;
}

// ResetDesign runs first because the window is built from caption_, which must hold the design's
// text again when a form is loaded anew.
void Label::CreateWindowNow(HWND parentWindow) {
  ResetDesign();
  DWORD style = spec_.settings.border == Border::Single ? WS_BORDER : 0;
  CreateChild(parentWindow, detail::kLabelClass, style, 0, caption_);
}

// A queued flush refers to this label, so it has to be withdrawn before the object goes.
Label::~Label() { detail::CancelFlush(this); }

// The pending mark is dropped together with the flush. Left set, it would make a later window of
// this label answer for its text from caption_ without a reason.
void Label::DestroyWindowNow() {
  detail::CancelFlush(this);
  textPending_ = false;
  Control::DestroyWindowNow();
}

// Creating the window takes the caption from the design again, so the form is loaded before the
// new text is compared and stored; otherwise the load would overwrite it. An equal text ends here
// and raises no Change. Without a window the caption is just kept.
void Label::SetCaption(const std::wstring& text) {
  form_->EnsureLoaded();
  if (text == caption_) return;
  caption_ = text;
  if (hwnd_) {
    // The window answers with the new caption at once; its system copy and
    // its paint follow at the next repaint moment (a mirror writes captions
    // many times a second, and each copy is a round trip to the system).
    textPending_ = true;
    detail::RequestFlush(this);
  }
  detail::Raise(Change);
}

// Brings the system's copy of the text and the picture on screen up to caption_. However many
// captions were set since the last turn, one copy and one paint are made, of the latest.
void Label::CatchUp() {
  if (!hwnd_) return;
  if (textPending_) {
    // The text goes straight to DefWindowProcW, past this class's own WM_SETTEXT case, which would
    // invalidate the window and bring a second paint. The hidden label gets its system copy too,
    // since this stands before the visibility test.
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

void Label::SetAlignment(Align a) {
  form_->EnsureLoaded();
  align_ = a;
  // No erase is asked for, as Draw covers the whole client area itself.
  if (hwnd_) InvalidateRect(hwnd_, nullptr, FALSE);
}

// One off-screen bitmap for every label's paint, grown to the largest label
// and kept: making a bitmap for each paint costs more than the paint.
static HDC LabelBuffer(HDC compatible, int width, int height) {
  // The buffer's contents last until the next label draws, so a caller has to copy them out before
  // anything else asks for it. Returns nullptr when the system gives no DC or bitmap.
  static HDC mem = nullptr;
  static HBITMAP bmp = nullptr;
  static int haveWidth = 0, haveHeight = 0;
  if (!mem) mem = CreateCompatibleDC(compatible);
  if (!mem) return nullptr;
  if (width > haveWidth || height > haveHeight) {
    // Each side grows on its own: after a label of 200 by 20 pixels, one of 100 by 40 makes the
    // bitmap 200 by 40, so it fits both and neither causes another bitmap later.
    const int w = std::max(width, haveWidth), h = std::max(height, haveHeight);
    HBITMAP bigger = CreateCompatibleBitmap(compatible, w, h);
    if (!bigger) return nullptr;
    // The new bitmap is selected before the old one is deleted, because a bitmap still selected
    // into a DC cannot be deleted. When creation fails above, the old bitmap and its sizes stay
    // valid for smaller labels.
    SelectObject(mem, bigger);
    if (bmp) DeleteObject(bmp);
    bmp = bigger;
    haveWidth = w;
    haveHeight = h;
  }
  return mem;
}

// Composes background and text in the shared buffer and copies the result in one step, so the
// screen does not show the empty background in between. Both WM_PAINT and CatchUp come here. An
// empty client area or a missing buffer draws nothing.
void Label::Draw(HDC dc) {
  RECT rc;
  GetClientRect(hwnd_, &rc);
  if (rc.right <= 0 || rc.bottom <= 0) return;
  HDC mem = LabelBuffer(dc, rc.right, rc.bottom);
  if (!mem) return;
  // A transparent label still fills every pixel, with its container's background instead of a
  // colour. It has to, since the buffer holds whatever the previous label left there.
  if (spec_.settings.transparent) {
    PaintBehind(hwnd_, parent_ ? parent_ : static_cast<Container*>(form_), mem, rc.right, rc.bottom);
  } else {
    COLORREF back = ResolveColor(back_ != kDefaultColor ? back_ : SysColor(COLOR_BTNFACE));
    FillRect(mem, &rc, detail::SolidBrush(back));
  }
  HGDIOBJ oldFont = SelectObject(mem, FontHandle());
  SetBkMode(mem, TRANSPARENT);
  COLORREF fore = ResolveColor(fore_ != kDefaultColor ? fore_ : SysColor(COLOR_BTNTEXT));
  SetTextColor(mem, IsWindowEnabled(hwnd_) ? fore : GetSysColor(COLOR_GRAYTEXT));
  UINT format = DT_WORDBREAK | DT_EXPANDTABS |
                (align_ == Align::Center ? DT_CENTER : align_ == Align::Right ? DT_RIGHT : DT_LEFT);
  RECT text = rc;
  DrawTextW(mem, caption_.c_str(), static_cast<int>(caption_.size()), &text, format);
  // The DC outlives this call, so the label's font is taken out of it again; a font that stays
  // selected could not be deleted.
  SelectObject(mem, oldFont);
  // The buffer may be larger than this label; just the label's own part is copied.
  BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
}

// Mouse events of our own window classes (labels, picture and image boxes).
static bool OwnClassMouse(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  Control* c = detail::ControlOf(w);
  if (!c) return false;
  // The macros keep the sign of the coordinates. While the mouse is captured, a point left of or
  // above the window is negative and must not turn into a large positive number.
  int x = PixelsToTwipsX(GET_X_LPARAM(lp)), y = PixelsToTwipsY(GET_Y_LPARAM(lp));
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // Capture brings the button-up message here even when the mouse has left the window by then,
      // and it marks that the press began on this control.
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
      // A click is a left press and release on the same control, with the release inside it. The
      // handler of MouseUp may have unloaded the form, so the window is looked up again and
      // compared with c before c is used.
      if (msg == WM_LBUTTONUP && captured && PtInRect(&rc, pt) && detail::ControlOf(w) == c) c->RaiseClick();
      return true;
    }
    // The second press of a double click takes no capture, so the release after it raises MouseUp
    // but no second Click.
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

LRESULT CALLBACK LabelWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) { return Label::WindowProc(w, msg, wp, lp); }

LRESULT CALLBACK Label::WindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  Label* self = static_cast<Label*>(detail::ControlOf(w));
  // Until hwnd_ names this very window, for instance while it is being created, messages get the
  // system's treatment and neither caption_ nor Draw is used.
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
      // Reported as erased without drawing, because Draw fills the whole area; erasing first would
      // flicker.
      return 1;
    case WM_GETTEXTLENGTH:
      // The system still holds the older text at this point, so length and text are both answered
      // from caption_ and agree with each other.
      if (self && self->textPending_) return static_cast<LRESULT>(self->caption_.size());
      return DefWindowProcW(w, msg, wp, lp);
    case WM_GETTEXT:
      if (self && self->textPending_) {
        // As the system answers: as much as fits, always terminated.
        auto* buf = reinterpret_cast<wchar_t*>(lp);
        const size_t room = static_cast<size_t>(wp);
        if (!buf || room == 0) return 0;
        // One place is kept for the terminator: with room for 4 characters, "Hello" is answered as
        // "Hel" and a zero, and the result is 3.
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
      // The text colour depends on the enabled state, so the label is drawn again when that
      // changes.
      InvalidateRect(w, nullptr, FALSE);
      return 0;
    default:
      if (OwnClassMouse(w, msg, wp, lp)) return 0;
      return DefWindowProcW(w, msg, wp, lp);
  }
}

// --- TextBox ---------------------------------------------------------------

void TextBox::ResetDesign() {
  Control::ResetDesign();
  locked_ = spec_.settings.locked;
}

void TextBox::CreateWindowNow(HWND parentWindow) {
  ResetDesign();
  const Settings& s = spec_.settings;
  DWORD style = ES_LEFT | (s.align == Align::Center ? ES_CENTER : s.align == Align::Right ? ES_RIGHT : 0);
  if (s.multiLine) {
    style |= ES_MULTILINE | ES_WANTRETURN | (s.vScroll ? (WS_VSCROLL | ES_AUTOVSCROLL) : ES_AUTOVSCROLL);
    if (s.hScroll) style |= WS_HSCROLL | ES_AUTOHSCROLL;
  } else {
    style |= ES_AUTOHSCROLL;
  }
  if (locked_) style |= ES_READONLY;
  // Any border setting but None gives the sunken client edge, so Default and Single look alike
  // here.
  DWORD ex = s.border == Border::None ? 0 : WS_EX_CLIENTEDGE;
  std::wstring text = spec_.caption ? spec_.caption : L"";
  if (s.multiLine) {  // a multi-line edit shows CR LF line breaks; lone LFs become CR LF
    std::wstring fixed;
    for (size_t i = 0; i < text.size(); ++i) {
      // The test looks at the source text, not at the result: two lone LFs in a row become CR LF
      // CR LF, while an existing CR LF passes unchanged. The check for i == 0 keeps the look back
      // inside the string.
      if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) fixed += L'\r';
      fixed += text[i];
    }
    text.swap(fixed);
  }
  HWND w = CreateChild(parentWindow, L"EDIT", style, ex, text);
  // Zero lifts the edit control's default limit on typed text to the largest it allows.
  SendMessageW(w, EM_LIMITTEXT, 0, 0);
  Subclass(w);
}

std::wstring TextBox::Text() { return WindowText(hWnd()); }
void TextBox::SetText(const std::wstring& text) {
  HWND w = hWnd();
  // Setting a text again would move the caret to the start and drop the selection, so an equal one
  // is left alone.
  if (SameText(w, text)) return;
  SetWindowTextW(w, text.c_str());
}
void TextBox::SetLocked(bool l) {
  locked_ = l;
  SendMessageW(hWnd(), EM_SETREADONLY, l, 0);
}
int TextBox::SelStart() {
  // The positions are fetched through pointers because the message's return value has just 16 bits
  // for each, too few for a long text.
  DWORD start = 0, end = 0;
  SendMessageW(hWnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(start);
}
void TextBox::SetSelStart(int i) {
  if (i < 0) Raise(380);
  // Equal start and end place the caret without selecting anything; the next message scrolls it
  // into view.
  SendMessageW(hWnd(), EM_SETSEL, i, i);
  SendMessageW(hwnd_, EM_SCROLLCARET, 0, 0);
}
int TextBox::SelLength() {
  DWORD start = 0, end = 0;
  SendMessageW(hWnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end - start);
}
void TextBox::SetSelLength(int n) {
  if (n < 0) Raise(380);
  int start = SelStart();
  // The start of the selection stays and its end moves: with the start at 4, a length of 3 selects
  // positions 4 to 7, and 0 leaves just the caret.
  SendMessageW(hwnd_, EM_SETSEL, start, start + n);
}
LRESULT TextBox::OnCommand(WORD code) {
  if (code == EN_CHANGE) detail::Raise(Change);
  return 0;
}
bool TextBox::OnColor(HDC dc, HBRUSH& brush) {
  SetColors(dc, brush, SysColor(COLOR_WINDOW), SysColor(COLOR_WINDOWTEXT));
  return true;
}

// --- ComboBox --------------------------------------------------------------

void ComboBox::ResetDesign() {
  Control::ResetDesign();
  edit_ = nullptr;
}

void ComboBox::CreateWindowNow(HWND parentWindow) {
  ResetDesign();
  const Settings& s = spec_.settings;
  DWORD style = WS_VSCROLL | CBS_AUTOHSCROLL |
                (s.comboStyle == ComboStyle::DropdownList ? CBS_DROPDOWNLIST
                 : s.comboStyle == ComboStyle::Simple     ? CBS_SIMPLE
                                                          : CBS_DROPDOWN);
  if (s.sorted) style |= CBS_SORT;
  HWND w = CreateChild(parentWindow, L"COMBOBOX", style, 0, L"");
  ApplyPlace();
  // The index -1 addresses the closed field rather than the list's rows. The field is made six
  // pixels lower than the design's height, so 21 pixels give 15; when 8 or fewer would remain, the
  // system's own height stays.
  int itemHeight = PlaceHeightPixels() - 6;
  if (itemHeight > 8) SendMessageW(w, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), itemHeight);
  for (const wchar_t* item : s.items) SendMessageW(w, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  COMBOBOXINFO info = {};
  info.cbSize = sizeof(info);
  if (GetComboBoxInfo(w, &info)) {
    // A combo box with an edit field keeps the keyboard focus in that inner window, so it needs
    // the keyboard handling as well as the combo itself. Mapping it and the drop-down list to this
    // object lets messages for either find their control. Without a separate edit window edit_
    // stays null.
    if (info.hwndItem && info.hwndItem != w) {
      edit_ = info.hwndItem;
      detail::MapWindow(edit_, this);
      Subclass(edit_);
    }
    if (info.hwndList) detail::MapWindow(info.hwndList, this);
    list_ = info.hwndList;
  }
  Subclass(w);
  // A drop-down list has no editable text, so its caption from the design is not applied.
  if (spec_.caption && *spec_.caption && s.comboStyle != ComboStyle::DropdownList)
    SetWindowTextW(w, spec_.caption);
}

// The inner windows go down with the combo box, so their subclassing and mappings are undone while
// the handles are still valid, before the base class destroys it.
void ComboBox::DestroyWindowNow() {
  if (edit_) {
    Unsubclass(edit_);
    detail::UnmapWindow(edit_);
  }
  if (list_) detail::UnmapWindow(list_);
  edit_ = list_ = nullptr;
  Control::DestroyWindowNow();
}

// The edit field takes the keys when there is one; a drop-down list takes them itself.
HWND ComboBox::FocusWindow() const { return edit_ ? edit_ : hwnd_; }

std::wstring ComboBox::Text() { return WindowText(hWnd()); }
void ComboBox::SetText(const std::wstring& text) {
  HWND w = hWnd();
  if (spec_.settings.comboStyle == ComboStyle::DropdownList) {
    // Starting at -1 searches the whole list for an entry equal to the text, ignoring case.
    // Choosing it this way sends no notification, so neither Click nor Change follows; a text not
    // in the list is error 383.
    LRESULT i = SendMessageW(w, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (i == CB_ERR) Raise(383, L"'Text' property is read-only");
    SendMessageW(w, CB_SETCURSEL, i, 0);
    return;
  }
  if (SameText(w, text)) return;
  SetWindowTextW(w, text.c_str());
}
void ComboBox::AddItem(const std::wstring& item, int index) {
  HWND w = hWnd();
  int count = static_cast<int>(SendMessageW(w, CB_GETCOUNT, 0, 0));
  // An index of -1 adds at the end, or at the sorted place in a sorted box; count itself is
  // allowed and inserts after the last entry. With 3 entries, 0 to 3 are valid places.
  if (index < -1 || index > count) Raise(5);
  if (count >= kListCapacity) Raise(7);
  LRESULT r = index < 0 ? SendMessageW(w, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()))
                        : SendMessageW(w, CB_INSERTSTRING, index, reinterpret_cast<LPARAM>(item.c_str()));
  if (r == CB_ERR || r == CB_ERRSPACE) Raise(7);
}
void ComboBox::RemoveItem(int index) {
  HWND w = hWnd();
  if (index < 0 || index >= static_cast<int>(SendMessageW(w, CB_GETCOUNT, 0, 0))) Raise(5);
  SendMessageW(w, CB_DELETESTRING, index, 0);
}
void ComboBox::Clear() { SendMessageW(hWnd(), CB_RESETCONTENT, 0, 0); }
int ComboBox::ListCount() { return static_cast<int>(SendMessageW(hWnd(), CB_GETCOUNT, 0, 0)); }
int ComboBox::ListIndex() { return static_cast<int>(SendMessageW(hWnd(), CB_GETCURSEL, 0, 0)); }
void ComboBox::SetListIndex(int index) {
  HWND w = hWnd();
  if (index < -1 || index >= static_cast<int>(SendMessageW(w, CB_GETCOUNT, 0, 0))) Raise(380);
  SendMessageW(w, CB_SETCURSEL, index, 0);
  // CB_SETCURSEL does not notify the parent, so Click is raised here, also when the index is the
  // one already chosen. An index of -1 clears the choice.
  RaiseClick();
}
std::wstring ComboBox::List(int index) {
  HWND w = hWnd();
  LRESULT n = SendMessageW(w, CB_GETLBTEXTLEN, index, 0);
  // The length excludes the terminator, so the buffer below gets one character more and is cut
  // back to the count copied. An index outside the list gives an empty string, not an error.
  if (index < 0 || n == CB_ERR) return {};
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  n = SendMessageW(w, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(&s[0]));
  s.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return s;
}
LRESULT ComboBox::OnCommand(WORD code) {
  if (code == CBN_SELCHANGE) {
    RaiseClick();
    // The edit shows the chosen entry only after this notification; Change
    // follows the new text as a user would see it.
    detail::Raise(Change);
  } else if (code == CBN_EDITCHANGE) {
    detail::Raise(Change);
  }
  return 0;
}
bool ComboBox::OnColor(HDC dc, HBRUSH& brush) {
  SetColors(dc, brush, SysColor(COLOR_WINDOW), SysColor(COLOR_WINDOWTEXT));
  return true;
}

// --- ListBox ---------------------------------------------------------------

void ListBox::CreateWindowNow(HWND parentWindow) {
  ResetDesign();
  const Settings& s = spec_.settings;
  // LBS_NOINTEGRALHEIGHT keeps the height of the design; otherwise the system would shrink the
  // list to whole rows.
  DWORD style = LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
  if (s.sorted) style |= LBS_SORT;
  // A multi-column list scrolls sideways, so the horizontal bar takes the place of the vertical
  // one.
  if (s.columns > 0) style = (style & ~WS_VSCROLL) | LBS_MULTICOLUMN | WS_HSCROLL;
  DWORD ex = s.border == Border::None ? 0 : WS_EX_CLIENTEDGE;
  HWND w = CreateChild(parentWindow, L"LISTBOX", style, ex, L"");
  if (s.columns > 0) {
    RECT rc;
    GetClientRect(w, &rc);
    // The client width is shared out in whole pixels: 200 pixels for 3 columns give 66 each. A
    // very narrow list still gets a width of 1.
    SendMessageW(w, LB_SETCOLUMNWIDTH, std::max<LONG>(1, rc.right / s.columns), 0);
  }
  for (const wchar_t* item : s.items) SendMessageW(w, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  Subclass(w);
}

// The suspended mark must not outlive the window. Left set, it would make SuspendRedraw return at
// once for the next window, with no flush requested for its changes.
void ListBox::DestroyWindowNow() {
  detail::CancelFlush(this);
  suspended_ = false;
  Control::DestroyWindowNow();
}

// Called before each change to the list, but just the first of a burst does anything: it notes
// what is on screen, turns painting off and asks for a flush. The state must be read before the
// change, or there would be nothing to compare with later.
void ListBox::SuspendRedraw() {
  if (suspended_ || !hwnd_) return;
  if (!IsWindowVisible(hwnd_)) return;  // hidden lists do not paint anyway
  // What is on screen now, to tell at the repaint which parts the burst changed.
  shownTop_ = static_cast<int>(SendMessageW(hwnd_, LB_GETTOPINDEX, 0, 0));
  RECT rc;
  GetClientRect(hwnd_, &rc);
  const int rowHeight = std::max(1, static_cast<int>(SendMessageW(hwnd_, LB_GETITEMHEIGHT, 0, 0)));
  // Rounds up: 100 pixels with rows of 16 give (100 + 15) / 16 = 7, six whole rows and the part of
  // a seventh.
  shownRows_ = (rc.bottom + rowHeight - 1) / rowHeight;  // a part-shown last row counts
  rowsChanged_ = false;
  SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
  suspended_ = true;
  detail::RequestFlush(this);
}

// Notes whether a change can be seen. With top row 10 and 7 rows shown, rows 10 to 16 are on
// screen: an entry added at 17 or later leaves them as they are, one at 16 or before alters or
// shifts them. A negative index stands for a change that may show anywhere.
void ListBox::NoteChangeAt(int index) {
  if (!suspended_) return;
  // Several columns lay rows out across; any change may show there.
  if (index < 0 || spec_.settings.columns > 0 || index < shownTop_ + shownRows_) rowsChanged_ = true;
}

// Ends the burst. The mark is cleared first, so a second call does nothing. When entries were just
// added below the visible part, the rows are not painted again, which saves most of the cost of
// filling a long list.
void ListBox::FlushRedraw() {
  if (!suspended_) return;
  suspended_ = false;
  detail::CancelFlush(this);
  if (!hwnd_) return;
  // The top row is compared as well, because the list may have scrolled during the burst with no
  // visible entry changed.
  const bool rowsChanged = rowsChanged_ || spec_.settings.columns > 0 ||
                           static_cast<int>(SendMessageW(hwnd_, LB_GETTOPINDEX, 0, 0)) != shownTop_;
  SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);  // draws the scroll bar
  if (rowsChanged) {
    // Painted now, so that the repaint moment holds the whole cost of it.
    InvalidateRect(hwnd_, nullptr, TRUE);
    UpdateWindow(hwnd_);
  }
}

void ListBox::AddItem(const std::wstring& item, int index) {
  HWND w = hWnd();
  int count = static_cast<int>(SendMessageW(w, LB_GETCOUNT, 0, 0));
  if (index < -1 || index > count) Raise(5);
  if (count >= kListCapacity) Raise(7);
  // The refusals come before this, so a call with a bad index or a full list does not turn
  // painting off.
  SuspendRedraw();
  LRESULT r = index < 0 ? SendMessageW(w, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()))
                        : SendMessageW(w, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(item.c_str()));
  if (r == LB_ERR || r == LB_ERRSPACE) Raise(7);
  // The place is taken from the answer, not from the argument: with index -1 a sorted list may
  // have put the entry among the visible rows.
  NoteChangeAt(static_cast<int>(r));
}
void ListBox::RemoveItem(int index) {
  HWND w = hWnd();
  if (index < 0 || index >= static_cast<int>(SendMessageW(w, LB_GETCOUNT, 0, 0))) Raise(5);
  SuspendRedraw();
  SendMessageW(w, LB_DELETESTRING, index, 0);
  // Removing an entry can shift rows or pull the list up when it gets shorter, so it counts as
  // visible wherever it was.
  NoteChangeAt(-1);
}
void ListBox::Clear() {
  HWND w = hWnd();
  SuspendRedraw();
  SendMessageW(w, LB_RESETCONTENT, 0, 0);
  NoteChangeAt(-1);
}
int ListBox::ListCount() { return static_cast<int>(SendMessageW(hWnd(), LB_GETCOUNT, 0, 0)); }
int ListBox::ListIndex() { return static_cast<int>(SendMessageW(hWnd(), LB_GETCURSEL, 0, 0)); }
void ListBox::SetListIndex(int index) {
  HWND w = hWnd();
  if (index < -1 || index >= static_cast<int>(SendMessageW(w, LB_GETCOUNT, 0, 0))) Raise(380);
  SendMessageW(w, LB_SETCURSEL, index, 0);
  // LB_SETCURSEL sends no notification, so a choice made by code raises Click here, as
  // LBN_SELCHANGE does for one made by the user.
  RaiseClick();
}
std::wstring ListBox::List(int index) {
  HWND w = hWnd();
  LRESULT n = SendMessageW(w, LB_GETTEXTLEN, index, 0);
  if (index < 0 || n == LB_ERR) return {};
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  n = SendMessageW(w, LB_GETTEXT, index, reinterpret_cast<LPARAM>(&s[0]));
  s.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return s;
}
// With nothing chosen ListIndex is -1, and List answers that with an empty string.
std::wstring ListBox::Text() { return List(ListIndex()); }
int ListBox::TopIndex() { return static_cast<int>(SendMessageW(hWnd(), LB_GETTOPINDEX, 0, 0)); }
void ListBox::SetTopIndex(int i) {
  if (i < 0) Raise(380);
  SendMessageW(hWnd(), LB_SETTOPINDEX, i, 0);
}
LRESULT ListBox::OnCommand(WORD code) {
  if (code == LBN_SELCHANGE) RaiseClick();
  else if (code == LBN_DBLCLK) detail::Raise(DblClick);
  return 0;
}
bool ListBox::OnColor(HDC dc, HBRUSH& brush) {
  SetColors(dc, brush, SysColor(COLOR_WINDOW), SysColor(COLOR_WINDOWTEXT));
  return true;
}

// --- CommandButton ---------------------------------------------------------

void CommandButton::ResetDesign() {
  Control::ResetDesign();
  caption_ = spec_.caption ? spec_.caption : L"";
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
  if (text == caption_) return;
  caption_ = text;
  SetWindowTextW(w, text.c_str());
  InvalidateRect(w, nullptr, FALSE);
}
// Keeps at most one default button after a call with true: every other command button of the form
// is set to false first. Those calls skip the loop, so the recursion ends after one level.
void CommandButton::SetDefault(bool d) {
  form_->EnsureLoaded();
  if (d) {
    for (auto& c : form_->Controls()) {
      if (c.get() != this && c->GetKind() == Kind::CommandButton)
        static_cast<CommandButton*>(c.get())->SetDefault(false);
    }
  }
  isDefault_ = d;
  if (hwnd_) {
    // A graphical button is skipped because BM_SETSTYLE would replace its owner-draw style; it
    // shows the default state through the black frame in OnDrawItem.
    if (!spec_.settings.graphical) SendMessageW(hwnd_, BM_SETSTYLE, d ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    InvalidateRect(hwnd_, nullptr, FALSE);
  }
}
// Clicks the button from code without involving its window; a disabled button ignores it.
void CommandButton::Press() {
  if (!Enabled()) return;
  RaiseClick();
}
LRESULT CommandButton::OnCommand(WORD code) {
  if (code == BN_CLICKED) RaiseClick();
  return 0;
}
bool CommandButton::OnColor(HDC dc, HBRUSH& brush) {
  SetColors(dc, brush, SysColor(COLOR_BTNFACE), SysColor(COLOR_BTNTEXT));
  return true;
}
// Draws a graphical button from the outside in: back colour, black frame, raised or sunken edge,
// caption, focus rectangle. Each step works on the rectangle the one before left over, so their
// order matters.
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
  RECT text = rc;
  InflateRect(&text, -3, -3);
  // The caption moves one pixel right and down with the sunken edge, which makes the button look
  // pushed in.
  if (pressed) OffsetRect(&text, 1, 1);
  HGDIOBJ oldFont = SelectObject(dc, FontHandle());
  SetBkMode(dc, TRANSPARENT);
  COLORREF fore = ResolveColor(fore_ != kDefaultColor ? fore_ : SysColor(COLOR_BTNTEXT));
  SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : fore);
  // DT_CALCRECT overwrites the rectangle it is given, so a copy is measured. The caption may wrap,
  // and DrawTextW centres vertically just for single lines, so the height is worked out by hand.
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

// --- CheckBox --------------------------------------------------------------

void CheckBox::ResetDesign() {
  Control::ResetDesign();
  caption_ = spec_.caption ? spec_.caption : L"";
  value_ = spec_.settings.value;
}
void CheckBox::CreateWindowNow(HWND parentWindow) {
  ResetDesign();
  // BS_3STATE is not the automatic style: the window does not change its mark on a click, so
  // value_ stays the one source of the state and SetValue moves both.
  HWND w = CreateChild(parentWindow, L"BUTTON", BS_3STATE | BS_MULTILINE, 0, caption_);
  SendMessageW(w, BM_SETCHECK, value_, 0);
  Subclass(w);
}
// The window is fetched before the comparison, since its creation sets value_ from the design.
// Click is raised on a real change, whether code or the user made it; BM_SETCHECK itself sends no
// notification.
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
  if (text == caption_) return;
  caption_ = text;
  SetWindowTextW(w, text.c_str());
}
LRESULT CheckBox::OnCommand(WORD code) {
  // A user's click turns 0 into 1 and both 1 and 2 into 0, so the greyed state 2 comes from code
  // or the design alone.
  if (code == BN_CLICKED) SetValue(value_ == 0 ? 1 : 0);
  return 0;
}
bool CheckBox::OnColor(HDC dc, HBRUSH& brush) {
  SetColors(dc, brush, SysColor(COLOR_BTNFACE), SysColor(COLOR_BTNTEXT));
  return true;
}

// --- OptionButton ----------------------------------------------------------

void OptionButton::ResetDesign() {
  Control::ResetDesign();
  caption_ = spec_.caption ? spec_.caption : L"";
  value_ = spec_.settings.value != 0;
}
void OptionButton::CreateWindowNow(HWND parentWindow) {
  ResetDesign();
  HWND w = CreateChild(parentWindow, L"BUTTON", BS_RADIOBUTTON | BS_MULTILINE, 0, caption_);
  SendMessageW(w, BM_SETCHECK, value_ ? BST_CHECKED : BST_UNCHECKED, 0);
  Subclass(w);
}
// Selecting one button clears the others in the same container, so groups in different picture
// boxes do not affect each other. Setting false clears this one, selects no other and raises no
// Click.
void OptionButton::SetValue(bool v) {
  HWND w = hWnd();
  if (v == value_) return;
  value_ = v;
  SendMessageW(w, BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED, 0);
  if (!v) return;
  for (auto& c : form_->Controls()) {
    if (c.get() != this && c->GetKind() == Kind::OptionButton && c->Parent() == parent_) {
      auto* other = static_cast<OptionButton*>(c.get());
      if (other->value_) {
        // Written directly instead of through SetValue, as the other button needs no event. Its
        // window may not exist yet while the form is being built; its value is cleared all the
        // same.
        other->value_ = false;
        if (other->hwnd_) SendMessageW(other->hwnd_, BM_SETCHECK, BST_UNCHECKED, 0);
      }
    }
  }
  RaiseClick();
}
void OptionButton::SetCaption(const std::wstring& text) {
  HWND w = hWnd();
  if (text == caption_) return;
  caption_ = text;
  SetWindowTextW(w, text.c_str());
}
LRESULT OptionButton::OnCommand(WORD code) {
  // A click on the button already selected ends in SetValue without an event, as nothing changes.
  if (code == BN_CLICKED) SetValue(true);
  return 0;
}
bool OptionButton::OnColor(HDC dc, HBRUSH& brush) {
  SetColors(dc, brush, SysColor(COLOR_BTNFACE), SysColor(COLOR_BTNTEXT));
  return true;
}

// --- PictureBox ------------------------------------------------------------

void PictureBox::CreateWindowNow(HWND parentWindow) {
  ResetDesign();
  picture_.reset();
  const Settings& s = spec_.settings;
  DWORD ex = s.border == Border::None ? 0 : WS_EX_CLIENTEDGE;
  // WS_CLIPCHILDREN keeps the background from being painted over the controls inside.
  // WS_EX_CONTROLPARENT lets dialog-style keyboard navigation reach them.
  CreateChild(parentWindow, detail::kPictureClass, WS_CLIPCHILDREN, ex | WS_EX_CONTROLPARENT, L"");
  // A resource takes precedence when the design names both a resource and a file.
  if (s.pictureResource) picture_ = LoadPictureResource(s.pictureResource);
  else if (s.pictureFile) picture_ = LoadPicture(s.pictureFile);
}
void PictureBox::DestroyWindowNow() {
  picture_.reset();
  Control::DestroyWindowNow();
}
void PictureBox::SetPicture(PicturePtr p) {
  HWND w = hWnd();
  picture_ = std::move(p);
  // The children are repainted too, because transparent labels and image boxes inside show this
  // picture behind them.
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}
// Serves the box itself with (0, 0) and its children with their own position. The fill always
// starts at the origin of dc, while x and y choose the part of the picture that belongs there.
void PictureBox::PaintBackground(HDC dc, int x, int y, int width, int height) {
  RECT rc = {0, 0, width, height};
  COLORREF back = ResolveColor(back_ != kDefaultColor ? back_ : SysColor(COLOR_BTNFACE));
  FillRect(dc, &rc, detail::SolidBrush(back));
  if (picture_) picture_->RenderPart(dc, x, y, width, height);
}
// Without a font of its own the box takes its container's, so the question climbs through nested
// boxes until one has a font or the form answers.
const Font& PictureBox::ContainerFont() const {
  if (font_.name) return font_;
  return parent_ ? parent_->ContainerFont() : form_->ContainerFont();
}
COLORREF PictureBox::ContainerBackColor() const { return back_; }

LRESULT CALLBACK PictureWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT r = 0;
  // Messages that the controls inside sent to this window as their parent go back to them first;
  // just what remains is the box's own.
  if (detail::RouteChildMessage(w, msg, wp, lp, r)) return r;
  switch (msg) {
    // There is no WM_PAINT case: the system's default painting triggers this erase, and the
    // background drawn here is all the box shows.
    case WM_ERASEBKGND: {
      auto* self = dynamic_cast<PictureBox*>(detail::ControlOf(w));
      RECT rc;
      GetClientRect(w, &rc);
      if (self) self->PaintBackground(reinterpret_cast<HDC>(wp), 0, 0, rc.right, rc.bottom);
      return 1;
    }
    default:
      if (OwnClassMouse(w, msg, wp, lp)) return 0;
      return DefWindowProcW(w, msg, wp, lp);
  }
}

// --- Image -----------------------------------------------------------------

void Image::ResetDesign() {
  Control::ResetDesign();
  stretch_ = spec_.settings.stretch;
}
void Image::CreateWindowNow(HWND parentWindow) {
  ResetDesign();
  picture_.reset();
  const Settings& s = spec_.settings;
  DWORD style = s.border == Border::Single ? WS_BORDER : 0;
  CreateChild(parentWindow, detail::kImageClass, style, 0, L"");
  if (s.pictureResource) picture_ = LoadPictureResource(s.pictureResource);
  else if (s.pictureFile) picture_ = LoadPicture(s.pictureFile);
}
void Image::DestroyWindowNow() {
  picture_.reset();
  Control::DestroyWindowNow();
}
void Image::SetPicture(PicturePtr p) {
  HWND w = hWnd();
  picture_ = std::move(p);
  InvalidateRect(w, nullptr, FALSE);
}
void Image::SetStretch(bool s) {
  HWND w = hWnd();
  stretch_ = s;
  InvalidateRect(w, nullptr, FALSE);
}

LRESULT CALLBACK ImageWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      auto* self = dynamic_cast<Image*>(detail::ControlOf(w));
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      RECT rc;
      GetClientRect(w, &rc);
      if (self && rc.right > 0 && rc.bottom > 0) {
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bmp = CreateCompatibleBitmap(dc, rc.right, rc.bottom);
        HGDIOBJ old = SelectObject(mem, bmp);
        // An image box has no fill of its own. What lies behind it is painted first, so it shows
        // wherever the picture does not reach.
        PaintBehind(w, self->Parent() ? self->Parent() : static_cast<Container*>(&self->ParentForm()), mem,
                    rc.right, rc.bottom);
        if (const PicturePtr& p = self->GetPicture()) {
          // Stretched, the picture takes the size of the client area; otherwise it keeps its own
          // size from the top-left corner and the bitmap's edges cut off the rest.
          if (self->Stretch()) p->Render(mem, 0, 0, rc.right, rc.bottom);
          else p->Render(mem, 0, 0, p->WidthPixels(), p->HeightPixels());
        }
        BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
        // The bitmap has to be out of the DC before it can be deleted, so the old one is selected
        // back first.
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
      }
      EndPaint(w, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    default:
      if (OwnClassMouse(w, msg, wp, lp)) return 0;
      return DefWindowProcW(w, msg, wp, lp);
  }
}

// --- DriveList -------------------------------------------------------------

std::vector<std::wstring> DriveList::DriveEntries() {
  std::vector<std::wstring> out;
  DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    // Bit 0 stands for A, bit 1 for B and so on: a mask of 12, binary 1100, lists c: and d:.
    if (!(mask & (1u << i))) continue;
    wchar_t root[] = {static_cast<wchar_t>(L'A' + i), L':', L'\\', 0};
    std::wstring entry = {static_cast<wchar_t>(L'a' + i), L':'};
    UINT type = GetDriveTypeW(root);
    // Reading a label means reading the disk, so removable and unknown drives are listed by their
    // letter alone.
    if (type == DRIVE_FIXED || type == DRIVE_RAMDISK || type == DRIVE_CDROM || type == DRIVE_REMOTE) {
      wchar_t label[MAX_PATH + 1] = {0};
      if (GetVolumeInformationW(root, label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0) && label[0])
        entry += std::wstring(L" [") + label + L"]";
    }
    out.push_back(entry);
  }
  return out;
}

void DriveList::CreateWindowNow(HWND parentWindow) {
  ResetDesign();
  HWND w = CreateChild(parentWindow, L"COMBOBOX", WS_VSCROLL | CBS_DROPDOWNLIST, 0, L"");
  ApplyPlace();
  int itemHeight = PlaceHeightPixels() - 6;
  if (itemHeight > 8) SendMessageW(w, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), itemHeight);
  Subclass(w);
  // Forgets the choice of an earlier window, so that RefreshDrives starts from the current
  // folder's drive instead of looking up an old index in the new, empty list.
  current_ = -1;
  RefreshDrives();
}

void DriveList::RefreshDrives() {
  HWND w = hWnd();
  // The entry is read before the list is emptied. The drive is remembered by its letter, because
  // its index and label can differ after the refresh.
  std::wstring before = current_ >= 0 ? List(current_) : std::wstring();
  SendMessageW(w, CB_RESETCONTENT, 0, 0);
  std::vector<std::wstring> entries = DriveEntries();
  for (const auto& e : entries) SendMessageW(w, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
  // Keep the chosen drive; at first the drive of the current folder.
  wchar_t letter = 0;
  if (!before.empty()) {
    letter = before[0];
  } else {
    wchar_t cwd[MAX_PATH] = {0};
    if (GetCurrentDirectoryW(MAX_PATH, cwd) && cwd[1] == L':') letter = cwd[0];
  }
  // The first entry is the fallback when the wanted drive is gone or no letter is known; with no
  // drives at all -1 leaves nothing chosen. No Change is raised from here.
  current_ = entries.empty() ? -1 : 0;
  for (size_t i = 0; i < entries.size(); ++i)
    if (towlower(entries[i][0]) == towlower(letter)) current_ = static_cast<int>(i);
  SendMessageW(w, CB_SETCURSEL, current_, 0);
}

std::wstring DriveList::Drive() { return List(ListIndex()); }
// Just the first letter of the text counts, in either case, so "D:\\Data" and "d" choose the same
// drive. Error 68 when it is not a letter or no such drive exists.
void DriveList::SetDrive(const std::wstring& text) {
  HWND w = hWnd();
  if (text.empty() || !iswalpha(text[0])) Raise(68);
  auto find = [&]() {
    int n = static_cast<int>(SendMessageW(w, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i)
      if (towlower(List(i)[0]) == towlower(text[0])) return i;
    return -1;
  };
  int i = find();
  if (i < 0) {
    // The drive may have been connected since the list was filled, so the list is renewed once
    // before giving up. The refresh can change the indexes, hence the second search.
    RefreshDrives();
    i = find();
  }
  if (i < 0) Raise(68);
  SetListIndex(i);
}
int DriveList::ListCount() { return static_cast<int>(SendMessageW(hWnd(), CB_GETCOUNT, 0, 0)); }
int DriveList::ListIndex() { return static_cast<int>(SendMessageW(hWnd(), CB_GETCURSEL, 0, 0)); }
void DriveList::SetListIndex(int index) {
  HWND w = hWnd();
  // Unlike the combo box, -1 is refused here: code cannot clear the choice of a drive.
  if (index < 0 || index >= static_cast<int>(SendMessageW(w, CB_GETCOUNT, 0, 0))) Raise(380);
  SendMessageW(w, CB_SETCURSEL, index, 0);
  if (index != current_) {
    current_ = index;
    detail::Raise(Change);
  }
}
std::wstring DriveList::List(int index) {
  HWND w = hWnd();
  LRESULT n = SendMessageW(w, CB_GETLBTEXTLEN, index, 0);
  if (index < 0 || n == CB_ERR) return {};
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  n = SendMessageW(w, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(&s[0]));
  s.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return s;
}
LRESULT DriveList::OnCommand(WORD code) {
  if (code == CBN_SELCHANGE) {
    int i = static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0));
    // The system also notifies when the same entry is picked again; comparing with current_ keeps
    // Change to real changes. current_ is updated first, so a handler that sets the same drive
    // raises no second Change.
    if (i >= 0 && i != current_) {
      current_ = i;
      detail::Raise(Change);
    }
  }
  return 0;
}
bool DriveList::OnColor(HDC dc, HBRUSH& brush) {
  SetColors(dc, brush, SysColor(COLOR_WINDOW), SysColor(COLOR_WINDOWTEXT));
  return true;
}

// --- Timer -----------------------------------------------------------------

Timer::~Timer() {
  if (running_) {
    CurrentClock().Stop(this);
    auto& r = detail::RunningTimers();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
  }
}
void Timer::ResetDesign() {
  Control::ResetDesign();
  interval_ = spec_.settings.interval;
}
// A timer has no window, so the parent goes unused; what is created here is the design state and,
// if the conditions in Rearm hold, the running clock.
void Timer::CreateWindowNow(HWND) {
  ResetDesign();
  Rearm();
}
// Switched off first so that Rearm stops the clock; the design's values return after that, when
// they can no longer start it.
void Timer::DestroyWindowNow() {
  enabled_ = false;
  Rearm();
  ResetDesign();
}
void Timer::SetInterval(unsigned ms) {
  form_->EnsureLoaded();
  if (ms == interval_) return;
  interval_ = ms;
  Rearm();
}
void Timer::SetEnabled(bool e) {
  form_->EnsureLoaded();
  if (e == enabled_) return;
  enabled_ = e;
  Rearm();
}
// Brings the clock into line with the three conditions for running: enabled, an interval above 0
// and a loaded form. A running timer is stopped before it is started again, so it stands in the
// list once and a new interval counts from now.
void Timer::Rearm() {
  auto& r = detail::RunningTimers();
  const bool run = enabled_ && interval_ > 0 && form_->IsLoaded();
  if (running_) {
    CurrentClock().Stop(this);
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    running_ = false;
  }
  if (run) {
    r.push_back(this);
    running_ = true;
    CurrentClock().Start(this, interval_);
  }
}
void Timer::Fire() {
  // A handler that lets the event loop run could be called again before it returns; ticks arriving
  // meanwhile are dropped, not saved up. A tick that comes after the timer was stopped is dropped
  // as well.
  if (inHandler_ || !running_) return;
  inHandler_ = true;
  detail::Raise(Tick);
  inHandler_ = false;
}

}  // namespace tk
