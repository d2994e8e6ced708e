// Moving a window that has no system title bar by a drag on the title strip
// it paints itself: a press with the left button starts the drag, each move
// with the button held places the window so that the point pressed stays
// under the pointer, and the release (or a move without the button) ends it.
// Points arrive as a window's client coordinates in twips, as the form and
// label mouse events give them.
#pragma once
#include <windows.h>

namespace dorvane {

class TitleDrag {
 public:
  // A press at (x, y) in `from`, the window itself or a child of it.
  void press(HWND window, HWND from, int xTwips, int yTwips);
  void move(HWND window, HWND from, int buttons, int xTwips, int yTwips);
  void release(HWND window);
  bool dragging() const { return dragging_; }

 private:
  bool dragging_ = false;
  POINT grab_ = {0, 0};    // the point pressed, screen pixels
  POINT origin_ = {0, 0};  // the window's top-left at the press
};

}  // namespace dorvane
