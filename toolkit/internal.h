// Shared plumbing of the toolkit's implementation files; not part of its API.
#pragma once

#include "automation/com_object.h"
#include "toolkit/toolkit.h"

#include <set>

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

void MapWindow(HWND w, Control* c);
void UnmapWindow(HWND w);
Control* ControlOf(HWND w);

void NameWindow(HWND w, const std::wstring& name);
void UnnameWindow(HWND w);

HFONT FontFor(const Font& f);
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
// Paints what lies behind a child: its container's colour and picture.
void PaintBehind(HWND child, Container* container, HDC dc, int width, int height);
// Mouse events of our own window classes (labels, picture and image boxes).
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

 protected:
  struct Member { const wchar_t* name; DISPID id; };
  virtual const std::vector<Member>& Members() const = 0;
  // Fills excep from a failure and returns DISP_E_EXCEPTION.
  static HRESULT Fail(const Error& e, EXCEPINFO* excep);
  // The text of argument i (counted from the first as written), following
  // VT_BYREF and converting other types; false when it cannot.
  static HRESULT ArgText(DISPPARAMS* params, UINT i, std::wstring& out, UINT* argErr);
};

class ListBox::DispatchFace : public DispatchBase {
 public:
  explicit DispatchFace(ListBox* owner) : owner_(owner) {}
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* excep, UINT* argErr) override;

 protected:
  const std::vector<Member>& Members() const override;

 private:
  ListBox* owner_;
};

class Form::DispatchFace : public DispatchBase {
 public:
  explicit DispatchFace(Form* owner) : owner_(owner) {}
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* excep, UINT* argErr) override;

 protected:
  const std::vector<Member>& Members() const override;

 private:
  Form* owner_;
};

}  // namespace tk
