// What every control has: its design row (kind, caption, place, settings),
// its window, place, colours, font, focus and the events most kinds raise.
// Each kind answers its own messages through the virtual members; the form
// and picture boxes hand WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR* and WM_DRAWITEM
// back to the child that sent them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "toolkit/units.h"

namespace tk {

// Control kinds and their design settings.
enum class Kind {
  Label,
  TextBox,
  ComboBox,
  ListBox,
  CommandButton,
  CheckBox,
  OptionButton,
  PictureBox,
  Image,
  DriveList,
  Timer,
};

enum class Border { Default, None, Single };        // Default: the kind's own
enum class Align { Left = 0, Right = 1, Center = 2 };
enum class ComboStyle { Dropdown = 0, Simple = 1, DropdownList = 2 };

// Settings of one control; chain them: Set().Back(0xC0C0C0).Locked().
// Everything not set keeps the kind's default.
struct Settings {
  const wchar_t* parent = nullptr;  // container control's name; nullptr = the form
  COLORREF back = kDefaultColor;
  COLORREF fore = kDefaultColor;
  Font font;
  bool transparent = false;         // labels: no back fill
  Border border = Border::Default;
  Align align = Align::Left;
  bool locked = false;              // text boxes: read-only
  bool multiLine = false;
  bool vScroll = false;
  bool hScroll = false;
  bool sorted = false;              // list and combo boxes
  int columns = 0;                  // list boxes: 0 one column; n: n columns, horizontal scrolling
  int capacity = 0;                 // list boxes: 0 the standard 32,767 entries; n: n entries
  ComboStyle comboStyle = ComboStyle::Dropdown;
  std::vector<const wchar_t*> items;  // initial list of list and combo boxes
  bool graphical = false;           // buttons: graphical style showing the back colour
  bool isDefault = false;           // the form's default button (Enter clicks it)
  bool isCancel = false;            // Esc clicks it
  bool visible = true;
  bool enabled = true;              // timers: running from the load
  unsigned interval = 0;            // timers, ms
  bool stretch = false;             // image boxes
  int value = 0;                    // check box 0/1/2; option button 1 = selected
  const wchar_t* tag = L"";
  int tabIndex = -1;                // -1: order of the table
  bool tabStop = true;
  int mousePointer = 0;             // 0 the window's own; 1 arrow, 2 cross, 3 I-beam, 11 hourglass, 13 arrow and hourglass
  int pictureResource = 0;          // BITMAP resource drawn from the top-left / stretched
  const wchar_t* pictureFile = nullptr;
  // A sibling declared earlier that this control lies directly beneath, in
  // place of the top; nullptr = above every earlier row.
  const wchar_t* below = nullptr;

  Settings Parent(const wchar_t* p) const { auto s = *this; s.parent = p; return s; }
  Settings Back(COLORREF c) const { auto s = *this; s.back = c; return s; }
  Settings Fore(COLORREF c) const { auto s = *this; s.fore = c; return s; }
  Settings WithFont(const wchar_t* name, double size, bool bold = false) const {
    auto s = *this; s.font = MakeFont(name, size, bold); return s;
  }
  Settings WithFont(const Font& f) const { auto s = *this; s.font = f; return s; }
  Settings Transparent() const { auto s = *this; s.transparent = true; return s; }
  Settings NoBorder() const { auto s = *this; s.border = Border::None; return s; }
  Settings SingleBorder() const { auto s = *this; s.border = Border::Single; return s; }
  Settings Alignment(Align a) const { auto s = *this; s.align = a; return s; }
  Settings Centered() const { return Alignment(Align::Center); }
  Settings Locked() const { auto s = *this; s.locked = true; return s; }
  Settings MultiLine() const { auto s = *this; s.multiLine = true; return s; }
  Settings VScroll() const { auto s = *this; s.vScroll = true; return s; }
  Settings HScroll() const { auto s = *this; s.hScroll = true; return s; }
  Settings Sorted() const { auto s = *this; s.sorted = true; return s; }
  Settings Columns(int n) const { auto s = *this; s.columns = n; return s; }
  Settings Capacity(int n) const { auto s = *this; s.capacity = n; return s; }
  Settings Style(ComboStyle st) const { auto s = *this; s.comboStyle = st; return s; }
  Settings Items(std::vector<const wchar_t*> list) const { auto s = *this; s.items = std::move(list); return s; }
  Settings Graphical() const { auto s = *this; s.graphical = true; return s; }
  Settings Default() const { auto s = *this; s.isDefault = true; return s; }
  Settings Cancel() const { auto s = *this; s.isCancel = true; return s; }
  Settings Hidden() const { auto s = *this; s.visible = false; return s; }
  Settings Disabled() const { auto s = *this; s.enabled = false; return s; }
  Settings Interval(unsigned ms) const { auto s = *this; s.interval = ms; return s; }
  Settings Off() const { return Disabled(); }  // timers: stopped at design
  Settings Stretch() const { auto s = *this; s.stretch = true; return s; }
  Settings Below(const wchar_t* sibling) const { auto s = *this; s.below = sibling; return s; }
  Settings Value(int v) const { auto s = *this; s.value = v; return s; }
  Settings Tag(const wchar_t* t) const { auto s = *this; s.tag = t; return s; }
  Settings TabIndex(int i) const { auto s = *this; s.tabIndex = i; return s; }
  Settings NoTabStop() const { auto s = *this; s.tabStop = false; return s; }
  Settings MousePointer(int p) const { auto s = *this; s.mousePointer = p; return s; }
  Settings PictureResource(int id) const { auto s = *this; s.pictureResource = id; return s; }
  Settings PictureFile(const wchar_t* f) const { auto s = *this; s.pictureFile = f; return s; }
};
inline Settings Set() { return Settings(); }

// One row of a form's control table. Caption is the caption of labels,
// buttons, check and option buttons, the text of text and combo boxes.
struct ControlSpec {
  const wchar_t* name;
  Kind kind;
  const wchar_t* caption;
  int left, top, width, height;  // twips, within the parent
  Settings settings;
};

// The caption of the kinds that have one (labels, command buttons, check
// boxes and option buttons): the design's text until code sets another.
class CaptionHolder {
 public:
  const std::wstring& Caption() const { return caption_; }

 protected:
  void ResetCaption(const ControlSpec& design) { caption_ = design.caption ? design.caption : L""; }
  // Takes a new caption; false, and nothing changes, when it is the one held.
  bool TakeCaption(const std::wstring& text) {
    if (text == caption_) return false;
    caption_ = text;
    return true;
  }
  std::wstring caption_;
};

// ---------------------------------------------------------------------------
class Form;
class Container;

namespace detail {
// A window whose painting waits for the next repaint moment instead of
// following every change: the next yield or idle turn of the event loop, and
// while changes keep coming at most every kRepaintInterval ms. Under Wine a
// repaint costs about a millisecond, and a search changes some controls at
// every folder. A window whose repaint takes long waits longer at yields:
// RepaintSpacing of what its last repaint took, so that repainting holds a
// small share of a search however busy the machine is.
class Deferred {
 public:
  virtual void CatchUp() = 0;  // brings the window up to date now
  DWORD repaintAt = 0;         // GetTickCount from which a yield repaints it
  bool repaintTimed = false;   // repaintAt holds (the window has repainted)

 protected:
  ~Deferred() = default;
};
constexpr DWORD kRepaintInterval = 100;      // ms
constexpr DWORD kRepaintCostShare = 50;      // a window waits 50 times what its repaint took
constexpr DWORD kRepaintIntervalMax = 1000;  // ms, however slow the repaint
// The wait at yields after a repaint that took costMs: kRepaintInterval, or
// kRepaintCostShare times costMs when that is longer, at most kRepaintIntervalMax.
DWORD RepaintSpacing(double costMs);
}  // namespace detail

// What every control has. Events a kind does not raise simply never fire.
class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::wstring& Name() const { return name_; }
  Kind GetKind() const { return kind_; }
  Form& ParentForm() const { return *form_; }
  Container* Parent() const { return parent_; }
  // The control's window (loads the form first). Null for timers.
  HWND hWnd();

  // Place and size in twips, as last set (exact; the window gets pixels).
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int twips);

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool e);
  const std::wstring& Tag() const { return tag_; }
  void SetTag(const std::wstring& t);
  // The mouse pointer over the control (see Settings::mousePointer); error 380
  // for a number it does not know.
  int MousePointer() const { return mousePointer_; }
  void SetMousePointer(int p);

  void SetBackColor(COLORREF c);
  COLORREF ForeColor() const;
  void SetForeColor(COLORREF c);
  const Font& GetFont() const { return font_; }

  // Moves the keyboard focus here. Error 5 when the control cannot take it
  // (hidden, disabled, a label or timer, or its form is hidden or disabled).
  void SetFocus();

  // Events shared by most kinds. A failure that escapes a handler is shown as
  // a run-time error (number and description) and ends the program; handlers
  // that must go on use tk::ResumeNext statement by statement.
  std::function<void()> Click;
  std::function<void()> DblClick;
  std::function<void()> GotFocus;
  std::function<void()> LostFocus;
  // keyAscii may be replaced; 0 drops the key.
  std::function<void(int& keyAscii)> KeyPress;
  // button 1 left, 2 right, 4 middle; shift bits 1 shift, 2 ctrl, 4 alt; x, y twips.
  std::function<void(int button, int shift, int x, int y)> MouseDown;
  std::function<void(int button, int shift, int x, int y)> MouseMove;
  std::function<void(int button, int shift, int x, int y)> MouseUp;

  // --- for the runtime's own use ---
  Control(Form& form, const ControlSpec& design);
  virtual void CreateWindowNow(HWND parentWindow);  // builds the window from the design
  virtual void DestroyWindowNow();                  // and back to the design state
  virtual LRESULT OnCommand(WORD code);             // WM_COMMAND notification
  // WM_NOTIFY from the control's window; true with result when answered.
  virtual bool OnNotify(const NMHDR& header, LRESULT& result);
  // Alt and the key (lower case) pressed on the form: true when this control
  // takes it (presses, ticks or selects itself); its window is visible and enabled.
  virtual bool OnAccessKey(wchar_t key);
  virtual bool OnColor(HDC dc, HBRUSH& brush);      // WM_CTLCOLOR*
  virtual bool OnDrawItem(const DRAWITEMSTRUCT& di);
  virtual bool TakesFocus() const;
  virtual void ResetDesign();   // C++ state back to the design table's values
  virtual HWND FocusWindow() const { return hwnd_; }  // the window that takes the keys
  bool IsTabStop() const { return tabStop_; }
  int TabIndex() const { return tabIndex_; }
  void SetTabIndexValue(int i) { tabIndex_ = i; }
  void SetParentContainer(Container* c) { parent_ = c; }
  const ControlSpec& Design() const { return spec_; }
  HWND RawWindow() const { return hwnd_; }  // no load
  void RaiseClick();
  void RaiseKeyPress(int& keyAscii);

 protected:
  HWND CreateChild(HWND parentWindow, const wchar_t* cls, DWORD style, DWORD exStyle, const std::wstring& text);
  void ApplyPlace();
  HFONT FontHandle() const;
  void Subclass(HWND w);  // keyboard handling (Enter, Tab, access keys, KeyPress, focus events)
  static void Unsubclass(HWND w);
  static LRESULT CallOriginal(HWND w, UINT msg, WPARAM wp, LPARAM lp);
  static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM);
  virtual LRESULT Handle(HWND w, UINT msg, WPARAM wp, LPARAM lp, bool& handled);
  void SetColors(HDC dc, HBRUSH& brush, COLORREF defBack, COLORREF defFore);
  int PlaceHeightPixels() const;
  // Height of the window for the place's height (combo boxes add their drop-down).
  virtual int WindowHeightPixels() const;

  Form* form_;
  Container* parent_ = nullptr;
  ControlSpec spec_;
  std::wstring name_;
  Kind kind_;
  HWND hwnd_ = nullptr;
  int left_, top_, width_, height_;
  bool visible_ = true, enabled_ = true, tabStop_ = true;
  int tabIndex_ = -1;
  std::wstring tag_;
  COLORREF back_ = kDefaultColor, fore_ = kDefaultColor;
  Font font_;
  bool swallowChar_ = false;
  int mousePointer_ = 0;
};

// Something that holds controls and draws a background: forms and picture boxes.
class Container {
 public:
  virtual ~Container() = default;
  virtual HWND ContainerWindow() = 0;
  // Paints this container's background (colour and picture) into dc, whose
  // origin is the point (x, y) of the container's client area (pixels).
  virtual void PaintBackground(HDC dc, int x, int y, int width, int height) = 0;
  virtual const Font& ContainerFont() const = 0;
  virtual COLORREF ContainerBackColor() const = 0;
};

}  // namespace tk
