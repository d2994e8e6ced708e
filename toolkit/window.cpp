// The base of forms and controls, and the one map from a window handle to
// the form or control behind it (with the procedure a subclass replaced).
#include "toolkit/internal.h"

#include <windowsx.h>

#include <unordered_map>

namespace tk {
namespace detail {
namespace {

// Ties window handles to the objects behind them and turns mouse messages into events. Adopt
// enters a window in the map, the window procedures look their object up there, and
// DestroyOwnWindow takes the entry out before the window goes. The entry also keeps the procedure
// that a subclass replaced, which CallOriginal calls and UnmapWindow puts back.
struct Mapped {
  Window* owner;
  WNDPROC original;  // the window's own procedure when we subclassed it, else nullptr
};

std::unordered_map<HWND, Mapped>& Windows() {
  static std::unordered_map<HWND, Mapped> map;
  return map;
}

}  // namespace

// A new entry starts without a saved procedure; mapping a handle again changes the owner alone.
void MapWindow(HWND w, Window* owner) { Windows()[w].owner = owner; }

void UnmapWindow(HWND w) {
  auto it = Windows().find(w);
  if (it == Windows().end()) return;
  if (it->second.original) SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.original));
  Windows().erase(it);
}

Window* WindowOf(HWND w) {
  auto it = Windows().find(w);
  return it == Windows().end() ? nullptr : it->second.owner;
}
Control* ControlOf(HWND w) { return dynamic_cast<Control*>(WindowOf(w)); }

void ReplaceProcedure(HWND w, WNDPROC proc) {
  auto it = Windows().find(w);
  // The window must be mapped already. A second replacement is ignored, because it would save our
  // own procedure as the original and CallOriginal would then call it without end.
  if (it == Windows().end() || it->second.original) return;
  it->second.original = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc)));
}

LRESULT CallOriginal(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  auto it = Windows().find(w);
  if (it == Windows().end() || !it->second.original) return DefWindowProcW(w, msg, wp, lp);
  return CallWindowProcW(it->second.original, w, msg, wp, lp);
}

bool OwnClassMouse(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  Window* owner = WindowOf(w);
  return owner && owner->OnMouse(w, msg, wp, lp);
}

}  // namespace detail

Window::~Window() = default;

HWND Window::hWnd() {
  EnsureLoaded();
  return hwnd_;
}

void Window::SetTag(const std::wstring& t) {
  if (t == tag_) return;
  tag_ = t;
  NoteChange();
}

void Window::SetEnabled(bool e) {
  EnsureLoaded();
  enabled_ = e;
  if (hwnd_) EnableWindow(hwnd_, e);
}

void Window::SetBackColor(COLORREF c) {
  EnsureLoaded();
  if (c == back_) return;
  back_ = c;
  Redraw();
}

void Window::SetForeColor(COLORREF c) {
  EnsureLoaded();
  if (c == fore_) return;
  fore_ = c;
  Redraw();
}

void Window::Redraw() {
  if (hwnd_) RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void Window::Adopt(HWND w) {
  hwnd_ = w;
  detail::MapWindow(w, this);
  detail::NameWindow(w, name_);
}

void Window::DestroyOwnWindow() {
  if (!hwnd_) return;
  HWND w = hwnd_;
  // Cleared before DestroyWindow, which sends messages while it runs: a nested call finds no
  // window and returns at once.
  hwnd_ = nullptr;
  detail::UnnameWindow(w);
  detail::UnmapWindow(w);
  DestroyWindow(w);
}

bool Window::SetPointer(LPARAM lp) const {
  const wchar_t* pointer = Pointer();
  // The low word is the hit-test code, so borders and scroll bars keep their own pointers.
  if (LOWORD(lp) != HTCLIENT || !pointer) return false;
  ::SetCursor(LoadCursorW(nullptr, pointer));
  return true;
}

bool Window::RaiseMouse(UINT msg, WPARAM wp, LPARAM lp) {
  using Event = std::function<void(int, int, int, int)> Window::*;
  static const struct {
    UINT msg;
    Event event;
    int button;  // 0: the buttons held
  } rows[] = {
      {WM_LBUTTONDOWN, &Window::MouseDown, 1}, {WM_RBUTTONDOWN, &Window::MouseDown, 2},
      {WM_MBUTTONDOWN, &Window::MouseDown, 4}, {WM_LBUTTONUP, &Window::MouseUp, 1},
      {WM_RBUTTONUP, &Window::MouseUp, 2},     {WM_MBUTTONUP, &Window::MouseUp, 4},
      {WM_MOUSEMOVE, &Window::MouseMove, 0},
  };
  for (const auto& row : rows) {
    if (row.msg != msg) continue;
    const int button = row.button ? row.button : detail::MouseButtons(wp);
    // The coordinates are signed: under capture a point 3 pixels left of the window gives -45
    // twips at 96 dpi.
    detail::Raise(this->*row.event, button, detail::ShiftState(), PixelsToTwipsX(GET_X_LPARAM(lp)),
                  PixelsToTwipsY(GET_Y_LPARAM(lp)));
    return true;
  }
  return false;
}

bool Window::OnMouse(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_SETCURSOR:
      return SetPointer(lp);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // Capture brings the release here even when the mouse has left the window; the middle button
      // goes without it.
      SetCapture(w);
      return RaiseMouse(msg, wp, lp);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      // Read before ReleaseCapture, which would make the test false; without the capture a release
      // raises MouseUp but no Click.
      const bool captured = GetCapture() == w;
      if (captured) ReleaseCapture();
      RaiseMouse(msg, wp, lp);
      RECT rc;
      GetClientRect(w, &rc);
      const POINT pt = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      // The handler may have unloaded the form: then the window is no longer this one's.
      if (msg == WM_LBUTTONUP && captured && PtInRect(&rc, pt) && detail::WindowOf(w) == this) detail::Raise(Click);
      return true;
    }
    // Comes in place of the second WM_LBUTTONDOWN, so that press raises no MouseDown and takes no
    // capture.
    case WM_LBUTTONDBLCLK:
      detail::Raise(DblClick);
      return true;
    default:
      return RaiseMouse(msg, wp, lp);
  }
}

}  // namespace tk
