// The registries: the forms there are, and the name each window carries for
// other processes (the object behind each window is in window.cpp's map).
#include "toolkit/internal.h"

#include <algorithm>

namespace tk {

std::wstring WindowName(HWND w) {
  ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(w, kNameProperty)));
  if (!atom) return {};
  wchar_t buf[256];
  UINT n = GlobalGetAtomNameW(atom, buf, 256);
  return std::wstring(buf, n);
}

namespace detail {

static std::vector<Form*> g_forms;

void RegisterForm(Form* f) { g_forms.push_back(f); }
void UnregisterForm(Form* f) { g_forms.erase(std::remove(g_forms.begin(), g_forms.end(), f), g_forms.end()); }
const std::vector<Form*>& AllForms() { return g_forms; }

int LoadedForms() {
  int n = 0;
  for (Form* f : g_forms) n += f->IsLoaded() ? 1 : 0;
  return n;
}

void NameWindow(HWND w, const std::wstring& name) {
  ATOM atom = GlobalAddAtomW(name.c_str());
  SetPropW(w, kNameProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(atom)));
}
void UnnameWindow(HWND w) {
  ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(RemovePropW(w, kNameProperty)));
  if (atom) GlobalDeleteAtom(atom);
}

}  // namespace detail
}  // namespace tk
