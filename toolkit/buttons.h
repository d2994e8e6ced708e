// Buttons: command buttons, check boxes and option buttons.
#pragma once

#include "toolkit/control.h"

namespace tk {

// Command button: standard, or graphical with its back colour.
class CommandButton : public Control, public CaptionHolder {
 public:
  using Control::Control;
  void SetCaption(const std::wstring& text);
  bool IsDefault() const { return isDefault_; }
  void SetDefault(bool d);
  void Press();  // as a user's click (raises Click when enabled)

  void CreateWindowNow(HWND parentWindow) override;
  void ResetDesign() override;
  LRESULT OnCommand(WORD code) override;
  bool OnColor(HDC dc, HBRUSH& brush) override;
  bool OnDrawItem(const DRAWITEMSTRUCT& di) override;
  bool OnAccessKey(wchar_t key) override;

 protected:
  // Enter on the button presses it.
  LRESULT Handle(HWND w, UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

 private:
  bool isDefault_ = false;
};

// Check box: Value 0 unticked, 1 ticked, 2 grey. Setting a different Value
// (by code or by a click) raises Click.
class CheckBox : public Control, public CaptionHolder {
 public:
  using Control::Control;
  int Value() const { return value_; }
  void SetValue(int v);  // error 380 outside 0..2
  void SetCaption(const std::wstring& text);

  void CreateWindowNow(HWND parentWindow) override;
  void ResetDesign() override;
  LRESULT OnCommand(WORD code) override;
  bool OnColor(HDC dc, HBRUSH& brush) override;
  bool OnAccessKey(wchar_t key) override;

 private:
  int value_ = 0;
};

// Option button: selecting one clears the others of the same container.
// Setting Value true raises Click.
class OptionButton : public Control, public CaptionHolder {
 public:
  using Control::Control;
  bool Value() const { return value_; }
  void SetValue(bool v);
  void SetCaption(const std::wstring& text);

  void CreateWindowNow(HWND parentWindow) override;
  void ResetDesign() override;
  LRESULT OnCommand(WORD code) override;
  bool OnColor(HDC dc, HBRUSH& brush) override;
  bool OnAccessKey(wchar_t key) override;

 private:
  bool value_ = false;
};

}  // namespace tk
