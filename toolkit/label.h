// Labels.
#pragma once

#include "toolkit/control.h"

namespace tk {

// Label: a window of our own class; transparent labels show what lies behind.
// A new caption is the window's text at once for whoever asks the window
// (WM_GETTEXT, and GetWindowText in this process); the system's copy of it,
// which GetWindowText reads from other processes, and the painting wait for
// the next repaint moment, when the label is drawn at once.
class Label : public CaptionHolder, private detail::Deferred {
 public:
  using CaptionHolder::CaptionHolder;
  ~Label() override;
  // Repaints and raises Change only when the text differs.
  void SetCaption(const std::wstring& text);
  Align Alignment() const { return align_; }
  std::function<void()> Change;

  void CreateWindowNow(HWND parentWindow) override;
  void DestroyWindowNow() override;
  static LRESULT CALLBACK WindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
  void ResetDesign() override;

 protected:
  void CaptionArea(detail::CaptionPlace& place) const override;

 private:
  void CatchUp() override;
  void Draw(HDC dc);  // the whole label, background and caption, into dc
  Align align_ = Align::Left;
  bool textPending_ = false;  // the window's own copy of the text lags the caption
};

}  // namespace tk
