// The program: its folder, name, title and running-instance flag, and the
// start-up that registers the window classes and makes the hidden window.
#include "toolkit/internal.h"

#include <commctrl.h>

#include <cwctype>

namespace tk {

// Skips blanks and tabs, takes one optional sign and stops at the first character that is no
// digit. Text without digits after that, such as "-" or "abc", gives 0.
long LeadingNumber(const std::wstring& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || text[i] == L'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
  long long v = 0;
  bool any = false;
  while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
    v = v * 10 + (text[i++] - L'0');
    // Clamping after each digit keeps v far from overflowing however long the text is.
    // "99999999999" ends at 2147483647; with a minus sign the limit is one higher, so the result
    // is -2147483648, the lowest 32-bit long.
    if (v > 2147483647LL) v = 2147483647LL + (negative ? 1 : 0);
    any = true;
  }
  if (!any) return 0;
  return static_cast<long>(negative ? -v : v);
}

static std::wstring g_title;
static HINSTANCE g_instance = nullptr;
static bool g_prevInstance = false;
// Held open once Init has taken it: the named mutex exists as long as some process has a handle to
// it, and that is what a later copy detects.
static HANDLE g_instanceMutex = nullptr;

namespace App {
static std::wstring ModulePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, &buf[0], static_cast<DWORD>(buf.size()));
    // A path that does not fit is cut and returns the full buffer size, so a smaller count proves
    // it is whole. Otherwise the buffer doubles, 260 to 520 and so on. A failed call returns 0 and
    // gives an empty string.
    if (n < buf.size()) {
      buf.resize(n);
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
}
std::wstring Path() {
  std::wstring p = ModulePath();
  size_t slash = p.find_last_of(L"\\/");
  std::wstring folder = slash == std::wstring::npos ? std::wstring() : p.substr(0, slash);
  // For "C:\app.exe" the cut leaves "C:", which Windows reads as the current folder of that drive;
  // the backslash makes it the root again.
  if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
  return folder;
}
std::wstring EXEName() {
  std::wstring p = ModulePath();
  size_t slash = p.find_last_of(L"\\/");
  std::wstring file = slash == std::wstring::npos ? p : p.substr(slash + 1);
  size_t dot = file.find_last_of(L'.');
  // Cuts at the last dot, so "my.tool.exe" gives "my.tool".
  return dot == std::wstring::npos ? file : file.substr(0, dot);
}
const std::wstring& Title() {
  // An empty title given to Init is replaced here, on first use, by the file name.
  if (g_title.empty()) g_title = EXEName();
  return g_title;
}
bool PrevInstance() { return g_prevInstance; }
HINSTANCE Instance() { return g_instance ? g_instance : GetModuleHandleW(nullptr); }
}  // namespace App

namespace detail {
static HWND g_hidden = nullptr;
HWND HiddenWindow() { return g_hidden; }
bool Initialised() { return g_hidden != nullptr; }

const wchar_t kFormClass[] = L"TkForm";
const wchar_t kPictureClass[] = L"TkPictureBox";
const wchar_t kLabelClass[] = L"TkLabel";
const wchar_t kImageClass[] = L"TkImage";

}  // namespace detail

LRESULT CALLBACK FormWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK PictureWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK LabelWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ImageWindowProc(HWND, UINT, WPARAM, LPARAM);

void Init(HINSTANCE instance, const std::wstring& title) {
  // The hidden window doubles as the mark that Init has run, so a second call changes nothing, not
  // even the title.
  if (detail::g_hidden) return;
  g_instance = instance ? instance : GetModuleHandleW(nullptr);
  g_title = title;
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);

  std::wstring exe = App::EXEName();
  // Mutex names are case-sensitive and file names normally are not, so lower case lets "App.exe"
  // and "APP.EXE" meet in one name.
  for (auto& ch : exe) ch = static_cast<wchar_t>(std::towlower(ch));
  g_instanceMutex = CreateMutexW(nullptr, FALSE, (L"Local\\TkInstance." + exe).c_str());
  // The last error must be read straight after CreateMutexW, before another API call replaces it.
  // An existing mutex still yields a valid handle.
  g_prevInstance = g_instanceMutex && GetLastError() == ERROR_ALREADY_EXISTS;

  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.hInstance = g_instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);

  wc.lpfnWndProc = detail::HiddenProc;
  wc.lpszClassName = L"TkHidden";
  RegisterClassExW(&wc);

  // Our own window classes: forms, picture boxes, labels and image boxes.
  const struct {
    WNDPROC proc;
    const wchar_t* name;
  } classes[] = {{FormWindowProc, detail::kFormClass},
                 {PictureWindowProc, detail::kPictureClass},
                 {LabelWindowProc, detail::kLabelClass},
                 {ImageWindowProc, detail::kImageClass}};
  // Without this style a window class gets no double-click messages. It is set after TkHidden is
  // registered, so that class goes without it.
  wc.style = CS_DBLCLKS;
  for (const auto& c : classes) {
    wc.lpfnWndProc = c.proc;
    wc.lpszClassName = c.name;
    RegisterClassExW(&wc);
  }

  // A top-level window that is never shown: it receives the system timers and
  // the deferred repaints, and owns the forms kept out of the taskbar.
  detail::g_hidden = CreateWindowExW(0, L"TkHidden", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, g_instance, nullptr);
}

}  // namespace tk
