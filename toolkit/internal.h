// Shared plumbing of the toolkit's implementation files; not part of its API.
#pragma once

#include "automation/com_object.h"
#include "toolkit/toolkit.h"

#include <memory>

namespace tk {
namespace detail {

constexpr UINT kFlushMessage = WM_APP + 0x71;  // posted: a repaint moment has come
constexpr UINT_PTR kFlushTimer = 1;            // hidden window's timer for a deferred repaint

HWND HiddenWindow();
bool Initialised();

// The hidden window's procedure: system timers and repaint moments.
LRESULT CALLBACK HiddenProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);

void RegisterForm(Form* f);
void UnregisterForm(Form* f);
const std::vector<Form*>& AllForms();
int LoadedForms();
void FormUnloaded();  // ends Run when the last form has gone

// Deferred repaints: Request queues one for the next repaint moment; Cancel
// drops it (the window is going); FlushAll brings every queued window up to
// date now, whenever the last repaint was.
void RequestFlush(Deferred* d);
void CancelFlush(Deferred* d);
void FlushAll();
// A yield's repaint moment: the windows whose time has come are repainted,
// the hidden window's timer set for the others.
void FlushAtYield();
void FlushPosted();    // the posted repaint moment has arrived
bool RepaintWaits();   // a repaint is queued or timed

// The one map from a window handle to the form or control behind it; a
// control's parts (a combo box's edit field and list) map to the control.
void MapWindow(HWND w, Window* owner);
void UnmapWindow(HWND w);  // the window's own procedure back in place, when subclassed
Window* WindowOf(HWND w);
Control* ControlOf(HWND w);
// Classic subclassing (replacing the window procedure) of a mapped window:
// under Wine the comctl32 subclass chain made each LB_ADDSTRING a hundred
// times slower. CallOriginal passes a message to the procedure replaced.
void ReplaceProcedure(HWND w, WNDPROC proc);
LRESULT CallOriginal(HWND w, UINT msg, WPARAM wp, LPARAM lp);

// Makes the control of a design row on form. Error 5, naming the form, the
// row and what it sets, when the row sets something its kind never reads.
std::unique_ptr<Control> MakeControl(Form& form, const ControlSpec& row);
bool KindTakesFocus(Kind kind);

// The keyboard rules of a form, for the form itself and for each of its
// controls: Enter, Esc, Tab and Alt with an access key.
class KeyRouter {
 public:
  // A key (WM_KEYDOWN), character (WM_CHAR) or Alt+character (WM_SYSCHAR) on
  // form, at the control from (nullptr: the form itself). True when a rule
  // took it: it goes no further. A character left to go on may have been
  // replaced (KeyPress).
  static bool Route(Form& form, Control* from, UINT msg, WPARAM& key);

 private:
  static bool KeyDown(Form& form, Control* from, WPARAM key);
  static bool Character(Form& form, Control& to, WPARAM& key);
  static bool AccessKey(Form& form, wchar_t key);
  static CommandButton* CancelButton(const Form& form);
  // The key is taken: its character, which comes later, is dropped.
  static void Swallow(Control* from);
};

void NameWindow(HWND w, const std::wstring& name);
void UnnameWindow(HWND w);

HFONT FontFor(const Font& f);  // cached, never freed
extern const wchar_t kDefaultFace[];  // of a font that names none
int FontPixelHeight(const Font& f);   // its em height in pixels on the screen
HFONT FontForHeight(const wchar_t* face, int pixels, const Font& style);  // style's weight, italic, underline
bool FaceInstalled(const wchar_t* face);  // the system has the face itself, not a substitute

// Where a control draws its caption: the area of its client rectangle (pixels)
// it must stay in, the rectangle the text is laid out in (where the system
// lays it out wider than what it keeps clear, as a push button does inside
// its edges; empty: the area), DrawText's format, and whether the text is
// centred up and down.
struct CaptionPlace {
  RECT area = {0, 0, 0, 0};
  RECT layout = {0, 0, 0, 0};
  UINT format = 0;
  bool centreVertically = false;
  // For a caption the system draws itself (a push button): the pixels it
  // draws for it in a font (points of the client area), printed from the
  // window, which then stand for the measure and the model's pixels.
  std::function<std::vector<POINT>(HFONT)> drawnBySystem;
};
// The pixels w draws for its text, in font: w printed with its text and
// without (WM_PRINTCLIENT), the points where the two differ.
std::vector<POINT> PrintedTextPixels(HWND w, HFONT font);
// The font to draw caption in at place, where the obstacles (rectangles of
// the control's client, of controls lying over it) hide what is drawn: the
// design's own where it fits, else a stand-in face or size that does (the
// design's when none does). Chosen once per caption, place and font; cached.
HFONT FittedFont(HWND w, const Font& design, const std::wstring& caption, const CaptionPlace& place,
                 const std::vector<RECT>& obstacles);
HBRUSH SolidBrush(COLORREF c);  // cached, never freed

// Timers that are running, in the order they were started.
std::vector<Timer*>& RunningTimers();
void SetClock(Clock* c);
void SystemTimerFired(UINT_PTR id);  // the hidden window's WM_TIMER for a timer

// Runs an event handler; a failure that escapes it is reported.
template <class F>
void Guard(F&& f) {
  try {
    f();
  } catch (...) {
    ReportUnhandled(CurrentError());
  }
}
template <class... A>
void Raise(const std::function<void(A...)>& h, A... a) {
  if (h) Guard([&] { h(a...); });
}

int ShiftState();
int MouseButtons(WPARAM wp);
bool RouteChildMessage(HWND w, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

// Helpers the control kinds share.
std::wstring WindowText(HWND w);
bool SameText(HWND w, const std::wstring& text);  // the window's text is text
// Paints what lies behind a control: its container's colour and picture.
void PaintBehind(const Control& child, HDC dc, int width, int height);
// The mouse on a window of our own classes (Window::OnMouse of its owner).
bool OwnClassMouse(HWND w, UINT msg, WPARAM wp, LPARAM lp);
// The access key of a caption: the character after a single "&", lower case; 0 when none.
wchar_t AccessKey(const std::wstring& caption);

extern const wchar_t kFormClass[];
extern const wchar_t kPictureClass[];
extern const wchar_t kLabelClass[];
extern const wchar_t kImageClass[];

}  // namespace detail
}  // namespace tk

namespace tk {

// A late-bound face with a few named members; the object lives inside its
// owner, so reference counts are kept but never free it.
class DispatchBase : public automation::ComObject<automation::Lifetime::kLivesElsewhere, IDispatch> {
 public:
  DispatchBase() : ComObject(0) {}  // no reference is its creator's: the owner holds it
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** out) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  // Calls the member; a failure it raises comes back as DISP_E_EXCEPTION
  // with its number and text in excep.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* excep, UINT* argErr) final;

 protected:
  struct Member { const wchar_t* name; DISPID id; };
  virtual const std::vector<Member>& Members() const = 0;
  // The member id called as flags says, with the arguments; result is
  // initialised (and may be null).
  virtual HRESULT Call(DISPID id, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argErr) = 0;
  // The text of argument i (counted from the first as written), following
  // VT_BYREF and converting other types; false when it cannot.
  static HRESULT ArgText(DISPPARAMS& params, UINT i, std::wstring& out, UINT* argErr);
};

// The face of one owner: its members and their calls are in dispatch.cpp.
template <class Owner>
class OwnerFace : public DispatchBase {
 public:
  explicit OwnerFace(Owner* owner) : owner_(owner) {}

 protected:
  const std::vector<Member>& Members() const override;
  HRESULT Call(DISPID id, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argErr) override;
  Owner* owner_;
};
template <>
const std::vector<DispatchBase::Member>& OwnerFace<ListBox>::Members() const;
template <>
HRESULT OwnerFace<ListBox>::Call(DISPID id, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argErr);
template <>
const std::vector<DispatchBase::Member>& OwnerFace<Form>::Members() const;
template <>
HRESULT OwnerFace<Form>::Call(DISPID id, WORD flags, DISPPARAMS& params, VARIANT* result, UINT* argErr);

class ListBox::DispatchFace : public OwnerFace<ListBox> {
 public:
  using OwnerFace::OwnerFace;
};
class Form::DispatchFace : public OwnerFace<Form> {
 public:
  using OwnerFace::OwnerFace;
};

}  // namespace tk
