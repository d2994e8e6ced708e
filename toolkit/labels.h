// Labels.
#pragma once

#include "control.h"

namespace tk {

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

}  // namespace tk
