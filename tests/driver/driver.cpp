#include "tests/driver/driver.h"

#include <shellapi.h>
#include <algorithm>
#include <cstdio>

#include <thread>

namespace driver {

namespace {

// Messages to another process's windows go with a timeout, so that a program
// that hangs makes the test fail instead of hanging it too.
constexpr UINT kSendTimeoutMs = 10000;

// Gives -1 when the window is gone, hung or too slow. LB_ERR and CB_ERR have the same value, so
// the list functions treat a failed send and a refused request alike.
LRESULT Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result))
    return -1;
  return static_cast<LRESULT>(result);
}

// Tells the owner of control `hwnd` about `code`, as the control itself does.
void Notify(HWND hwnd, WORD code) {
  HWND owner = GetParent(hwnd);
  if (!owner) return;
  // The low word of wParam is the control's ID and the high word the code. Being sent rather than
  // posted, the notification has been handled by the time this returns, unless the send failed.
  Send(owner, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
}

bool IsComboBox(HWND hwnd) {
  return _wcsicmp(ClassName(hwnd).c_str(), L"ComboBox") == 0;
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  // The length test comes first because the comparison reads prefix.size() characters from `text`
  // as well.
  return text.size() >= prefix.size() &&
         CompareStringOrdinal(text.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                              static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

struct TopSearch {
  DWORD pid;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTop(HWND hwnd, LPARAM lp) {
  auto* s = reinterpret_cast<TopSearch*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid == s->pid) s->found.push_back(hwnd);
  return TRUE;
}

// `name` is borrowed from FindControl's caller; that is enough because EnumChildWindows returns
// only after the last callback.
struct ChildSearch {
  const std::wstring* name;
  HWND found;
};

BOOL CALLBACK MatchChild(HWND hwnd, LPARAM lp) {
  auto* s = reinterpret_cast<ChildSearch*>(lp);
  if (ControlName(hwnd) == *s->name) {
    s->found = hwnd;
    // FALSE stops the enumeration, so the first match in window order wins.
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM lp) {
  reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
  return TRUE;
}

// Builds the lParam of a key message: repeat count 1 in the low word, the scan code from bit 16,
// and for a release bits 30 (was down) and 31 (going up). Enter with scan code 0x1C gives
// 0x001C0001 down and 0xC01C0001 up.
LPARAM KeyParam(UINT vk, bool up) {
  LPARAM lp = 1 | (static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16);
  if (up) lp |= (1u << 30) | (1u << 31);
  return lp;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, Millis timeout, Millis poll) {
  const auto end = Clock::now() + timeout;
  for (;;) {
    // The condition is tested before the clock, so a zero or negative timeout still gets one try,
    // and a result that arrives during the last sleep still counts. The time `done` itself takes
    // is not cut short.
    if (done()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(poll);
  }
}

// --- Process ------------------------------------------------------------------

Process::~Process() {
  if (process_ && Running()) Close();
  Release();
}

void Process::Release() {
  watch_.reset();
  if (process_) CloseHandle(process_);
  process_ = nullptr;
  pid_ = 0;
}

bool Process::Start(const std::wstring& exe, const std::wstring& args, const std::wstring& workdir) {
  Release();
  error_.clear();
  std::wstring folder = workdir;
  if (folder.empty()) {
    const auto slash = exe.find_last_of(L"\\/");
    if (slash != std::wstring::npos) folder = exe.substr(0, slash);
  }
  std::wstring cmd = L"\"" + exe + L"\"";
  if (!args.empty()) cmd += L" " + args;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
    error_ = L"cannot start " + exe + L": error " + std::to_wstring(GetLastError());
    return false;
  }
  CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  pid_ = pi.dwProcessId;
  watch_ = std::make_unique<HangWatch>(process_, pid_);
  return true;
}

bool Process::Running() const {
  // A wait of zero only asks for the state: WAIT_TIMEOUT means that the handle is not yet
  // signalled, so the process is alive.
  return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

DWORD Process::WaitExit(Millis timeout) {
  if (!process_) return 0;
  if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
    return STILL_ACTIVE;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

bool Process::Close(Millis grace) {
  if (!Running()) return true;
  // Posted, so a window that does not answer cannot hold up the loop. Hidden top-level windows get
  // the message too.
  for (HWND w : TopWindows(pid_)) PostMessageW(w, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process_, static_cast<DWORD>(grace.count())) == WAIT_OBJECT_0) return true;
  Terminate();
  return false;
}

void Process::Terminate(UINT code) {
  watch_.reset();  // a process ended on purpose is no hang
  if (!Running()) return;
  TerminateProcess(process_, code);
  WaitForSingleObject(process_, 5000);
}

// --- windows and controls -----------------------------------------------------

std::wstring ControlName(HWND hwnd) {
  // The property holds a global atom, not a pointer, which is why its text can be read from
  // another process. Atom names have at most 255 characters, so the buffer fits them with the
  // terminator.
  const auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(GetPropW(hwnd, L"DorvaneName")));
  if (!atom) return L"";
  wchar_t buf[256];
  const UINT n = GlobalGetAtomNameW(atom, buf, 256);
  return std::wstring(buf, n);
}

std::wstring WindowText(HWND hwnd) {
  const LRESULT len = Send(hwnd, WM_GETTEXTLENGTH, 0, 0);
  if (len <= 0) return L"";
  // WM_GETTEXT counts the terminator in the buffer size but not in its result, so there is one
  // character more at first and the resize drops it. Text that grew between the two messages is
  // cut to the buffer.
  std::wstring text(static_cast<size_t>(len) + 1, L'\0');
  const LRESULT got = Send(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

std::wstring ClassName(HWND hwnd) {
  wchar_t buf[256];
  const int n = GetClassNameW(hwnd, buf, 256);
  return std::wstring(buf, n > 0 ? n : 0);
}

// The list is a snapshot: a window in it may be gone when the caller uses it, and the reads above
// then give empty text.
std::vector<HWND> TopWindows(DWORD pid) {
  TopSearch s{pid, {}};
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND FindTopByName(DWORD pid, const std::wstring& name) {
  for (HWND w : TopWindows(pid))
    if (ControlName(w) == name) return w;
  return nullptr;
}

HWND WaitTopByName(DWORD pid, const std::wstring& name, Millis timeout) {
  HWND found = nullptr;
  // The lambda stores each search result in `found`, so the handle that ended the wait is
  // returned, or nullptr after a timeout.
  WaitUntil([&] { return (found = FindTopByName(pid, name)) != nullptr; }, timeout, Millis(20));
  return found;
}

HWND FindTopByTitle(DWORD pid, const std::wstring& title, const std::wstring& cls) {
  for (HWND w : TopWindows(pid)) {
    // Checked before the title because reading the class sends no message to the window.
    if (!cls.empty() && ClassName(w) != cls) continue;
    if (WindowText(w) == title) return w;
  }
  return nullptr;
}

HWND FindControl(HWND top, const std::wstring& name) {
  ChildSearch s{&name, nullptr};
  EnumChildWindows(top, MatchChild, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND EditOf(HWND hwnd) {
  if (!IsComboBox(hwnd)) return hwnd;
  // A combo box of the pure drop-down list style has no Edit child; the combo box itself is
  // returned then.
  HWND edit = FindWindowExW(hwnd, nullptr, L"Edit", nullptr);
  return edit ? edit : hwnd;
}

// --- input --------------------------------------------------------------------

void TypeChars(HWND hwnd, const std::wstring& text) {
  HWND target = EditOf(hwnd);
  // Returns before the characters arrive; wait for the text before relying on it. Enter posted
  // afterwards from the same thread to the same edit field stays behind them in the queue.
  for (wchar_t ch : text) PostMessageW(target, WM_CHAR, ch, 1);
}

void SetText(HWND hwnd, const std::wstring& text) {
  // A single-line edit reports EN_CHANGE itself; a combo box does not report a
  // change made by WM_SETTEXT, so its owner is told as typing would tell it.
  Send(EditOf(hwnd), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (IsComboBox(hwnd)) Notify(hwnd, CBN_EDITCHANGE);
}

void PressKey(HWND hwnd, UINT vk) {
  PostMessageW(hwnd, WM_KEYDOWN, vk, KeyParam(vk, false));
  PostMessageW(hwnd, WM_KEYUP, vk, KeyParam(vk, true));
}

void PressEnter(HWND hwnd) { PressKey(EditOf(hwnd), VK_RETURN); }

// Posted because a click may open a modal box: a sent click would not return until that box was
// answered or the time limit ran out.
void ClickButton(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

HWND FocusOf(HWND hwnd) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // GetFocus sees only the calling thread's own input state, so the focus of the other program is
  // asked for by thread.
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// --- lists --------------------------------------------------------------------

int ListCount(HWND listbox) { return static_cast<int>(Send(listbox, LB_GETCOUNT, 0, 0)); }

// The text of entry `index`, read with the given length and text messages
// (which the system marshals across processes). The text message carries no
// buffer size: the owner writes the entry as it stands at that moment, and a
// list refilled between the two messages can hand back a longer one. So the
// buffer has room for the longest path beyond the length asked, and an entry
// whose length cannot be had (a request that timed out) is read as empty
// rather than written into a buffer too small for it.
static std::wstring EntryText(HWND control, UINT lengthMsg, UINT textMsg, WPARAM index) {
  constexpr size_t kRoom = 32768;
  const LRESULT len = Send(control, lengthMsg, index, 0);
  if (len < 0) return L"";
  std::wstring text(static_cast<size_t>(len) + kRoom, L'\0');
  const LRESULT got = Send(control, textMsg, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(got > 0 ? std::min(static_cast<size_t>(got), text.size()) : 0);
  return text;
}

// The entries of a list box or of a combo box's list.
static std::vector<std::wstring> Entries(HWND control, UINT countMsg, UINT lengthMsg, UINT textMsg) {
  std::vector<std::wstring> entries;
  // A failed count is -1, so the loop does not run and the list comes back empty.
  const int count = static_cast<int>(Send(control, countMsg, 0, 0));
  for (int i = 0; i < count; ++i) entries.push_back(EntryText(control, lengthMsg, textMsg, i));
  return entries;
}

std::vector<std::wstring> ListEntries(HWND listbox) {
  return Entries(listbox, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
}

bool PickListEntry(HWND listbox, int index) {
  // An index out of range and a send that failed both end here, with the owner not notified.
  // LB_SETCURSEL raises no LBN_SELCHANGE itself, hence the Notify after it.
  if (Send(listbox, LB_SETCURSEL, index, 0) == LB_ERR) return false;
  Notify(listbox, LBN_SELCHANGE);
  return true;
}

std::vector<std::wstring> ComboEntries(HWND combo) {
  return Entries(combo, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
}

// The first match wins: the prefix "C:" picks "c: [system]". CB_SETCURSEL does not tell the owner,
// so CBN_SELCHANGE is sent by hand. Without a match the selection stays as it was.
int PickComboEntry(HWND combo, const std::wstring& prefix) {
  const auto entries = ComboEntries(combo);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!StartsWithNoCase(entries[i], prefix)) continue;
    Send(combo, CB_SETCURSEL, i, 0);
    Notify(combo, CBN_SELCHANGE);
    return static_cast<int>(i);
  }
  return -1;
}

std::wstring ComboSelection(HWND combo) {
  const LRESULT sel = Send(combo, CB_GETCURSEL, 0, 0);
  if (sel < 0) return L"";
  return EntryText(combo, CB_GETLBTEXTLEN, CB_GETLBTEXT, sel);
}

// --- message boxes ------------------------------------------------------------

HWND FindMessageBox(DWORD pid, const std::wstring& title) {
  for (HWND w : TopWindows(pid))
    if (IsWindowVisible(w) && ClassName(w) == L"#32770" && WindowText(w) == title) return w;
  return nullptr;
}

HWND WaitMessageBox(DWORD pid, const std::wstring& title, Millis timeout) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindMessageBox(pid, title)) != nullptr; }, timeout, Millis(2));
  return found;
}

std::wstring MessageBoxText(HWND box) {
  if (HWND text = GetDlgItem(box, 0xFFFF)) {
    std::wstring t = WindowText(text);
    if (!t.empty()) return t;
  }
  std::vector<HWND> children;
  EnumChildWindows(box, CollectChild, reinterpret_cast<LPARAM>(&children));
  // Static controls without text, such as one that shows an icon, are passed over.
  for (HWND c : children) {
    if (_wcsicmp(ClassName(c).c_str(), L"Static") != 0) continue;
    std::wstring t = WindowText(c);
    if (!t.empty()) return t;
  }
  return L"";
}

bool AnswerMessageBox(HWND box, int id) {
  // A message box takes its answer as the button's command. BM_CLICK can fail
  // on a dialog that is not the active window, which a box of another process
  // need not be, so it is only the second resort.
  auto closed = [&] { return !IsWindow(box) || !IsWindowVisible(box); };
  HWND button = GetDlgItem(box, id);
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  if (WaitUntil(closed, Millis(3000))) return true;
  if (button) PostMessageW(button, BM_CLICK, 0, 0);
  return WaitUntil(closed, Millis(2000));
}

// "a\r\nb" ends its first line at 1 and continues at 3, giving "a" and "b". Empty text gives one
// empty line, text that ends in CR LF gives an empty last line, and a lone LF does not split.
std::vector<std::wstring> SplitLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(L"\r\n", start);
    if (end == std::wstring::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
}

bool ReadEndToEndArgs(const char* program, std::wstring& dorvane, std::wstring& drive) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 1; argv && i < argc; ++i) {
    const std::wstring a = argv[i];
    // rfind from position 0 is a prefix test; 10 and 8 are the lengths of the two option names
    // with their "=". A repeated option overrides the earlier one, and a missing one leaves the
    // caller's string alone.
    if (a.rfind(L"--dorvane=", 0) == 0) dorvane = WindowsPath(a.substr(10));
    if (a.rfind(L"--drive=", 0) == 0) drive = a.substr(8);
  }
  LocalFree(argv);
  if (drive.size() == 2 && drive[1] == L':') return true;
  std::fprintf(stderr, "usage: %s --dorvane=PATH --drive=X:\n", program);
  return false;
}

// "/opt/a.exe" becomes "Z:\opt\a.exe"; only a leading slash triggers the change.
std::wstring WindowsPath(std::wstring path) {
  if (!path.empty() && path[0] == L'/') {
    for (auto& c : path)
      if (c == L'/') c = L'\\';
    path = L"Z:" + path;
  }
  return path;
}

// --- Dorvane's start-up chain ---------------------------------------------

bool EnsureFirstUseRecord() {
  if (GetFileAttributesW(kFirstUseRecord) != INVALID_FILE_ATTRIBUTES) return true;
  // CreateDirectoryW makes one level at a time, so the parent comes first. The results are ignored
  // because the folders may exist already; a real failure shows up at CreateFileW.
  CreateDirectoryW(L"C:\\SAVE", nullptr);
  CreateDirectoryW(L"C:\\SAVE\\KV", nullptr);
  wchar_t date[128] = L"";
  GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, 128);
  const std::wstring text = std::wstring(L"https://www.kelvarin.example/\r\nDeveloper: quennick\r\n") +
                            L"https://social.kelvarin.example/quennick\r\nDorvane\r\n" + date + L"\r\n";
  const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], n, nullptr, nullptr);
  HANDLE h = CreateFileW(kFirstUseRecord, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CREATE_NEW refuses to overwrite. If another process wrote the record since the first check, it
  // exists now and that counts as success.
  if (h == INVALID_HANDLE_VALUE) return GetFileAttributesW(kFirstUseRecord) != INVALID_FILE_ATTRIBUTES;
  DWORD written = 0;
  const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  CloseHandle(h);
  return ok;
}

bool AcceptAgreement(HWND terms, Millis timeout) {
  HWND check = FindControl(terms, L"Check1");
  HWND button = FindControl(terms, L"Command1");
  if (!check || !button) return false;
  // A click toggles the box, so it is sent only when there is no tick yet.
  if (Send(check, BM_GETCHECK, 0, 0) != BST_CHECKED) ClickButton(check);
  if (!WaitUntil([&] { return WindowText(button) == L"Ac&cept"; }, timeout)) return false;
  ClickButton(button);
  // True means that the button was pressed, not that the agreement has closed.
  return true;
}

HWND StartAtMainWindow(Process& dorvane, const std::wstring& exe, Millis timeout, FirstStart firstStart,
                       std::string* why) {
  auto fail = [&](const std::string& text) -> HWND {
    if (why) *why = text;
    return nullptr;
  };
  if (firstStart == FirstStart::WriteRecord && !EnsureFirstUseRecord())
    return fail("the first-use record cannot be written");
  // `exe` must contain a folder set off by a backslash.
  const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));
  if (!dorvane.Start(exe, L"", folder)) return fail("Dorvane does not start: " + Narrow(dorvane.error()));
  const auto end = Clock::now() + timeout;
  // AcceptAgreement waits inside the outer loop, so it gets only what remains of the overall time.
  auto left = [&] { return std::chrono::duration_cast<Millis>(end - Clock::now()); };
  bool accepted = false;
  HWND form1 = nullptr;
  const bool shown = WaitUntil(
      [&] {
        // An ended process stops the wait at once instead of using up the timeout; the checks
        // after the loop sort out why it stopped.
        if (!dorvane.Running()) return true;
        form1 = FindTopByName(dorvane.pid(), L"Form1");
        if (form1 && IsWindowVisible(form1) && IsWindowEnabled(form1)) return true;
        HWND terms = FindTopByName(dorvane.pid(), L"kvTerms");
        // After a successful press the agreement may stay visible for a while; `accepted` keeps it
        // from being answered twice. A failed attempt is repeated on the next poll.
        if (!accepted && terms && IsWindowVisible(terms)) {
          if (firstStart != FirstStart::Accept) return true;
          accepted = AcceptAgreement(terms, left());
        }
        return false;
      },
      timeout, Millis(20));
  // This comes before the other checks because a dead process also makes `shown` true. `shown`
  // comes before form1, which can already hold a window that is still hidden or disabled.
  if (!dorvane.Running()) return fail("Dorvane ended during its start");
  if (!shown) return fail(accepted ? "Form1 did not stand after Accept" : "Form1 did not appear");
  if (!form1) return fail("the agreement stands although the first-use record was written");
  return form1;
}

}  // namespace driver
