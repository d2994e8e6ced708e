#include "dorvane/main_window/title_drag.h"

#include "toolkit/toolkit.h"

namespace dorvane {
namespace {

POINT screenPoint(HWND from, int xTwips, int yTwips) {
  POINT p = {tk::TwipsToPixelsX(xTwips), tk::TwipsToPixelsY(yTwips)};
  ClientToScreen(from, &p);
  return p;
}

}  // namespace

void TitleDrag::press(HWND window, HWND from, int xTwips, int yTwips) {
  RECT r;
  if (!window || !GetWindowRect(window, &r)) return;
  grab_ = screenPoint(from, xTwips, yTwips);
  origin_ = {r.left, r.top};
  dragging_ = true;
  // The moves keep coming while the pointer leaves the window during the drag.
  if (GetCapture() != from) SetCapture(from);
}

void TitleDrag::move(HWND window, HWND from, int buttons, int xTwips, int yTwips) {
  if (!dragging_) return;
  if (!(buttons & 1)) {  // the button came up where we did not see it
    release(window);
    return;
  }
  POINT p = screenPoint(from, xTwips, yTwips);
  SetWindowPos(window, nullptr, origin_.x + (p.x - grab_.x), origin_.y + (p.y - grab_.y), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TitleDrag::release(HWND window) {
  if (!dragging_) return;
  dragging_ = false;
  HWND captured = GetCapture();
  if (captured && (captured == window || IsChild(window, captured))) ReleaseCapture();
}

}  // namespace dorvane
