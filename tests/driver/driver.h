// dorvane_driver: drives another process through its windows, the way a user
// or an automation tool would: start it, find its windows and controls by the
// names the forms toolkit gives them, type, press keys, click, pick entries,
// read lists and message boxes, answer them, and end the process.
//
// Everything here works across processes: it uses only messages that the
// system marshals between processes (WM_GETTEXT, WM_SETTEXT, LB_GETTEXT,
// CB_GETLBTEXT, ...), posted input and window properties.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/driver/hang_watch.h"
#include "tests/support/text.h"

namespace driver {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

// Polls `done` every `poll` until it gives true or `timeout` has passed.
// Returns whether it gave true.
bool WaitUntil(const std::function<bool()>& done, Millis timeout, Millis poll = Millis(5));

// A program started by the driver. Ends it on destruction (cleanly if it can).
// While it runs, a hang watch (hang_watch.h) asks its windows for an answer:
// one left unanswered for 10 s fails the run with every thread's stack.
class Process {
 public:
  Process() = default;
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Starts `exe` with `args` (appended to the quoted program path) in the folder
  // `workdir` (empty: the program's own folder). Returns false and fills
  // error() when the program cannot be started.
  bool Start(const std::wstring& exe, const std::wstring& args = L"",
             const std::wstring& workdir = L"");
  DWORD pid() const { return pid_; }
  HANDLE handle() const { return process_; }
  bool Running() const;
  // Waits for the process to end; returns its exit code, or STILL_ACTIVE when
  // it did not end within `timeout`.
  DWORD WaitExit(Millis timeout);
  // Posts WM_CLOSE to every top-level window of the process and waits up to
  // `grace` for it to end; terminates it after that. Returns true when the
  // process ended of its own accord.
  bool Close(Millis grace = Millis(3000));
  // Ends the process at once.
  void Terminate(UINT code = 1);
  const std::wstring& error() const { return error_; }

 private:
  void Release();
  std::unique_ptr<HangWatch> watch_;
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
  std::wstring error_;
};

// --- windows and controls -------------------------------------------------

// The name the forms toolkit gives a window ("Form1", "List1", ...): the text
// of the global atom stored in its "DorvaneName" property; empty when it has none.
std::wstring ControlName(HWND hwnd);
// The window's text through WM_GETTEXT (works across processes).
std::wstring WindowText(HWND hwnd);
std::wstring ClassName(HWND hwnd);

// Every top-level window of process `pid`, visible or not.
std::vector<HWND> TopWindows(DWORD pid);
// The top-level window of `pid` whose toolkit name is `name`, or nullptr.
HWND FindTopByName(DWORD pid, const std::wstring& name);
// Waits up to `timeout` for a top-level window of `pid` named `name`.
HWND WaitTopByName(DWORD pid, const std::wstring& name, Millis timeout);
// The top-level window of `pid` of class `cls` (any, when empty) whose title
// is `title`, or nullptr.
HWND FindTopByTitle(DWORD pid, const std::wstring& title, const std::wstring& cls = L"");

// The descendant of `top` whose toolkit name is `name`, or nullptr.
HWND FindControl(HWND top, const std::wstring& name);
// The edit field of an editable combo box (or the window itself when it is
// not a combo box).
HWND EditOf(HWND hwnd);

// --- input ------------------------------------------------------------------

// Types `text` into `hwnd` as a user does: one WM_CHAR per character, posted
// so that it passes through the program's message loop. For a combo box the
// characters go to its edit field.
void TypeChars(HWND hwnd, const std::wstring& text);
// Replaces the text of an edit, or of an editable combo box's edit field, with
// WM_SETTEXT, then tells the owner as an edit would (EN_CHANGE, and
// CBN_EDITCHANGE for a combo box).
void SetText(HWND hwnd, const std::wstring& text);
// Posts a key press (WM_KEYDOWN, then WM_KEYUP) to `hwnd`; the program's
// TranslateMessage makes the character of it, as for a real key.
void PressKey(HWND hwnd, UINT vk);
// Enter: a key press of VK_RETURN (to the edit field of a combo box).
void PressEnter(HWND hwnd);
// Posts BM_CLICK to a button.
void ClickButton(HWND button);
// The window that has the keyboard focus in the thread that owns `hwnd`.
HWND FocusOf(HWND hwnd);

// --- lists ------------------------------------------------------------------

std::vector<std::wstring> ListEntries(HWND listbox);
int ListCount(HWND listbox);
// Selects entry `index` of a list box and notifies its owner (LBN_SELCHANGE),
// as a click on the entry does.
bool PickListEntry(HWND listbox, int index);

std::vector<std::wstring> ComboEntries(HWND combo);
// Selects the first entry of a combo box whose text starts with `prefix`
// (case-insensitive) and notifies its owner (CBN_SELCHANGE, CBN_SELENDOK), as
// picking it from the drop-down does. Returns the entry's index, or -1.
int PickComboEntry(HWND combo, const std::wstring& prefix);
// The text of the combo box's current selection; empty without one.
std::wstring ComboSelection(HWND combo);

// --- message boxes ----------------------------------------------------------

// A standard dialog ("#32770") of `pid` titled `title`, or nullptr.
HWND FindMessageBox(DWORD pid, const std::wstring& title);
HWND WaitMessageBox(DWORD pid, const std::wstring& title, Millis timeout);
// The message of a message box: its text control (ID 0xFFFF), or else the
// first static control with text.
std::wstring MessageBoxText(HWND box);
// Answers a message box with the button `id` (IDOK, IDYES, ...): BM_CLICK on
// the button when the box has it, else WM_COMMAND with the id.
bool AnswerMessageBox(HWND box, int id);

// --- Dorvane's start-up chain ---------------------------------------------

// The first-use record of Dorvane; while it exists a start goes from the
// splash straight to the main window.
constexpr const wchar_t* kFirstUseRecord = L"C:\\SAVE\\KV\\kv001.txt";
// Writes the record as Dorvane's first start writes it, dated today, when
// there is none (folders made as needed). Returns whether it exists then.
bool EnsureFirstUseRecord();

// Ticks the agreement's box in `terms` (the kvTerms window), waits for its
// button to read "Ac&cept" and presses it. False when either step fails.
bool AcceptAgreement(HWND terms, Millis timeout);

// How StartAtMainWindow gets past a first start.
enum class FirstStart {
  WriteRecord,  // the record is written beforehand: the agreement never shows
  Accept,       // the agreement is accepted as a user would (it opens a web page)
};

// Starts Dorvane.exe (`exe`) in its own folder and brings it to its main
// window through the splash and, on a first start, the agreement. Returns
// Form1 once it stands visible and enabled, or nullptr after `timeout`; `why`
// then says where the start stopped.
HWND StartAtMainWindow(Process& dorvane, const std::wstring& exe, Millis timeout,
                       FirstStart firstStart = FirstStart::WriteRecord, std::string* why = nullptr);

// Splits `text` at CR LF (the last line has none).
std::vector<std::wstring> SplitLines(const std::wstring& text);

// A Unix path handed in by the build becomes the same file on drive Z:;
// a Windows path stays as it is.
std::wstring WindowsPath(std::wstring path);

// The end-to-end tests' own arguments, from the process's command line:
// --dorvane=PATH (a Unix path becomes its drive Z: form) and --drive=X:.
// False, with the usage on standard error, when the drive is not "X:".
bool ReadEndToEndArgs(const char* program, std::wstring& dorvane, std::wstring& drive);

// UTF-8 form of a text, for messages of tests and benchmarks.
using testsupport::Narrow;

}  // namespace driver
