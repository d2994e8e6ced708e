// Forms and controls on Win32: the runtime Dorvane's forms are written against.
//
// A form is declared as data (one FormSpec plus a table of ControlSpec rows),
// then its handlers are attached as std::function members of the controls.
// Windows are created when the form is first touched (Load() or any property
// that needs the window) and destroyed by Unload(); the C++ objects live as
// long as the Form object, so references to controls stay valid.
//
// Places and sizes are twips, converted with the screen's pixels per inch.
// Colours are COLORREF values (&H00BBGGRR as they stand); a value with the
// top bit set (0x800000nn) names the system colour nn (GetSysColor).
// Text is UTF-16 throughout.
#pragma once

#include <windows.h>
#include <oaidl.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tk {

// ---------------------------------------------------------------------------
// Errors: a number and a description, thrown as an exception.
struct Error {
  long number = 0;
  std::wstring description;
};

// Standard description for a run-time error number ("Out of memory" for 7,
// "Invalid procedure call or argument" for 5, "Subscript out of range" for 9,
// "Invalid property value" for 380, ...); "Application-defined or
// object-defined error" for numbers it does not know.
std::wstring ErrorDescription(long number);
// Throws Error{number, description or ErrorDescription(number)}.
[[noreturn]] void Raise(long number, const std::wstring& description = {});
// Error for a failed COM call: scodes 0x800Annnn give number nnnn; others give
// the HRESULT itself as number. EXCEPINFO (may be null) supplies the text.
Error ErrorFromHResult(HRESULT hr, const EXCEPINFO* info = nullptr);
// Converts whatever is in flight (tk::Error, std::bad_alloc -> 7,
// std::out_of_range -> 9, other std::exception -> 51) into an Error.
Error CurrentError();

// Statement-level error skipping, visible at each statement:
//   tk::ResumeNext skip;
//   skip([&]{ stmt1; });
//   skip([&]{ stmt2; });
// Each call runs its statement; a failure is dropped (kept in Err()) and the
// next call runs. Handlers without a ResumeNext let failures pass.
class ResumeNext {
 public:
  template <class F>
  bool operator()(F&& statement) {
    try {
      statement();
      return true;
    } catch (...) {
      err_ = CurrentError();
      ++skipped_;
      return false;
    }
  }
  const Error& Err() const { return err_; }  // the last dropped failure
  int Skipped() const { return skipped_; }   // how many statements failed

 private:
  Error err_;
  int skipped_ = 0;
};

// ---------------------------------------------------------------------------
// Twips and pixels (1440 twips to the inch; 15 per pixel at 96 dpi).
int PixelsPerInchX();
int PixelsPerInchY();
int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);
int PixelsToTwipsX(int pixels);
int PixelsToTwipsY(int pixels);

constexpr COLORREF kDefaultColor = 0xFFFFFFFF;  // "not set": the kind's default
// System colour nn as a colour value (e.g. SysColor(COLOR_WINDOW)).
constexpr COLORREF SysColor(int index) { return 0x80000000u | static_cast<COLORREF>(index); }
// The COLORREF to paint with: system colours resolved, others as they stand.
COLORREF ResolveColor(COLORREF c);

// Font by name, size in points and weight (400 normal, 700 bold).
struct Font {
  const wchar_t* name = nullptr;  // nullptr: the container's font
  double size = 0;
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
};
inline Font MakeFont(const wchar_t* name, double size, bool bold = false) {
  Font f;
  f.name = name;
  f.size = size;
  f.weight = bold ? FW_BOLD : FW_NORMAL;
  return f;
}

// ---------------------------------------------------------------------------
// Pictures (bitmap resources and picture files: BMP, JPG, GIF, ICO, WMF).
class Picture {
 public:
  ~Picture();
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  int WidthPixels() const;
  int HeightPixels() const;
  // Draws the picture into the rectangle (pixels), scaled to it.
  void Render(HDC dc, int x, int y, int width, int height) const;
  IPicture* Get() const { return pic_; }
  explicit Picture(IPicture* owned);

 private:
  IPicture* pic_;
};
using PicturePtr = std::shared_ptr<Picture>;
// Loads a picture file; an empty path gives no picture (nullptr). Error 53 "File not found" when it is missing, 481
// "Invalid picture" when it cannot be read as a picture.
PicturePtr LoadPicture(const std::wstring& path);
// A BITMAP resource of the program (module of tk::Init). Error 326 when missing.
PicturePtr LoadPictureResource(int resourceId);

// ---------------------------------------------------------------------------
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
  int pictureResource = 0;          // BITMAP resource drawn from the top-left / stretched
  const wchar_t* pictureFile = nullptr;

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
  Settings Value(int v) const { auto s = *this; s.value = v; return s; }
  Settings Tag(const wchar_t* t) const { auto s = *this; s.tag = t; return s; }
  Settings TabIndex(int i) const { auto s = *this; s.tabIndex = i; return s; }
  Settings NoTabStop() const { auto s = *this; s.tabStop = false; return s; }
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

// ---------------------------------------------------------------------------
class Form;
class Container;

namespace detail {
// A window whose painting waits for the next repaint moment instead of
// following every change: the next yield or idle turn of the event loop, and
// while changes keep coming at most every kRepaintInterval ms. Under Wine a
// repaint costs about a millisecond, and a search changes some controls at
// every folder.
class Deferred {
 public:
  virtual void CatchUp() = 0;  // brings the window up to date now

 protected:
  ~Deferred() = default;
};
constexpr DWORD kRepaintInterval = 100;  // ms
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
  void SetTop(int twips);
  void SetWidth(int twips);
  void SetHeight(int twips);
  void Move(int left, int top, int width, int height);

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool e);
  const std::wstring& Tag() const { return tag_; }
  void SetTag(const std::wstring& t) { tag_ = t; }

  COLORREF BackColor() const;
  void SetBackColor(COLORREF c);
  COLORREF ForeColor() const;
  void SetForeColor(COLORREF c);
  const Font& GetFont() const { return font_; }
  void SetFont(const Font& f);

  // Moves the keyboard focus here. Error 5 when the control cannot take it
  // (hidden, disabled, a label or timer, or its form is hidden).
  void SetFocus();
  // 0: above its siblings; 1: below them.
  void ZOrder(int position = 0);
  // Paints now if anything is pending.
  void Refresh();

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

// Label: a window of our own class; transparent labels show what lies behind.
// A new caption is the window's text at once; its painting waits for the
// next repaint moment.
class Label : public Control, private detail::Deferred {
 public:
  using Control::Control;
  ~Label() override;
  const std::wstring& Caption() const { return caption_; }
  // Repaints and raises Change only when the text differs.
  void SetCaption(const std::wstring& text);
  Align Alignment() const { return align_; }
  void SetAlignment(Align a);
  std::function<void()> Change;

  void CreateWindowNow(HWND parentWindow) override;
  void DestroyWindowNow() override;
  bool TakesFocus() const override { return false; }
  static void PaintLabel(HWND w);
  void ResetDesign() override;

 private:
  void CatchUp() override;
  std::wstring caption_;
  Align align_ = Align::Left;
};

// Text box: a standard EDIT.
class TextBox : public Control {
 public:
  using Control::Control;
  std::wstring Text();
  void SetText(const std::wstring& text);  // skipped when unchanged
  bool Locked() const { return locked_; }
  void SetLocked(bool l);
  int SelStart();
  void SetSelStart(int i);
  int SelLength();
  void SetSelLength(int n);
  std::function<void()> Change;

  void CreateWindowNow(HWND parentWindow) override;
  void ResetDesign() override;
  LRESULT OnCommand(WORD code) override;
  bool OnColor(HDC dc, HBRUSH& brush) override;

 private:
  bool locked_ = false;
};

// Items of list and combo boxes hold at most this many entries (16-bit index).
constexpr int kListCapacity = 32767;

// Combo box: editable with a drop-down list, or the drop-down list kind.
class ComboBox : public Control {
 public:
  using Control::Control;
  std::wstring Text();
  void SetText(const std::wstring& text);
  void AddItem(const std::wstring& item, int index = -1);  // error 7 when full, 5 bad index
  void RemoveItem(int index);                              // error 5 bad index
  void Clear();
  int ListCount();
  int ListIndex();
  void SetListIndex(int index);  // raises Click; -1 clears; error 380 out of range
  std::wstring List(int index);  // empty text outside the list
  std::function<void()> Change;

  void CreateWindowNow(HWND parentWindow) override;
  void DestroyWindowNow() override;
  void ResetDesign() override;
  HWND FocusWindow() const override;
  LRESULT OnCommand(WORD code) override;
  bool OnColor(HDC dc, HBRUSH& brush) override;

 private:
  HWND edit_ = nullptr;  // the edit field of the editable kind
  HWND list_ = nullptr;  // the drop-down list
};

// List box: a standard LISTBOX holding its strings, so other processes can
// read it with LB_GETTEXT. Redraw is suspended while additions arrive and
// restored, with a repaint, at the next repaint moment (a turn of the message
// pump; during a long burst at most every kRepaintInterval ms).
class ListBox : public Control, private detail::Deferred {
 public:
  ListBox(Form& form, const ControlSpec& design);
  ~ListBox() override;
  void AddItem(const std::wstring& item, int index = -1);  // error 7 when full, 5 bad index
  void RemoveItem(int index);
  void Clear();
  int ListCount();
  int ListIndex();
  void SetListIndex(int index);  // raises Click; -1 clears; error 380 out of range
  std::wstring List(int index);  // empty text outside the list
  std::wstring Text();           // the selected entry
  int TopIndex();
  void SetTopIndex(int i);

  // The COM face: IDispatch answering AddItem (one text argument), Clear and
  // ListCount by name. AddItem on a full list fails with DISP_E_EXCEPTION,
  // EXCEPINFO scode 0x800A0007 "Out of memory". Borrowed pointer: the object
  // lives as long as the list; AddRef/Release count but never free it.
  IDispatch* Dispatch();
  ULONG DispatchRefCount() const;  // for tests of reference counting

  void CreateWindowNow(HWND parentWindow) override;
  void DestroyWindowNow() override;
  LRESULT OnCommand(WORD code) override;
  bool OnColor(HDC dc, HBRUSH& brush) override;
  void FlushRedraw();          // restore redraw and invalidate after a burst
  bool RedrawSuspended() const { return suspended_; }

 private:
  void CatchUp() override { FlushRedraw(); }
  void SuspendRedraw();
  class DispatchFace;
  std::unique_ptr<DispatchFace> face_;
  bool suspended_ = false;
};

// Command button: standard, or graphical with its back colour.
class CommandButton : public Control {
 public:
  using Control::Control;
  const std::wstring& Caption() const { return caption_; }
  void SetCaption(const std::wstring& text);
  bool IsDefault() const { return isDefault_; }
  void SetDefault(bool d);
  void Press();  // as a user's click (raises Click when enabled)

  void CreateWindowNow(HWND parentWindow) override;
  void ResetDesign() override;
  LRESULT OnCommand(WORD code) override;
  bool OnColor(HDC dc, HBRUSH& brush) override;
  bool OnDrawItem(const DRAWITEMSTRUCT& di) override;

 private:
  std::wstring caption_;
  bool isDefault_ = false;
};

// Check box: Value 0 unticked, 1 ticked, 2 grey. Setting a different Value
// (by code or by a click) raises Click.
class CheckBox : public Control {
 public:
  using Control::Control;
  int Value() const { return value_; }
  void SetValue(int v);  // error 380 outside 0..2
  const std::wstring& Caption() const { return caption_; }
  void SetCaption(const std::wstring& text);

  void CreateWindowNow(HWND parentWindow) override;
  void ResetDesign() override;
  LRESULT OnCommand(WORD code) override;
  bool OnColor(HDC dc, HBRUSH& brush) override;

 private:
  std::wstring caption_;
  int value_ = 0;
};

// Option button: selecting one clears the others of the same container.
// Setting Value true raises Click.
class OptionButton : public Control {
 public:
  using Control::Control;
  bool Value() const { return value_; }
  void SetValue(bool v);
  const std::wstring& Caption() const { return caption_; }
  void SetCaption(const std::wstring& text);

  void CreateWindowNow(HWND parentWindow) override;
  void ResetDesign() override;
  LRESULT OnCommand(WORD code) override;
  bool OnColor(HDC dc, HBRUSH& brush) override;

 private:
  std::wstring caption_;
  bool value_ = false;
};

// Picture box: a container with its own back colour and a picture drawn from
// the top-left; single border unless NoBorder.
class PictureBox : public Control, public Container {
 public:
  using Control::Control;
  const PicturePtr& GetPicture() const { return picture_; }
  void SetPicture(PicturePtr p);  // nullptr clears

  HWND ContainerWindow() override { return hWnd(); }
  void PaintBackground(HDC dc, int x, int y, int width, int height) override;
  const Font& ContainerFont() const override;
  COLORREF ContainerBackColor() const override;
  void CreateWindowNow(HWND parentWindow) override;
  void DestroyWindowNow() override;
  bool TakesFocus() const override { return false; }

 private:
  PicturePtr picture_;
};

// Image box: shows a picture, stretched to the box when Stretch is set.
class Image : public Control {
 public:
  using Control::Control;
  const PicturePtr& GetPicture() const { return picture_; }
  void SetPicture(PicturePtr p);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool s);

  void CreateWindowNow(HWND parentWindow) override;
  void ResetDesign() override;
  void DestroyWindowNow() override;
  bool TakesFocus() const override { return false; }

 private:
  PicturePtr picture_;
  bool stretch_ = false;
};

// Drive list: a drop-down of the drives, each "c: [label]" ("c:" without a
// label; network drives show their share). Change fires when Drive changes.
class DriveList : public Control {
 public:
  using Control::Control;
  std::wstring Drive();  // the chosen entry's text
  // Chooses the drive of the text's first letter ("d:", "D:\x", "d: [x]").
  // Error 68 "Device unavailable" when no such drive is listed.
  void SetDrive(const std::wstring& text);
  int ListCount();
  int ListIndex();
  void SetListIndex(int index);
  std::wstring List(int index);
  void RefreshDrives();  // re-reads the system's drives
  std::function<void()> Change;

  void CreateWindowNow(HWND parentWindow) override;
  LRESULT OnCommand(WORD code) override;
  bool OnColor(HDC dc, HBRUSH& brush) override;
  // The entries the list shows for the drives present now.
  static std::vector<std::wstring> DriveEntries();

 private:
  int current_ = -1;
};

// Timer: fires its Timer handler every Interval ms while Enabled and its form
// is loaded; Interval 0 stops it. A tick that comes while the handler still
// runs is dropped.
class Timer : public Control {
 public:
  using Control::Control;
  ~Timer() override;
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned ms);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e) override;
  std::function<void()> Tick;  // the Timer event

  void CreateWindowNow(HWND parentWindow) override;
  void ResetDesign() override;
  void DestroyWindowNow() override;
  bool TakesFocus() const override { return false; }
  void Fire();  // the clock calls this when the timer is due
  bool Running() const { return running_; }

 private:
  void Rearm();
  unsigned interval_ = 0;
  bool running_ = false;
  bool inHandler_ = false;
};

// ---------------------------------------------------------------------------
// Forms.
struct FormSettings {
  int borderStyle = 2;          // 0 none, 1 fixed single, 2 sizable, 3 fixed dialog, 4 tool window
  int startUpPosition = 3;      // 0 manual (left, top), 1/2 centre of the screen, 3 system default
  COLORREF back = kDefaultColor;
  COLORREF fore = kDefaultColor;
  Font font = MakeFont(L"MS Sans Serif", 8.25);
  int pictureResource = 0;      // background picture from the top-left
  const wchar_t* pictureFile = nullptr;
  int iconResource = 0;         // ICON resource of the program
  bool showInTaskbar = true;
  bool controlBox = true;
  bool minButton = true;
  bool maxButton = true;
  const wchar_t* tag = L"";
  int windowState = 0;          // 0 normal, 1 minimised, 2 maximised

  FormSettings Border(int b) const { auto s = *this; s.borderStyle = b; return s; }
  FormSettings NoBorder() const { return Border(0); }
  FormSettings StartUp(int p) const { auto s = *this; s.startUpPosition = p; return s; }
  FormSettings Centered() const { return StartUp(2); }
  FormSettings Back(COLORREF c) const { auto s = *this; s.back = c; return s; }
  FormSettings Fore(COLORREF c) const { auto s = *this; s.fore = c; return s; }
  FormSettings WithFont(const wchar_t* name, double size, bool bold = false) const {
    auto s = *this; s.font = MakeFont(name, size, bold); return s;
  }
  FormSettings PictureResource(int id) const { auto s = *this; s.pictureResource = id; return s; }
  FormSettings PictureFile(const wchar_t* f) const { auto s = *this; s.pictureFile = f; return s; }
  FormSettings Icon(int id) const { auto s = *this; s.iconResource = id; return s; }
  FormSettings NotInTaskbar() const { auto s = *this; s.showInTaskbar = false; return s; }
  FormSettings NoControlBox() const { auto s = *this; s.controlBox = false; s.minButton = false; s.maxButton = false; return s; }
  FormSettings Tag(const wchar_t* t) const { auto s = *this; s.tag = t; return s; }
};
inline FormSettings FormSet() { return FormSettings(); }

struct FormSpec {
  const wchar_t* name;
  const wchar_t* caption;
  int left, top, width, height;  // twips; outer size of the window
  FormSettings settings;
};

// A form's caption is its Caption at once; the window's title follows at the
// next repaint moment (a search sets it at every folder, and each title
// written costs the window system a round of its own).
class Form : public Container, private detail::Deferred {
 public:
  Form(const FormSpec& design, const std::vector<ControlSpec>& controls);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::wstring& Name() const { return name_; }

  // A control of the table by name and kind; throws Error 5 when the table has
  // no such control of that kind (a programming fault, caught at first use).
  template <class T>
  T& Get(const wchar_t* name) {
    T* c = dynamic_cast<T*>(Find(name));
    if (!c) Raise(5, std::wstring(L"No control ") + name + L" of that kind on " + name_);
    return *c;
  }
  Control* Find(const std::wstring& name) const;  // nullptr when absent
  const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }

  // Life cycle. Load creates the windows (hidden) and runs the Load handler
  // once per load; Show loads if needed and shows; Hide hides; Unload runs the
  // Unload handler and destroys the windows, back to the design state.
  void Load();
  void Show();
  void Hide();
  void Unload();
  bool IsLoaded() const { return loaded_; }
  HWND hWnd();  // loads first

  const std::wstring& Caption() const { return caption_; }
  void SetCaption(const std::wstring& text);  // skipped when unchanged; the title follows
  bool Visible() const { return visible_; }
  void SetVisible(bool v);                    // Show / Hide
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool e);
  const std::wstring& Tag() const { return tag_; }
  void SetTag(const std::wstring& t) { tag_ = t; }
  int WindowState();
  void SetWindowState(int state);             // 0 normal, 1 minimised, 2 maximised
  COLORREF BackColor() const { return back_; }
  void SetBackColor(COLORREF c);
  const PicturePtr& GetPicture() const { return picture_; }
  void SetPicture(PicturePtr p);
  int Left();
  int Top();
  int Width();
  int Height();
  void Move(int left, int top, int width = -1, int height = -1);  // twips
  int ScaleWidth();   // client area, twips
  int ScaleHeight();
  Control* ActiveControl() const;  // the control holding the focus, or nullptr
  CommandButton* DefaultButton() const;

  // The COM face: IDispatch with the property Caption (get and put by name).
  // Borrowed pointer living as long as the form.
  IDispatch* Dispatch();
  ULONG DispatchRefCount() const;

  std::function<void()> LoadHandler;     // "Load" event
  std::function<void()> UnloadHandler;   // "Unload" event
  // "QueryUnload": raised when the window is closed from outside (its system
  // menu, the task bar, Alt+F4), with unloadMode 0; setting cancel to a
  // non-zero value keeps the form loaded.
  std::function<void(int& cancel, int unloadMode)> QueryUnload;
  // Raised after a caller has set Caption through the COM face (the search
  // control names each folder it walks this way), with the text it set.
  std::function<void(const std::wstring& text)> CaptionPut;
  std::function<void()> Activate;
  std::function<void()> Click;
  std::function<void()> DblClick;
  std::function<void(int button, int shift, int x, int y)> MouseDown;
  std::function<void(int button, int shift, int x, int y)> MouseMove;
  std::function<void(int button, int shift, int x, int y)> MouseUp;

  // Container
  HWND ContainerWindow() override { return hWnd(); }
  void PaintBackground(HDC dc, int x, int y, int width, int height) override;
  const Font& ContainerFont() const override { return font_; }
  COLORREF ContainerBackColor() const override { return back_; }

  // --- for the runtime's own use ---
  void EnsureLoaded() { if (!loaded_ && !loading_) Load(); }
  HWND RawWindow() const { return hwnd_; }
  const FormSpec& Design() const { return spec_; }
  std::vector<Control*> TabOrder() const;  // focusable controls in tab order
  void FocusNext(Control* from, bool backwards);
  bool PressDefault();   // Enter: clicks the default button if it can
  bool PressCancel();    // Esc
  bool PressAccessKey(wchar_t key);
  static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);

 private:
  class DispatchFace;
  void CatchUp() override;  // writes the title when it differs from the caption
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void CreateWindowNow();
  std::unique_ptr<DispatchFace> face_;
  FormSpec spec_;
  std::wstring name_;
  std::vector<std::unique_ptr<Control>> controls_;
  HWND hwnd_ = nullptr;
  bool loaded_ = false, loading_ = false, shownOnce_ = false;
  std::wstring caption_;
  bool visible_ = false, enabled_ = true;
  std::wstring tag_;
  COLORREF back_;
  Font font_;
  PicturePtr picture_;
  HWND lastFocus_ = nullptr;
  int windowState_ = 0;
  std::vector<Control*> created_;  // in creation order: containers before their children
  void CreateChildren(Container* parent, HWND parentWindow);
};

// ---------------------------------------------------------------------------
// Clock: where timers get their ticks. Production uses SetTimer; tests put a
// ManualClock in place and advance it by hand.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual void Start(Timer* t, unsigned ms) = 0;  // (re)arms; first tick after ms
  virtual void Stop(Timer* t) = 0;
};
Clock& CurrentClock();

// While it exists, timers run on it (running timers move over to it and back).
class ManualClock : public Clock {
 public:
  ManualClock();
  ~ManualClock() override;
  // Moves time on by ms, firing every timer that falls due, in the order of
  // their due times (equal times in the order they were armed).
  void Advance(unsigned ms);
  uint64_t Now() const { return now_; }
  int Pending() const { return static_cast<int>(entries_.size()); }
  void Start(Timer* t, unsigned ms) override;
  void Stop(Timer* t) override;

 private:
  struct Entry { Timer* timer; uint64_t due; unsigned interval; uint64_t order; };
  std::vector<Entry> entries_;
  uint64_t now_ = 0, order_ = 0;
  Clock* previous_;
};

// ---------------------------------------------------------------------------
// Message boxes: the system's modal box. style is the MB_* number as the
// Parts give it (0, 4, 16, 36, 48, 64, ...); an empty title shows App title.
// Returns the button pressed (IDOK 1, IDYES 6, IDNO 7, ...).
int MsgBox(const std::wstring& prompt, int style = 0, const std::wstring& title = {});

struct MsgBoxRecord {
  std::wstring prompt;
  int style;
  std::wstring title;  // as shown (App title when none was given)
};

// While it exists, message boxes are not shown but answered from its queue.
// Each box is recorded. whileOpen runs while its box "stands open", so a test
// can advance a ManualClock there and see timers fire, as in the modal loop.
// With the queue empty a box gets its default button (OK, Yes, Abort, Retry).
class MsgBoxScript {
 public:
  MsgBoxScript();
  ~MsgBoxScript();
  void Answer(int button, std::function<void()> whileOpen = {});
  const std::vector<MsgBoxRecord>& Shown() const { return shown_; }
  int Remaining() const { return static_cast<int>(answers_.size()); }
  int Take(const MsgBoxRecord& box);  // used by MsgBox

 private:
  struct Step { int button; std::function<void()> whileOpen; };
  std::vector<Step> answers_;
  std::vector<MsgBoxRecord> shown_;
  MsgBoxScript* previous_;
};

// ---------------------------------------------------------------------------
// The program.
namespace App {
// The folder of the program, without a trailing "\" except at a drive root.
std::wstring Path();
std::wstring EXEName();  // file name without extension
const std::wstring& Title();
void SetTitle(const std::wstring& title);
// True when another copy of this program is running (a named mutex per
// program, taken by tk::Init).
bool PrevInstance();
HINSTANCE Instance();
}  // namespace App

// Once per process before any form: registers the window classes, starts COM
// (apartment), takes the running-instance mutex and sets App title.
void Init(HINSTANCE instance, const std::wstring& title);
// Yields to the event loop: does the deferred repaints at once (lists, labels,
// titles), handles every waiting message (timers, input, paints) and returns
// the number of loaded forms.
int DoEvents();
// Runs the message loop until no form is loaded or End() is called; returns 0.
int Run();
// The whole of a program's WinMain: Init, then start() (which loads and shows
// the first form), then Run. Returns Run's result.
int Main(HINSTANCE instance, const std::wstring& title, const std::function<void()>& start);
// Ends the program: unloads every form without Unload handlers and makes Run
// return. Code after End() in a handler still runs; return right after it.
void End();
bool Ended();
// An error that escaped an event handler: shown as "Run-time error 'n':" with
// its description (style 16), then End(). Used by the dispatch of events.
void ReportUnhandled(const Error& e);

// Leading number of a counter text ("12abc" -> 12, "" -> 0, "-1" -> -1).
long LeadingNumber(const std::wstring& text);

// The plain control name ("List1", "Form1") every window carries as the
// property L"DorvaneName" (a global atom), so other processes can find it.
constexpr const wchar_t* kNameProperty = L"DorvaneName";
std::wstring WindowName(HWND w);  // reads it back; empty when absent

}  // namespace tk
