// Lists: combo boxes, list boxes (their COM face is in dispatch.cpp) and
// the drive list.
#include "toolkit/internal.h"

#include <algorithm>

namespace tk {
namespace {

// The list code the kinds share: the combo box and the drive list are both a
// COMBOBOX window, and the list box reads its entries the same way.
int ComboCount(HWND w) { return static_cast<int>(SendMessageW(w, CB_GETCOUNT, 0, 0)); }
int ComboSelection(HWND w) { return static_cast<int>(SendMessageW(w, CB_GETCURSEL, 0, 0)); }
// Entry index of a list or combo window, read with its kind's length and text
// messages (both kinds answer LB_ERR, which is CB_ERR, for a bad index);
// empty outside the list.
std::wstring EntryText(HWND w, int index, UINT lengthMessage, UINT textMessage) {
  LRESULT n = SendMessageW(w, lengthMessage, index, 0);
  if (index < 0 || n == LB_ERR) return {};
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  n = SendMessageW(w, textMessage, index, reinterpret_cast<LPARAM>(&s[0]));
  s.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return s;
}
std::wstring ComboEntry(HWND w, int index) { return EntryText(w, index, CB_GETLBTEXTLEN, CB_GETLBTEXT); }
// The entries as high as the place leaves room for inside the frame.
void FitComboItems(HWND w, int placeHeightPixels) {
  int itemHeight = placeHeightPixels - 6;
  if (itemHeight > 8) SendMessageW(w, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), itemHeight);
}

// The window of a drop-down kind is as high as the list it drops down.
constexpr int kDropDownPixels = 200;

}  // namespace

void ComboBox::ResetDesign() {
  Control::ResetDesign();
  edit_ = nullptr;
}

void ComboBox::CreateWindowNow(HWND parentWindow) {
  const Settings& s = spec_.settings;
  DWORD style = WS_VSCROLL | CBS_AUTOHSCROLL |
                (s.comboStyle == ComboStyle::DropdownList ? CBS_DROPDOWNLIST
                 : s.comboStyle == ComboStyle::Simple     ? CBS_SIMPLE
                                                          : CBS_DROPDOWN);
  if (s.sorted) style |= CBS_SORT;
  HWND w = CreateChild(parentWindow, L"COMBOBOX", style, 0, L"");
  ApplyPlace();
  FitComboItems(w, PlaceHeightPixels());
  for (const wchar_t* item : s.items) SendMessageW(w, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  COMBOBOXINFO info = {};
  info.cbSize = sizeof(info);
  if (GetComboBoxInfo(w, &info)) {
    if (info.hwndItem && info.hwndItem != w) {
      edit_ = info.hwndItem;
      detail::MapWindow(edit_, this);
      Subclass(edit_);
    }
    if (info.hwndList) detail::MapWindow(info.hwndList, this);
    list_ = info.hwndList;
  }
  Subclass(w);
  if (spec_.caption && *spec_.caption && s.comboStyle != ComboStyle::DropdownList)
    SetWindowTextW(w, spec_.caption);
}

void ComboBox::DestroyWindowNow() {
  if (edit_) detail::UnmapWindow(edit_);
  if (list_) detail::UnmapWindow(list_);
  edit_ = list_ = nullptr;
  Control::DestroyWindowNow();
}

int ComboBox::WindowHeightPixels() const { return PlaceHeightPixels() + kDropDownPixels; }

HWND ComboBox::FocusWindow() const { return edit_ ? edit_ : hwnd_; }

std::wstring ComboBox::Text() { return detail::WindowText(hWnd()); }
void ComboBox::SetText(const std::wstring& text) {
  HWND w = hWnd();
  if (spec_.settings.comboStyle == ComboStyle::DropdownList) {
    LRESULT i = SendMessageW(w, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
    if (i == CB_ERR) Raise(automation::kPropertyReadOnly, L"'Text' property is read-only");
    SendMessageW(w, CB_SETCURSEL, i, 0);
    return;
  }
  if (detail::SameText(w, text)) return;
  SetWindowTextW(w, text.c_str());
}
void ComboBox::AddItem(const std::wstring& item, int index) {
  HWND w = hWnd();
  int count = static_cast<int>(SendMessageW(w, CB_GETCOUNT, 0, 0));
  if (index < -1 || index > count) Raise(automation::kInvalidProcedureCall);
  if (count >= kListCapacity) Raise(automation::kOutOfMemory);
  LRESULT r = index < 0 ? SendMessageW(w, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()))
                        : SendMessageW(w, CB_INSERTSTRING, index, reinterpret_cast<LPARAM>(item.c_str()));
  if (r == CB_ERR || r == CB_ERRSPACE) Raise(automation::kOutOfMemory);
}
void ComboBox::Clear() { SendMessageW(hWnd(), CB_RESETCONTENT, 0, 0); }
int ComboBox::ListCount() { return ComboCount(hWnd()); }
int ComboBox::ListIndex() { return ComboSelection(hWnd()); }
void ComboBox::SetListIndex(int index) {
  HWND w = hWnd();
  if (index < -1 || index >= ComboCount(w)) Raise(automation::kInvalidPropertyValue);
  SendMessageW(w, CB_SETCURSEL, index, 0);
  RaiseClick();
}
std::wstring ComboBox::List(int index) { return ComboEntry(hWnd(), index); }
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

void ListBox::CreateWindowNow(HWND parentWindow) {
  const Settings& s = spec_.settings;
  // A single-column list also scrolls sideways when an entry is wider than it.
  // A tab in an entry moves on to the next tab stop, as in a report's lines.
  DWORD style = LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | LBS_USETABSTOPS | WS_VSCROLL | WS_HSCROLL;
  if (s.sorted) style |= LBS_SORT;
  if (s.columns > 0) style = (style & ~WS_VSCROLL) | LBS_MULTICOLUMN | WS_HSCROLL;
  DWORD ex = s.border == Border::None ? 0 : WS_EX_CLIENTEDGE;
  HWND w = CreateChild(parentWindow, L"LISTBOX", style, ex, L"");
  if (s.columns > 0) {
    RECT rc;
    GetClientRect(w, &rc);
    SendMessageW(w, LB_SETCOLUMNWIDTH, std::max<LONG>(1, rc.right / s.columns), 0);
  }
  for (const wchar_t* item : s.items) SendMessageW(w, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  Subclass(w);
  if (s.columns == 0 && !s.items.empty()) {
    remeasureAll_ = true;
    UpdateExtent();
  }
}

void ListBox::DestroyWindowNow() {
  detail::CancelFlush(this);
  suspended_ = false;
  extent_ = shownExtent_ = widestChar_ = 0;
  asciiWidths_.clear();
  unmeasured_.clear();
  remeasureAll_ = false;
  Control::DestroyWindowNow();
}

int ListBox::HorizontalExtent() {
  hWnd();
  UpdateExtent();
  return shownExtent_;
}

namespace {
// The list box draws an entry a few pixels in from its left edge.
constexpr int kTextMargin = 6;

HGDIOBJ SelectListFont(HDC dc, HWND list) {
  return SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
}
}  // namespace

void ListBox::LoadFontWidths() {
  HDC dc = GetDC(hwnd_);
  HGDIOBJ old = SelectListFont(dc, hwnd_);
  TEXTMETRICW tm;
  widestChar_ = GetTextMetricsW(dc, &tm) ? std::max<LONG>(1, tm.tmMaxCharWidth) : 1;
  asciiWidths_.assign(128, widestChar_);
  INT widths[128];
  if (GetCharWidth32W(dc, 0, 127, widths))
    for (int i = 0; i < 128; ++i) asciiWidths_[static_cast<size_t>(i)] = widths[i];
  SelectObject(dc, old);
  ReleaseDC(hwnd_, dc);
}

int ListBox::EntryWidth(const std::wstring& item) {
  if (widestChar_ == 0) LoadFontWidths();
  int width = 0;
  for (wchar_t c : item) {
    if (c >= 128) return -1;
    width += asciiWidths_[static_cast<size_t>(c)];
  }
  return width;
}

void ListBox::NoteEntryWidth(const std::wstring& item) {
  if (spec_.settings.columns > 0 || remeasureAll_) return;
  const int width = EntryWidth(item);
  if (width >= 0) {
    if (width + kTextMargin > extent_) extent_ = width + kTextMargin;
  } else if (static_cast<long long>(item.size()) * widestChar_ + kTextMargin > extent_) {
    unmeasured_.push_back(item);
  }
  if (extent_ > shownExtent_ || !unmeasured_.empty()) detail::RequestFlush(this);
}

void ListBox::UpdateExtent() {
  if (!hwnd_ || spec_.settings.columns > 0) return;
  if (remeasureAll_) {
    remeasureAll_ = false;
    unmeasured_.clear();
    extent_ = 0;
    const int count = static_cast<int>(SendMessageW(hwnd_, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) NoteEntryWidth(List(i));
  }
  if (!unmeasured_.empty()) {
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectListFont(dc, hwnd_);
    for (const std::wstring& item : unmeasured_) {
      SIZE size{};
      if (GetTextExtentPoint32W(dc, item.c_str(), static_cast<int>(item.size()), &size))
        extent_ = std::max<int>(extent_, size.cx + kTextMargin);
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    unmeasured_.clear();
  }
  // While every entry fits, the list box is told nothing: under Wine each new
  // extent has the scroll bar drawn again from the theme's images when redraw
  // comes back on (docs/design.md, the repaint rules; bench/search), at every
  // repaint moment of a search, for a scroll bar that would stay hidden anyway.
  RECT client;
  GetClientRect(hwnd_, &client);
  const int wanted = extent_ > client.right ? extent_ : 0;
  if (wanted != shownExtent_) {
    shownExtent_ = wanted;
    SendMessageW(hwnd_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(shownExtent_), 0);
  }
}

void ListBox::SuspendRedraw() {
  if (suspended_ || !hwnd_) return;
  if (!IsWindowVisible(hwnd_)) return;  // hidden lists do not paint anyway
  // What is on screen now, to tell at the repaint whether the burst changed it.
  shownTop_ = static_cast<int>(SendMessageW(hwnd_, LB_GETTOPINDEX, 0, 0));
  RECT rc;
  GetClientRect(hwnd_, &rc);
  const int rowHeight = std::max(1, static_cast<int>(SendMessageW(hwnd_, LB_GETITEMHEIGHT, 0, 0)));
  shownRows_ = (rc.bottom + rowHeight - 1) / rowHeight;  // a part-shown last row counts
  rowsChanged_ = false;
  SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
  suspended_ = true;
  detail::RequestFlush(this);
}

void ListBox::NoteChangeAt(int index) {
  if (!suspended_) return;
  // Several columns lay rows out across; any change may show there.
  if (index < 0 || spec_.settings.columns > 0 || index < shownTop_ + shownRows_) rowsChanged_ = true;
}

void ListBox::FlushRedraw() {
  const int extentShown = shownExtent_;
  UpdateExtent();
  if (!suspended_) {
    detail::CancelFlush(this);
    return;
  }
  suspended_ = false;
  detail::CancelFlush(this);
  if (!hwnd_) return;
  const bool rowsChanged = rowsChanged_ || spec_.settings.columns > 0 || shownExtent_ != extentShown ||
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
  if (index < 0 && !spec_.settings.sorted) {
    // At the end of an unsorted list the new entry's index is the count it
    // found, so one message both adds and tells whether the list was full;
    // it goes to the list box's own procedure at once, as the subclass would
    // pass it on untouched. Under Wine each message sent has a cost of its
    // own, and a report adds a hundred thousand lines (bench/database_panel).
    SuspendRedraw();
    const LRESULT at = detail::CallOriginal(w, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    if (at == LB_ERR || at == LB_ERRSPACE) Raise(automation::kOutOfMemory);
    NoteChange();  // sent past the subclass, which would have noted it
    if (at >= Capacity()) {
      SendMessageW(w, LB_DELETESTRING, static_cast<WPARAM>(at), 0);
      Raise(automation::kOutOfMemory);
    }
    NoteEntryWidth(item);
    return;
  }
  int count = static_cast<int>(SendMessageW(w, LB_GETCOUNT, 0, 0));
  if (index < -1 || index > count) Raise(automation::kInvalidProcedureCall);
  if (count >= Capacity()) Raise(automation::kOutOfMemory);
  SuspendRedraw();
  LRESULT r = index < 0 ? SendMessageW(w, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()))
                        : SendMessageW(w, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(item.c_str()));
  if (r == LB_ERR || r == LB_ERRSPACE) Raise(automation::kOutOfMemory);
  NoteChangeAt(static_cast<int>(r));
  NoteEntryWidth(item);
}
void ListBox::RemoveItem(int index) {
  HWND w = hWnd();
  if (index < 0 || index >= static_cast<int>(SendMessageW(w, LB_GETCOUNT, 0, 0)))
      Raise(automation::kInvalidProcedureCall);
  SuspendRedraw();
  SendMessageW(w, LB_DELETESTRING, index, 0);
  NoteChangeAt(-1);
  if (spec_.settings.columns == 0) {
    remeasureAll_ = true;
    detail::RequestFlush(this);
  }
}
void ListBox::Clear() {
  HWND w = hWnd();
  SuspendRedraw();
  SendMessageW(w, LB_RESETCONTENT, 0, 0);
  NoteChangeAt(-1);
  unmeasured_.clear();
  remeasureAll_ = false;
  extent_ = 0;
  if (shownExtent_ != 0) {
    shownExtent_ = 0;
    SendMessageW(w, LB_SETHORIZONTALEXTENT, 0, 0);
  }
}
int ListBox::ListCount() { return static_cast<int>(SendMessageW(hWnd(), LB_GETCOUNT, 0, 0)); }
int ListBox::ListIndex() { return static_cast<int>(SendMessageW(hWnd(), LB_GETCURSEL, 0, 0)); }
void ListBox::SetListIndex(int index) {
  HWND w = hWnd();
  if (index < -1 || index >= static_cast<int>(SendMessageW(w, LB_GETCOUNT, 0, 0)))
      Raise(automation::kInvalidPropertyValue);
  SendMessageW(w, LB_SETCURSEL, index, 0);
  RaiseClick();
}
std::wstring ListBox::List(int index) { return EntryText(hWnd(), index, LB_GETTEXTLEN, LB_GETTEXT); }
std::wstring ListBox::Text() { return List(ListIndex()); }
LRESULT ListBox::OnCommand(WORD code) {
  if (code == LBN_SELCHANGE) RaiseClick();
  else if (code == LBN_DBLCLK) detail::Raise(DblClick);
  return 0;
}
bool ListBox::OnColor(HDC dc, HBRUSH& brush) {
  SetColors(dc, brush, SysColor(COLOR_WINDOW), SysColor(COLOR_WINDOWTEXT));
  return true;
}

std::vector<std::wstring> DriveList::DriveEntries() {
  std::vector<std::wstring> out;
  DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(mask & (1u << i))) continue;
    wchar_t root[] = {static_cast<wchar_t>(L'A' + i), L':', L'\\', 0};
    std::wstring entry = {static_cast<wchar_t>(L'a' + i), L':'};
    UINT type = GetDriveTypeW(root);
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
  HWND w = CreateChild(parentWindow, L"COMBOBOX", WS_VSCROLL | CBS_DROPDOWNLIST, 0, L"");
  ApplyPlace();
  FitComboItems(w, PlaceHeightPixels());
  Subclass(w);
  current_ = -1;
  RefreshDrives();
}

int DriveList::WindowHeightPixels() const { return PlaceHeightPixels() + kDropDownPixels; }

void DriveList::RefreshDrives() {
  HWND w = hWnd();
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
  current_ = entries.empty() ? -1 : 0;
  for (size_t i = 0; i < entries.size(); ++i)
    if (towlower(entries[i][0]) == towlower(letter)) current_ = static_cast<int>(i);
  SendMessageW(w, CB_SETCURSEL, current_, 0);
}

std::wstring DriveList::Drive() { return List(ListIndex()); }
void DriveList::SetDrive(const std::wstring& text) {
  HWND w = hWnd();
  if (text.empty() || !iswalpha(text[0])) Raise(automation::kDeviceUnavailable);
  auto find = [&]() {
    int n = ComboCount(w);
    for (int i = 0; i < n; ++i)
      if (towlower(List(i)[0]) == towlower(text[0])) return i;
    return -1;
  };
  int i = find();
  if (i < 0) {
    RefreshDrives();
    i = find();
  }
  if (i < 0) Raise(automation::kDeviceUnavailable);
  SetListIndex(i);
}
int DriveList::ListCount() { return ComboCount(hWnd()); }
int DriveList::ListIndex() { return ComboSelection(hWnd()); }
void DriveList::SetListIndex(int index) {
  HWND w = hWnd();
  if (index < 0 || index >= ComboCount(w)) Raise(automation::kInvalidPropertyValue);
  SendMessageW(w, CB_SETCURSEL, index, 0);
  if (index != current_) {
    current_ = index;
    detail::Raise(Change);
  }
}
std::wstring DriveList::List(int index) { return ComboEntry(hWnd(), index); }
LRESULT DriveList::OnCommand(WORD code) {
  if (code == CBN_SELCHANGE) {
    int i = ComboSelection(hwnd_);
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

}  // namespace tk
