// What forms and controls share: their window, name, tag, colours, font,
// visibility, place and mouse events. Each window of ours is found from its
// handle through one map (window.cpp), whether it is a form, a control or a
// part of a control (a combo box's edit field and list).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "toolkit/units.h"

namespace tk {

class Window {
 public:
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::wstring& Name() const { return name_; }
  // The window (loads the form first). Null for timers.
  HWND hWnd();

  const std::wstring& Tag() const { return tag_; }
  void SetTag(const std::wstring& t);
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v) = 0;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool e);
  COLORREF BackColor() const { return back_; }
  void SetBackColor(COLORREF c);
  COLORREF ForeColor() const { return fore_; }
  void SetForeColor(COLORREF c);
  const Font& GetFont() const { return font_; }

  // Place and size in twips: a control's as last set (exact; the window gets
  // pixels), a form's outer rectangle as its window stands (the design's
  // while it is not loaded).
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // A failure that escapes a handler is shown as a run-time error (number and
  // description) and ends the program; handlers that must go on use
  // tk::ResumeNext statement by statement.
  std::function<void()> Click;
  std::function<void()> DblClick;
  // button 1 left, 2 right, 4 middle; shift bits 1 shift, 2 ctrl, 4 alt; x, y twips.
  std::function<void(int button, int shift, int x, int y)> MouseDown;
  std::function<void(int button, int shift, int x, int y)> MouseMove;
  std::function<void(int button, int shift, int x, int y)> MouseUp;

  // --- for the runtime's own use ---
  HWND RawWindow() const { return hwnd_; }  // no load
  virtual void EnsureLoaded() = 0;          // loads the form the window belongs to
  // The mouse on w, a window of our own classes (form, label, picture and
  // image box): the pointer, the capture from a press to its release, Click
  // for a left release inside after a press, DblClick; false for other messages.
  bool OnMouse(HWND w, UINT msg, WPARAM wp, LPARAM lp);

 protected:
  explicit Window(const wchar_t* name) : name_(name ? name : L"") {}
  // Adopts w as this object's window: mapped to it and named for other processes.
  void Adopt(HWND w);
  // Destroys the window, if there is one, unmapped and unnamed first: from
  // then on its messages reach no object.
  void DestroyOwnWindow();
  // The mouse pointer over the client area: a system cursor, or nullptr for
  // the window's own.
  virtual const wchar_t* Pointer() const { return nullptr; }
  // Puts up the pointer for WM_SETCURSOR; false when the window's own stands.
  bool SetPointer(LPARAM lp) const;
  // Raises MouseDown, MouseUp or MouseMove for a mouse message; false for
  // other messages.
  bool RaiseMouse(UINT msg, WPARAM wp, LPARAM lp);
  // Repaints the window and what lies in it.
  void Redraw();

  HWND hwnd_ = nullptr;
  std::wstring name_;
  std::wstring tag_;
  bool visible_ = true, enabled_ = true;
  COLORREF back_ = kDefaultColor, fore_ = kDefaultColor;
  Font font_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

}  // namespace tk
