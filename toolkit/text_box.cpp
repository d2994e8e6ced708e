// Text boxes: a standard EDIT.
#include "toolkit/internal.h"

namespace tk {

// Runs a standard EDIT from the design's settings, which become its styles and first text. From
// then on the window itself holds the text, and Text and SetText go to it. Its EN_CHANGE
// notification comes back through OnCommand and raises Change.
void TextBox::ResetDesign() {
  Control::ResetDesign();
  locked_ = spec_.settings.locked;
}

void TextBox::CreateWindowNow(HWND parentWindow) {
  const Settings& s = spec_.settings;
  DWORD style = ES_LEFT | (s.align == Align::Center ? ES_CENTER : s.align == Align::Right ? ES_RIGHT : 0);
  if (s.multiLine) {
    style |= ES_MULTILINE | ES_WANTRETURN | (s.vScroll ? (WS_VSCROLL | ES_AUTOVSCROLL) : ES_AUTOVSCROLL);
    if (s.hScroll) style |= WS_HSCROLL | ES_AUTOHSCROLL;
  } else {
    style |= ES_AUTOHSCROLL;
  }
  if (locked_) style |= ES_READONLY;
  DWORD ex = s.border == Border::None ? 0 : WS_EX_CLIENTEDGE;
  std::wstring text = spec_.caption ? spec_.caption : L"";
  if (s.multiLine) {  // a multi-line edit shows CR LF line breaks; lone LFs become CR LF
    std::wstring fixed;
    for (size_t i = 0; i < text.size(); ++i) {
      // "a\nb" becomes "a\r\nb", while a "\r\n" already there stays as it is.
      if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) fixed += L'\r';
      fixed += text[i];
    }
    text.swap(fixed);
  }
  HWND w = CreateChild(parentWindow, L"EDIT", style, ex, text);
  // Zero lifts the default limit on typed text to the control's maximum.
  SendMessageW(w, EM_LIMITTEXT, 0, 0);
  Subclass(w);
}

std::wstring TextBox::Text() { return detail::WindowText(hWnd()); }
void TextBox::SetText(const std::wstring& text) {
  HWND w = hWnd();
  // Also ends the recursion when a Change handler sets the text already shown.
  if (detail::SameText(w, text)) return;
  SetWindowTextW(w, text.c_str());
}
LRESULT TextBox::OnCommand(WORD code) {
  if (code == EN_CHANGE) detail::Raise(Change);
  return 0;
}
bool TextBox::OnColor(HDC dc, HBRUSH& brush) {
  SetColors(dc, brush, SysColor(COLOR_WINDOW), SysColor(COLOR_WINDOWTEXT));
  return true;
}

}  // namespace tk
