// What every control has: its design row (kind, caption, place, settings),
// its form and container, focus and keys, on top of what it shares with
// forms (window.h). Each kind answers its own messages through the virtual
// members; the form and picture boxes hand WM_COMMAND, WM_NOTIFY,
// WM_CTLCOLOR* and WM_DRAWITEM back to the child that sent them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/units.h"
#include "toolkit/window.h"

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

// What a design row can set, one bit each in Settings::given; Caption stands
// for the row's caption when it is not empty and stays last. Each field has
// one row in the toolkit's table of settings (kinds.cpp): its name and the
// kinds that read it.
enum class Field : unsigned {
  Parent, Back, Fore, Font, Transparent, Border, Align, Locked, MultiLine, VScroll, HScroll, Sorted, Columns,
  Capacity, ComboStyle, Items, Graphical, Default, Cancel, Visible, Enabled, Interval, Stretch, Value, Tag,
  TabIndex, TabStop, MousePointer, Picture, Below, Caption,
};
constexpr unsigned Bit(Field f) { return 1u << static_cast<unsigned>(f); }

// Settings of one control; chain them: Set().Back(0xC0C0C0).Locked().
// Everything not set keeps the kind's default. A row that sets something its
// kind never reads is refused when the form is built (a label is not locked).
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
  unsigned given = 0;               // what the row set: bits of Field

  bool Gives(Field f) const { return (given & Bit(f)) != 0; }

  Settings Parent(const wchar_t* p) const { return With(Field::Parent, &Settings::parent, p); }
  Settings Back(COLORREF c) const { return With(Field::Back, &Settings::back, c); }
  Settings Fore(COLORREF c) const { return With(Field::Fore, &Settings::fore, c); }
  Settings WithFont(const wchar_t* name, double size, bool bold = false) const {
    return WithFont(MakeFont(name, size, bold));
  }
  Settings WithFont(const Font& f) const { return With(Field::Font, &Settings::font, f); }
  Settings Transparent() const { return With(Field::Transparent, &Settings::transparent, true); }
  Settings NoBorder() const { return With(Field::Border, &Settings::border, Border::None); }
  Settings SingleBorder() const { return With(Field::Border, &Settings::border, Border::Single); }
  Settings Alignment(Align a) const { return With(Field::Align, &Settings::align, a); }
  Settings Centered() const { return Alignment(Align::Center); }
  Settings Locked() const { return With(Field::Locked, &Settings::locked, true); }
  Settings MultiLine() const { return With(Field::MultiLine, &Settings::multiLine, true); }
  Settings VScroll() const { return With(Field::VScroll, &Settings::vScroll, true); }
  Settings HScroll() const { return With(Field::HScroll, &Settings::hScroll, true); }
  Settings Sorted() const { return With(Field::Sorted, &Settings::sorted, true); }
  Settings Columns(int n) const { return With(Field::Columns, &Settings::columns, n); }
  Settings Capacity(int n) const { return With(Field::Capacity, &Settings::capacity, n); }
  Settings Style(ComboStyle st) const { return With(Field::ComboStyle, &Settings::comboStyle, st); }
  Settings Items(std::vector<const wchar_t*> list) const {
    return With(Field::Items, &Settings::items, std::move(list));
  }
  Settings Graphical() const { return With(Field::Graphical, &Settings::graphical, true); }
  Settings Default() const { return With(Field::Default, &Settings::isDefault, true); }
  Settings Cancel() const { return With(Field::Cancel, &Settings::isCancel, true); }
  Settings Hidden() const { return With(Field::Visible, &Settings::visible, false); }
  Settings Disabled() const { return With(Field::Enabled, &Settings::enabled, false); }
  Settings Interval(unsigned ms) const { return With(Field::Interval, &Settings::interval, ms); }
  Settings Off() const { return Disabled(); }  // timers: stopped at design
  Settings Stretch() const { return With(Field::Stretch, &Settings::stretch, true); }
  Settings Below(const wchar_t* sibling) const { return With(Field::Below, &Settings::below, sibling); }
  Settings Value(int v) const { return With(Field::Value, &Settings::value, v); }
  Settings Tag(const wchar_t* t) const { return With(Field::Tag, &Settings::tag, t); }
  Settings TabIndex(int i) const { return With(Field::TabIndex, &Settings::tabIndex, i); }
  Settings NoTabStop() const { return With(Field::TabStop, &Settings::tabStop, false); }
  Settings MousePointer(int p) const { return With(Field::MousePointer, &Settings::mousePointer, p); }
  Settings PictureResource(int id) const { return With(Field::Picture, &Settings::pictureResource, id); }
  Settings PictureFile(const wchar_t* f) const { return With(Field::Picture, &Settings::pictureFile, f); }

 private:
  // A copy with one member set, and the field noted as given.
  template <class T, class V>
  Settings With(Field f, T Settings::*member, V&& value) const {
    Settings s = *this;
    s.*member = std::forward<V>(value);
    s.given |= Bit(f);
    return s;
  }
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

// ---------------------------------------------------------------------------
class Form;
class Container;
class Picture;

namespace detail {
// A window whose painting waits for the next repaint moment instead of
// following every change: the next yield or idle turn of the event loop, and
// while changes keep coming at most every kRepaintInterval ms. Under Wine a
// repaint is dear (the GUIDE's list box that repaints after each addition;
// bench/search measures a whole search, docs/measurements.md has it before
// and after these rules), and a search changes some controls at every
// folder. A window whose repaint takes long waits longer at yields:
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

namespace detail {
class KeyRouter;
struct CaptionPlace;
}

// What every control has beyond its window: its design row, its form and
// container, focus and keys. Events a kind does not raise simply never fire.
class Control : public Window {
 public:
  ~Control() override;

  Kind GetKind() const { return kind_; }
  Form& ParentForm() const { return *form_; }
  Container* Parent() const { return parent_; }

  void SetLeft(int twips);
  void SetVisible(bool v) override;
  // The mouse pointer over the control (see Settings::mousePointer); error 380
  // for a number it does not know.
  int MousePointer() const { return mousePointer_; }
  void SetMousePointer(int p);

  // Moves the keyboard focus here. Error 5 when the control cannot take it
  // (hidden, disabled, a label or timer, or its form is hidden or disabled).
  void SetFocus();

  std::function<void()> GotFocus;
  std::function<void()> LostFocus;
  // keyAscii may be replaced; 0 drops the key.
  std::function<void(int& keyAscii)> KeyPress;

  // --- for the runtime's own use ---
  Control(Form& form, const ControlSpec& design);
  void EnsureLoaded() override;
  // Builds the window from the design, the C++ state taken from it first.
  void Create(HWND parentWindow);
  virtual void DestroyWindowNow();                  // and back to the design state
  virtual LRESULT OnCommand(WORD code);             // WM_COMMAND notification
  // WM_NOTIFY from the control's window; true with result when answered.
  virtual bool OnNotify(const NMHDR& header, LRESULT& result);
  // Alt and the key (lower case) pressed on the form: true when this control
  // takes it (presses, ticks or selects itself); its window is visible and enabled.
  virtual bool OnAccessKey(wchar_t key);
  virtual bool OnColor(HDC dc, HBRUSH& brush);      // WM_CTLCOLOR*
  virtual bool OnDrawItem(const DRAWITEMSTRUCT& di);
  bool TakesFocus() const;      // its kind can hold the focus
  virtual void ResetDesign();   // C++ state back to the design table's values
  virtual HWND FocusWindow() const { return hwnd_; }  // the window that takes the keys
  bool IsTabStop() const { return tabStop_; }
  int TabIndex() const { return tabIndex_; }
  void SetTabIndexValue(int i) { tabIndex_ = i; }
  void SetParentContainer(Container* c) { parent_ = c; }
  const ControlSpec& Design() const { return spec_; }
  void RaiseClick();
  void RaiseKeyPress(int& keyAscii);

 protected:
  virtual void CreateWindowNow(HWND parentWindow);  // the kind's window from the design
  HWND CreateChild(HWND parentWindow, const wchar_t* cls, DWORD style, DWORD exStyle, const std::wstring& text);
  void ApplyPlace();
  HFONT FontHandle() const;
  void Subclass(HWND w);  // keyboard handling (Enter, Tab, access keys, KeyPress, focus events)
  static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM);
  virtual LRESULT Handle(HWND w, UINT msg, WPARAM wp, LPARAM lp, bool& handled);
  const wchar_t* Pointer() const override;
  void SetColors(HDC dc, HBRUSH& brush, COLORREF defBack, COLORREF defFore);
  int PlaceHeightPixels() const;
  // Height of the window for the place's height (combo boxes add their drop-down).
  virtual int WindowHeightPixels() const;

  Form* form_;
  Container* parent_ = nullptr;
  HFONT fitted_ = nullptr;  // the font chosen for the caption in its place; nullptr: the design's
  ControlSpec spec_;
  Kind kind_;
  bool tabStop_ = true;
  int tabIndex_ = -1;
  bool swallowChar_ = false;  // the character of a key the keyboard rules took is dropped
  int mousePointer_ = 0;

 private:
  friend class detail::KeyRouter;
};

// The caption of the kinds that have one (labels, command buttons, check
// boxes and option buttons): the design's text until code sets another.
class CaptionHolder : public Control {
 public:
  using Control::Control;
  const std::wstring& Caption() const { return caption_; }
  void ResetDesign() override;
  // Chooses the font the caption is drawn in, for the caption held now in the
  // place its window has, off the controls lying over it (the form calls it
  // once all its controls are made): the design's font where it fits.
  void FitCaption();

 protected:
  // Where the kind draws its caption in its client area, and how.
  virtual void CaptionArea(detail::CaptionPlace& place) const = 0;
  // Takes a new caption; false, and nothing changes, when it is the one held.
  bool TakeCaption(const std::wstring& text);
  std::wstring caption_;
};

// Something that holds controls and draws a background: forms and picture boxes.
class Container {
 public:
  virtual ~Container() = default;
  virtual HWND ContainerWindow() = 0;
  // Paints this container's background (colour and picture) into dc, whose
  // origin is the point (x, y) of the container's client area (pixels).
  virtual void PaintBackground(HDC dc, int x, int y, int width, int height);
  virtual const Font& ContainerFont() const = 0;
  virtual COLORREF ContainerBackColor() const = 0;
  virtual const Picture* ContainerPicture() const = 0;  // nullptr: none
};

}  // namespace tk
