// The keyboard rules of a form, in one place for the form and each of its
// controls: Enter presses the command button that has the focus, else the
// form's default button; Esc presses its cancel button; Tab (without Ctrl)
// moves along the tab order, Shift+Tab back; Alt and an access key press,
// tick or select the control whose caption carries that key. A key a rule
// takes goes no further, and so does its character, which comes later: it is
// dispatched while the press runs (at a yield, in a modal box), when the form
// may be disabled and would let it through as a KeyPress.
#include "toolkit/internal.h"

#include <cwctype>

namespace tk {
namespace detail {

bool KeyRouter::Route(Form& form, Control* from, UINT msg, WPARAM& key) {
  switch (msg) {
    case WM_KEYDOWN: return KeyDown(form, from, key);
    case WM_CHAR: return from && Character(form, *from, key);
    case WM_SYSCHAR: return AccessKey(form, static_cast<wchar_t>(key));
    default: return false;
  }
}

static bool Held(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

void KeyRouter::Swallow(Control* from) {
  if (from) from->swallowChar_ = true;
}

bool KeyRouter::KeyDown(Form& form, Control* from, WPARAM key) {
  switch (key) {
    case VK_RETURN: {
      CommandButton* button = dynamic_cast<CommandButton*>(from);
      if (!button) button = form.DefaultButton();
      if (!button) return false;
      Swallow(from);
      button->Press();
      return true;
    }
    case VK_ESCAPE: {
      CommandButton* button = CancelButton(form);
      if (!button) return false;
      Swallow(from);
      button->Press();
      return true;
    }
    case VK_TAB:
      if (Held(VK_CONTROL)) return false;
      Swallow(from);
      form.FocusNext(from, Held(VK_SHIFT));
      return true;
    default:
      return false;
  }
}

bool KeyRouter::Character(Form& form, Control& to, WPARAM& key) {
  const bool enter = key == 13 || key == 10;
  if ((enter || key == 9 || key == 27) && to.swallowChar_) {
    to.swallowChar_ = false;
    return true;
  }
  // With a default button, Enter belongs to it and never reaches the control.
  if (enter && form.DefaultButton()) return true;
  if (key == 9) return true;
  int keyAscii = static_cast<int>(key);
  to.RaiseKeyPress(keyAscii);
  if (keyAscii == 0) return true;
  key = static_cast<WPARAM>(keyAscii);
  return false;
}

// The first control of kind T, on an enabled form, whose window stands
// visible and enabled and that pick chooses (asked last: it may act);
// nullptr when there is none.
template <class T, class Pick>
static T* FirstUsable(const Form& form, Pick pick) {
  HWND w = form.RawWindow();
  if (!w || !IsWindowEnabled(w)) return nullptr;
  for (auto& c : form.Controls()) {
    T* t = dynamic_cast<T*>(c.get());
    HWND tw = t ? t->RawWindow() : nullptr;
    if (tw && IsWindowVisible(tw) && IsWindowEnabled(tw) && pick(*t)) return t;
  }
  return nullptr;
}

bool KeyRouter::AccessKey(Form& form, wchar_t key) {
  key = static_cast<wchar_t>(std::towlower(key));
  return FirstUsable<Control>(form, [key](Control& c) { return c.OnAccessKey(key); }) != nullptr;
}

CommandButton* KeyRouter::CancelButton(const Form& form) {
  return FirstUsable<CommandButton>(form, [](const CommandButton& b) { return b.Design().settings.isCancel; });
}

}  // namespace detail

CommandButton* Form::DefaultButton() const {
  return detail::FirstUsable<CommandButton>(*this, [](const CommandButton& b) { return b.IsDefault(); });
}

}  // namespace tk
