// Text boxes.
#pragma once

#include "toolkit/control.h"

namespace tk {

// Text box: a standard EDIT.
class TextBox : public Control {
 public:
  using Control::Control;
  std::wstring Text();
  void SetText(const std::wstring& text);  // skipped when unchanged
  bool Locked() const { return locked_; }
  std::function<void()> Change;

  void CreateWindowNow(HWND parentWindow) override;
  void ResetDesign() override;
  LRESULT OnCommand(WORD code) override;
  bool OnColor(HDC dc, HBRUSH& brush) override;

 private:
  bool locked_ = false;
};

}  // namespace tk
