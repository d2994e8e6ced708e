// Forms: the window from the design, its table of controls, load, show,
// hide and unload, and the tab order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/control.h"
#include "toolkit/errors.h"
#include "toolkit/picture.h"

namespace tk {

class CommandButton;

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
  // A borderless window that comes and goes during a run (splash, agreement,
  // About box). Its first show activates it only after it stands on the
  // screen, and it carries no WS_EX_APPWINDOW (an unowned window has its
  // taskbar button without it): Wine then leaves it out of the X window
  // manager's care, so that closing it does not wait for a window manager
  // that may not be there (measured: docs/measurements.md, closing a shown
  // top-level window). On Windows nothing visible changes.
  bool transient = false;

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
  FormSettings Transient() const { auto s = *this; s.transient = true; return s; }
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
class Form : public Window, public Container, private detail::Deferred {
 public:
  Form(const FormSpec& design, const std::vector<ControlSpec>& controls);
  ~Form() override;

  // A control of the table by name and kind; throws Error 5 when the table has
  // no such control of that kind (a programming fault, caught at first use).
  template <class T>
  T& Get(const wchar_t* name) {
    T* c = dynamic_cast<T*>(Find(name));
    if (!c) Raise(automation::kInvalidProcedureCall,
        std::wstring(L"No control ") + name + L" of that kind on " + name_);
    return *c;
  }
  Control* Find(const std::wstring& name) const;  // nullptr when absent
  // The same lookup by kind: nullptr when absent or of another kind.
  template <class T>
  T* Find(const std::wstring& name) const {
    return dynamic_cast<T*>(Find(name));
  }
  // More rows for the table, after those it has: parts of a form that live in
  // files of their own (a panel and its buttons) add their rows this way while
  // the form is being built, before its first load. Error 5 when the form is
  // loaded, a name is taken, a container is not a picture box, or a row sets
  // something its kind never reads.
  void AddControls(const std::vector<ControlSpec>& rows);
  const std::vector<std::unique_ptr<Control>>& Controls() const { return controls_; }

  // Life cycle. Load creates the windows (hidden) and runs the Load handler
  // once per load; Show loads if needed and shows; Hide hides; Unload runs the
  // Unload handler and destroys the windows, back to the design state.
  void Load();
  void Show();
  void Hide();
  void Unload();
  bool IsLoaded() const { return loaded_; }

  const std::wstring& Caption() const { return caption_; }
  void SetCaption(const std::wstring& text);  // skipped when unchanged; the title follows
  void SetVisible(bool v) override;           // Show / Hide
  int WindowState();
  void SetWindowState(int state);             // 0 normal, 1 minimised, 2 maximised
  const PicturePtr& GetPicture() const { return picture_; }
  void SetPicture(PicturePtr p);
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

  // Container
  HWND ContainerWindow() override { return hWnd(); }
  const Font& ContainerFont() const override { return font_; }
  COLORREF ContainerBackColor() const override { return back_; }
  const Picture* ContainerPicture() const override { return picture_.get(); }

  // --- for the runtime's own use ---
  void EnsureLoaded() override { if (!loaded_ && !loading_) Load(); }
  const FormSpec& Design() const { return spec_; }
  std::vector<Control*> TabOrder() const;  // focusable controls in tab order
  void FocusNext(Control* from, bool backwards);
  static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);

 private:
  class DispatchFace;
  void CatchUp() override;  // writes the title when it differs from the caption
  LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
  void CreateWindowNow();
  void ResetDesign();   // the form's own state back to the design's
  void TakePlace();     // the place from the window as it stands
  std::unique_ptr<DispatchFace> face_;
  FormSpec spec_;
  std::vector<std::unique_ptr<Control>> controls_;
  bool loaded_ = false, loading_ = false, shownOnce_ = false;
  std::wstring caption_;
  PicturePtr picture_;
  HWND lastFocus_ = nullptr;
  int windowState_ = 0;
  std::vector<Control*> created_;  // in creation order: containers before their children
  void CreateChildren(Container* parent, HWND parentWindow);
};

// A part of a form that lives in a file of its own (a panel with its buttons):
// derive from it, and its rows join the form's table before the part's own
// members bind them with form.Get<T>(name).
class FormPart {
 protected:
  FormPart(Form& form, const std::vector<ControlSpec>& rows) : form_(form) { form.AddControls(rows); }
  Form& form_;
};

}  // namespace tk
