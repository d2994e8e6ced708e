// A small window program for the driver's own tests. It has the shapes the
// driver meets in Dorvane, named the way the forms toolkit names them: an
// editable combo box whose Enter shows a message box, a drop-down list that
// writes into an edit and moves the focus, a list box, buttons, labels, and a
// button that blocks the window's thread for good, as a hung program does.
//
//   driver_testwin.exe [--ignore-close]
//
// With --ignore-close the window refuses WM_CLOSE, as a form without a
// normal close does.
#include <windows.h>

#include <string>

namespace {

enum Id : int {
  kText1 = 101, kText2, kText3, kDrive1, kList1, kCommand1, kCommand2, kLabel1, kLabel2, kLabel3, kCommand3
};

HWND g_form, g_text1, g_text2, g_text3, g_drive1, g_list1, g_label1, g_label2, g_label3;
WNDPROC g_editProc;
bool g_ignoreClose;
int g_enterPresses, g_text2Changes, g_text1EditChanges;

// The property value is the atom number itself, not a pointer, so another process can read it and
// look up the text. Each call takes one reference on the atom, which Unname must give back.
void Name(HWND hwnd, const wchar_t* name) {
  SetPropW(hwnd, L"DorvaneName", reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(GlobalAddAtomW(name))));
}

// RemovePropW returns the stored value, or null if there was none, so a window that was never
// named is skipped.
void Unname(HWND hwnd) {
  const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(RemovePropW(hwnd, L"DorvaneName")));
  if (atom) GlobalDeleteAtom(atom);
}

// The enumeration also reaches grandchildren, such as a combo box's inner edit, which carry no
// name. TRUE keeps it going.
BOOL CALLBACK UnnameChild(HWND hwnd, LPARAM) {
  Unname(hwnd);
  return TRUE;
}

// Holds at most 1023 characters plus the terminator; longer text is cut. An empty title gives an
// empty string.
std::wstring TextOf(HWND hwnd) {
  wchar_t buf[1024];
  const int n = GetWindowTextW(hwnd, buf, 1024);
  return std::wstring(buf, n);
}

void SetCount(HWND label, const wchar_t* what, int n) {
  SetWindowTextW(label, (std::wstring(what) + L": " + std::to_wstring(n)).c_str());
}

// Puts the button's ID in the form's title, where it can be read from outside: Yes (IDYES, 6)
// gives "Answered 6".
void Answered(int answer) {
  SetWindowTextW(g_form, (L"Answered " + std::to_wstring(answer)).c_str());
}

// Waits for an event nobody sets: the window stops answering. Kept out of
// line and in a loop, so that its frame stands on the stack under the wait.
__attribute__((noinline)) void BlockThisThreadOnPurpose() {
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  for (;;) WaitForSingleObject(never, INFINITE);
}

// Enter in the pattern box: one summary box per key press.
LRESULT CALLBACK PatternEditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CHAR && wp == VK_RETURN) {
    // Counted before the text is built, so the first press reports 1. The title changes only once
    // the box is answered, as MessageBoxW blocks until then.
    SetCount(g_label3, L"enter", ++g_enterPresses);
    const std::wstring text = L"Keyword: " + TextOf(g_text1) + L"\r\nEnter presses: " +
                              std::to_wstring(g_enterPresses);
    Answered(MessageBoxW(g_form, text.c_str(), L"Search Result", MB_ICONINFORMATION));
    return 0;
  }
  return CallWindowProcW(g_editProc, hwnd, msg, wp, lp);
}

// For a child window the menu argument carries the control ID, which returns in the low word of
// WM_COMMAND's wParam.
HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id,
           const wchar_t* name) {
  HWND hwnd = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, g_form,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                              nullptr);
  Name(hwnd, name);
  return hwnd;
}

void Build() {
  g_text1 = Child(L"ComboBox", L"", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 10, 10, 200, 200,
                  kText1, L"Text1");
  for (const wchar_t* p : {L"*.txt", L"*.bat", L"*.mdb"})
    SendMessageW(g_text1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p));
  HWND edit = FindWindowExW(g_text1, nullptr, L"Edit", nullptr);
  g_editProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PatternEditProc)));

  g_text2 = Child(L"Edit", L"", ES_AUTOHSCROLL | WS_BORDER, 220, 10, 100, 24, kText2, L"Text2");
  g_text3 = Child(L"Edit", L"", ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, 330, 10, 300, 24, kText3, L"Text3");

  g_drive1 = Child(L"ComboBox", L"", CBS_DROPDOWNLIST | WS_VSCROLL, 10, 40, 200, 200, kDrive1, L"Drive1");
  for (const wchar_t* d : {L"c: [system]", L"m: [music]", L"z:"})
    SendMessageW(g_drive1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d));
  SendMessageW(g_drive1, CB_SETCURSEL, 0, 0);

  g_list1 = Child(L"ListBox", nullptr, LBS_NOTIFY | WS_VSCROLL | WS_BORDER, 10, 70, 620, 200, kList1, L"List1");
  const std::wstring longEntry = L"C:\\" + std::wstring(300, L'x') + L".txt";
  for (const std::wstring& e : {std::wstring(L"C:\\a.txt"), std::wstring(L"C:\\Data\\\u03A9mega \u00FC.txt"),
                                std::wstring(L""), longEntry})
    SendMessageW(g_list1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));

  Child(L"Button", L"Add", BS_PUSHBUTTON, 10, 280, 80, 24, kCommand1, L"Command1");
  Child(L"Button", L"Ask", BS_PUSHBUTTON, 100, 280, 80, 24, kCommand2, L"Command2");
  Child(L"Button", L"Hang", BS_PUSHBUTTON, 10, 310, 80, 24, kCommand3, L"Command3");
  g_label1 = Child(L"Static", L"changes: 0", 0, 200, 280, 120, 20, kLabel1, L"Label1");
  g_label2 = Child(L"Static", L"edits: 0", 0, 330, 280, 120, 20, kLabel2, L"Label2");
  g_label3 = Child(L"Static", L"enter: 0", 0, 460, 280, 120, 20, kLabel3, L"Label3");
}

void Command(int id, int code, HWND from) {
  if (id == kDrive1 && code == CBN_SELCHANGE) {
    const LRESULT sel = SendMessageW(from, CB_GETCURSEL, 0, 0);
    wchar_t buf[64] = L"";
    if (sel >= 0 && SendMessageW(from, CB_GETLBTEXTLEN, sel, 0) < 64)
      SendMessageW(from, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(buf));
    SetWindowTextW(g_text2, std::wstring(buf).substr(0, 3).c_str());
    SetFocus(g_text1);
  } else if (id == kText2 && code == EN_CHANGE) {
    SetCount(g_label1, L"changes", ++g_text2Changes);
  } else if (id == kText1 && code == CBN_EDITCHANGE) {
    SetCount(g_label2, L"edits", ++g_text1EditChanges);
  } else if (id == kList1 && code == LBN_SELCHANGE) {
    const LRESULT sel = SendMessageW(from, LB_GETCURSEL, 0, 0);
    std::wstring text(static_cast<size_t>(SendMessageW(from, LB_GETTEXTLEN, sel, 0)) + 1, L'\0');
    text.resize(static_cast<size_t>(SendMessageW(from, LB_GETTEXT, sel, reinterpret_cast<LPARAM>(text.data()))));
    SetWindowTextW(g_text3, text.c_str());
  } else if (id == kCommand1 && code == BN_CLICKED) {
    const std::wstring text = TextOf(g_text1);
    SendMessageW(g_list1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  } else if (id == kCommand3 && code == BN_CLICKED) {
    BlockThisThreadOnPurpose();
  } else if (id == kCommand2 && code == BN_CLICKED) {
    Answered(MessageBoxW(g_form, L"Line one\r\nLine two", L"Question", MB_YESNO | MB_ICONQUESTION));
  }
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND:
      Command(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp));
      return 0;
    case WM_CLOSE:
      // Returning here keeps the message from DefWindowProcW, which would destroy the window.
      if (g_ignoreClose) return 0;
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      // The children still exist during WM_DESTROY, so their names can be released. Global atoms
      // outlive the process if not deleted.
      EnumChildWindows(hwnd, UnnameChild, 0);
      Unname(hwnd);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR cmdline, int) {
  g_ignoreClose = wcsstr(cmdline, L"--ignore-close") != nullptr;
  WNDCLASSW wc{};
  wc.lpfnWndProc = FormProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"DriverTestForm";
  RegisterClassW(&wc);
  g_form = CreateWindowExW(0, L"DriverTestForm", L"Driver Test Window", WS_OVERLAPPEDWINDOW, 50, 50, 660, 360,
                           nullptr, nullptr, instance, nullptr);
  Name(g_form, L"Form1");
  Build();
  // Shown only after Build, so once the form is visible its controls are there.
  ShowWindow(g_form, SW_SHOW);
  MSG msg;
  // Ends on WM_QUIT (0) and also on an error (-1).
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
