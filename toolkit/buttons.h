// Buttons: command buttons, check boxes and option buttons.
#pragma once

#include "toolkit/control.h"

namespace tk {

// What the three kinds share: a BUTTON window with the caption, the colours
// of a button, and what a click does, whether the user clicks or presses the
// access key of the caption.
class Button : public CaptionHolder {
 public:
  using CaptionHolder::CaptionHolder;
  void SetCaption(const std::wstring& text);

  LRESULT OnCommand(WORD code) override;
  bool OnColor(HDC dc, HBRUSH& brush) override;
  bool OnAccessKey(wchar_t key) override;

 protected:
  // The BUTTON window of the style, with the check mark given (-1: none).
  void CreateButton(HWND parentWindow, DWORD style, int check);
  // A click: presses, ticks or selects the button.
  virtual void Clicked() = 0;
  // Beside the check mark or the round mark, wrapped, centred up and down.
  void CaptionArea(detail::CaptionPlace& place) const override;
};

// Command button: standard, or graphical with its back colour.
class CommandButton : public Button {
 public:
  using Button::Button;
  bool IsDefault() const { return isDefault_; }
  void SetDefault(bool d);
  void Press();  // as a user's click (raises Click when enabled)

  void CreateWindowNow(HWND parentWindow) override;
  void ResetDesign() override;
  bool OnDrawItem(const DRAWITEMSTRUCT& di) override;

 protected:
  void Clicked() override { Press(); }
  // Inside the button's edge, wrapped, centred both ways.
  void CaptionArea(detail::CaptionPlace& place) const override;

 private:
  bool isDefault_ = false;
};

// Check box: Value 0 unticked, 1 ticked, 2 grey. Setting a different Value
// (by code or by a click) raises Click.
class CheckBox : public Button {
 public:
  using Button::Button;
  int Value() const { return value_; }
  void SetValue(int v);  // error 380 outside 0..2

  void CreateWindowNow(HWND parentWindow) override;
  void ResetDesign() override;

 protected:
  void Clicked() override { SetValue(value_ == 0 ? 1 : 0); }

 private:
  int value_ = 0;
};

// Option button: selecting one clears the others of the same container.
// Setting Value true raises Click.
class OptionButton : public Button {
 public:
  using Button::Button;
  bool Value() const { return value_; }
  void SetValue(bool v);

  void CreateWindowNow(HWND parentWindow) override;
  void ResetDesign() override;

 protected:
  void Clicked() override { SetValue(true); }

 private:
  bool value_ = false;
};

}  // namespace tk
