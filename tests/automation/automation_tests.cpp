// Failed calls turned into error numbers and texts, the same way in the
// toolkit (a control's call) and in the search control (a caller's object).
#include <gtest/gtest.h>

#include "automation/automation.h"
#include "trawlbox/caller_objects.h"
#include "toolkit/toolkit.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Plays a server that leaves its error record empty until asked: a reader has to call
// pfnDeferredFillIn before it looks at the fields, or it finds scode 0 and no text. The low word
// of 0x800A0009 gives the expected number 9.
HRESULT STDMETHODCALLTYPE FillLater(EXCEPINFO* e) {
  e->scode = static_cast<SCODE>(0x800A0009);
  e->bstrDescription = SysAllocString(L"Filled in later");
  return S_OK;
}

// The parts of an EXCEPINFO a row can set, kept as plain values so that the table owns no BSTR.
// With present false the reader gets a null pointer in place of a record; deferred leaves the
// contents to FillLater.
struct Record {
  bool present = false;
  WORD wCode = 0;
  SCODE scode = 0;
  const wchar_t* description = nullptr;
  bool deferred = false;
};

// The number is signed so that a bare status such as E_FAIL can be expected unchanged, as a
// negative value.
struct Case {
  const char* name;
  HRESULT hr;
  Record record;
  long number;
  const wchar_t* description;  // nullptr: any text but an empty one
};

// A code of the form 0x800Axxxx carries its number in the low word: 0x800A01AD gives 429, and
// 0x800A7918 gives 31000, which has no text of its own and gets the general one. Other statuses
// are translated (DISP_E_TYPEMISMATCH to 13) or, like E_FAIL, kept. With DISP_E_EXCEPTION the
// record decides, through wCode or scode, and a text in the record goes before the standard one.
const Case kCases[] = {
    {"member not found", DISP_E_MEMBERNOTFOUND, {}, 438, L"Object doesn't support this property or method"},
    {"unknown name", DISP_E_UNKNOWNNAME, {}, 438, L"Object doesn't support this property or method"},
    {"out of memory", E_OUTOFMEMORY, {}, 7, L"Out of memory"},
    {"runtime scode", static_cast<HRESULT>(0x800A01AD), {}, 429, L"ActiveX component can't create object"},
    {"type mismatch", DISP_E_TYPEMISMATCH, {}, 13, L"Type mismatch"},
    {"argument count", DISP_E_BADPARAMCOUNT, {}, 450, L"Wrong number of arguments or invalid property assignment"},
    {"argument missing", DISP_E_PARAMNOTOPTIONAL, {}, 449, L"Argument not optional"},
    {"no named arguments", DISP_E_NONAMEDARGS, {}, 446, L"Object doesn't support named arguments"},
    {"class not registered", REGDB_E_CLASSNOTREG, {}, 429, L"ActiveX component can't create object"},
    {"no such interface", E_NOINTERFACE, {}, 430,
     L"Class does not support Automation or does not support expected interface"},
    {"bare status", E_FAIL, {}, static_cast<long>(E_FAIL), nullptr},
    {"exception without record", DISP_E_EXCEPTION, {}, static_cast<long>(DISP_E_EXCEPTION), nullptr},
    {"record: scode and text", DISP_E_EXCEPTION, {true, 0, static_cast<SCODE>(0x800A0007), L"The list is full"}, 7,
     L"The list is full"},
    {"record: wCode only", DISP_E_EXCEPTION, {true, 5, 0, nullptr}, 5, L"Invalid procedure call or argument"},
    {"record: status scode", DISP_E_EXCEPTION, {true, 0, E_OUTOFMEMORY, nullptr}, 7, L"Out of memory"},
    {"record: member scode", DISP_E_EXCEPTION, {true, 0, DISP_E_MEMBERNOTFOUND, nullptr}, 438,
     L"Object doesn't support this property or method"},
    {"record: user number 31000", DISP_E_EXCEPTION, {true, 0, static_cast<SCODE>(0x800A7918), nullptr}, 31000,
     L"Application-defined or object-defined error"},
    {"record filled in later", DISP_E_EXCEPTION, {true, 0, 0, nullptr, true}, 9, L"Filled in later"},
};

// The readers return three separate types; copying number and text into this one lets a single
// loop compare them.
struct Outcome {
  long number;
  std::wstring description;
};

// The three readers of a failed call.
const std::vector<std::pair<const char*, std::function<Outcome(HRESULT, EXCEPINFO*)>>> kReaders = {
    {"automation", [](HRESULT hr, EXCEPINFO* e) {
       automation::RunTimeError f = automation::FailureFromHResult(hr, e);
       return Outcome{f.number, f.description};
     }},
    {"toolkit", [](HRESULT hr, EXCEPINFO* e) {
       tk::Error f = tk::ErrorFromHResult(hr, e);
       return Outcome{f.number, f.description};
     }},
    {"trawlbox", [](HRESULT hr, EXCEPINFO* e) {
       trawlbox::WalkError f = trawlbox::ErrorFromCall(hr, e);
       return Outcome{f.number, f.description};
     }},
};

TEST(FailedCalls, EveryReaderGivesTheSameNumberAndText) {
  for (const Case& c : kCases) {
    for (const auto& reader : kReaders) {
      SCOPED_TRACE(std::string(c.name) + " through " + reader.first);
      // Each reader gets a fresh record with newly allocated strings, so one that fills in or
      // changes its record cannot affect the next.
      EXCEPINFO info = {};
      info.wCode = c.record.wCode;
      info.scode = c.record.scode;
      if (c.record.description) info.bstrDescription = SysAllocString(c.record.description);
      if (c.record.deferred) info.pfnDeferredFillIn = FillLater;
      Outcome got = reader.second(c.hr, c.record.present ? &info : nullptr);
      EXPECT_EQ(c.number, got.number);
      if (c.description) {
        EXPECT_EQ(std::wstring(c.description), got.description);
      } else {
        EXPECT_FALSE(got.description.empty());
      }
      // SysFreeString accepts null, so rows without a text need no case of their own.
      SysFreeString(info.bstrDescription);
      SysFreeString(info.bstrSource);
    }
  }
}

// Numbers 1 to 65535 go into the low word of 0x800A0000, so 438 (0x1B6) becomes 0x800A01B6. A
// number that is already a failing status passes through. 0 names no error and 65536 would spill
// into the facility bits, so both become E_FAIL.
TEST(FailedCalls, NumbersGoOutAsTheScodesTheyCameInAs) {
  struct Row { long number; HRESULT scode; } rows[] = {
      {7, static_cast<HRESULT>(0x800A0007)}, {438, static_cast<HRESULT>(0x800A01B6)},
      {65535, static_cast<HRESULT>(0x800AFFFF)}, {static_cast<long>(E_FAIL), E_FAIL}, {0, E_FAIL}, {65536, E_FAIL}};
  for (const Row& r : rows) {
    EXPECT_EQ(r.scode, automation::HResultFromNumber(r.number)) << r.number;
    EXCEPINFO info = {};
    // DISP_E_EXCEPTION is the result that tells a caller of Invoke to read the record. The strings
    // in the record then belong to that caller, here the test.
    EXPECT_EQ(DISP_E_EXCEPTION, automation::FillException({r.number, L"why"}, L"Source", &info));
    EXPECT_EQ(r.scode, info.scode);
    EXPECT_EQ(std::wstring(L"why"), info.bstrDescription);
    EXPECT_EQ(std::wstring(L"Source"), info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    // 0 and 65536 both went out as E_FAIL, so their numbers cannot be recovered.
    if (r.number > 0 && r.number < 65536) {  // the number survives the round trip
      EXPECT_EQ(r.number, automation::NumberFromHResult(r.scode));
    }
  }
}

// Several system codes share one number, so the mapping cannot be reversed. A missing file is 53,
// while a missing folder, a path that is no folder and an unknown share are all 76.
TEST(SystemErrors, FileAndFolderCodesGiveTheirClassicNumbers) {
  struct Row { DWORD code; long number; } rows[] = {
      {ERROR_FILE_NOT_FOUND, 53}, {ERROR_PATH_NOT_FOUND, 76}, {ERROR_DIRECTORY, 76}, {ERROR_BAD_NETPATH, 76},
      {ERROR_BAD_NET_NAME, 76}, {ERROR_ACCESS_DENIED, 70}, {ERROR_SHARING_VIOLATION, 70},
      {ERROR_LOCK_VIOLATION, 70}, {ERROR_WRITE_PROTECT, 70}, {ERROR_DISK_FULL, 61}, {ERROR_HANDLE_DISK_FULL, 61},
      {ERROR_INVALID_NAME, 52}, {ERROR_BAD_PATHNAME, 52}, {ERROR_FILENAME_EXCED_RANGE, 52},
      {ERROR_INVALID_DRIVE, 68}, {ERROR_NOT_READY, 71}, {ERROR_NOT_ENOUGH_MEMORY, 7}, {ERROR_OUTOFMEMORY, 7},
      {ERROR_GEN_FAILURE, 75}, {ERROR_CRC, 75}};
  for (const Row& r : rows) EXPECT_EQ(r.number, automation::NumberFromWin32(r.code)) << r.code;
}

// A failed read, write or flush of an open file: the classic numbers, but the
// catch-all is "Device I/O error"; the raise carries the number's own text.
TEST(SystemErrors, AFailedTransferIsADeviceErrorUnlessItHasANumberOfItsOwn) {
  struct Row { DWORD code; long opening, transfer; } rows[] = {
      {ERROR_GEN_FAILURE, 75, 57}, {ERROR_CRC, 75, 57}, {ERROR_DISK_FULL, 61, 61},
      {ERROR_ACCESS_DENIED, 70, 70}, {ERROR_FILE_NOT_FOUND, 53, 53}, {ERROR_NOT_ENOUGH_MEMORY, 7, 7}};
  for (const Row& r : rows) {
    EXPECT_EQ(r.transfer, automation::TransferNumberFromWin32(r.code)) << r.code;
    for (bool transfer : {false, true}) {
      automation::RunTimeError raised;
      try {
        SetLastError(r.code);
        transfer ? automation::RaiseLastTransferError() : automation::RaiseLastError();
      } catch (const automation::RunTimeError& e) {
        raised = e;
      }
      const long number = transfer ? r.transfer : r.opening;
      EXPECT_EQ(number, raised.number) << r.code;
      EXPECT_EQ(automation::StandardText(number), raised.description) << r.code;
    }
  }
}

TEST(SystemErrors, TheSystemsTextComesWithoutItsLineEnd) {
  for (DWORD code : {DWORD(ERROR_PATH_NOT_FOUND), DWORD(ERROR_ACCESS_DENIED), DWORD(ERROR_DIRECTORY)}) {
    // The system's messages end in a carriage return and line feed, which would break the line
    // wherever the text is put into a longer one.
    const std::wstring text = automation::SystemText(code);
    ASSERT_FALSE(text.empty()) << code;
    EXPECT_NE(L'\n', text.back()) << code;
    EXPECT_NE(L'\r', text.back()) << code;
    EXPECT_NE(L' ', text.back()) << code;
  }
  // Bit 29 is set in 0x2000FFFF, which marks a code as defined by an application. The answer is an
  // empty string, so a caller that needs some text must supply its own.
  EXPECT_EQ(L"", automation::SystemText(0x2000FFFF)) << "a code the system has no text for";
  // A status's own text is the same one the failure of a bare status carries.
  EXPECT_EQ(automation::SystemText(static_cast<unsigned long>(E_FAIL)),
            automation::FailureFromHResult(E_FAIL).description);
}

TEST(ArgumentText, EachKindOfArgumentReadsAsText) {
  // One BSTR serves byValue, byRef and, by way of byRef, nested. It is freed once at the end;
  // calling VariantClear on byValue as well would free it twice.
  BSTR text = SysAllocString(L"C:\\found");
  VARIANT byValue, byRef, nested, number, empty, missing, nothing, null;
  VariantInit(&byValue);
  V_VT(&byValue) = VT_BSTR;
  V_BSTR(&byValue) = text;
  VariantInit(&byRef);
  V_VT(&byRef) = VT_BYREF | VT_BSTR;
  V_BSTRREF(&byRef) = &text;
  VariantInit(&nested);
  V_VT(&nested) = VT_BYREF | VT_VARIANT;
  // Two steps lead to the text here: nested points to byRef, which points to the BSTR variable.
  V_VARIANTREF(&nested) = &byRef;
  VariantInit(&number);
  V_VT(&number) = VT_I4;
  V_I4(&number) = 42;
  VariantInit(&empty);
  VariantInit(&missing);
  // Automation passes an omitted optional argument as VT_ERROR with DISP_E_PARAMNOTFOUND. It must
  // be told apart from VT_EMPTY, which is a value and reads as an empty text.
  V_VT(&missing) = VT_ERROR;
  V_ERROR(&missing) = DISP_E_PARAMNOTFOUND;
  VariantInit(&nothing);
  V_VT(&nothing) = VT_DISPATCH;
  V_DISPATCH(&nothing) = nullptr;
  VariantInit(&null);
  V_VT(&null) = VT_NULL;
  struct Row { const char* name; const VARIANT* value; HRESULT hr; const wchar_t* text; } rows[] = {
      {"text", &byValue, S_OK, L"C:\\found"},
      {"text by reference", &byRef, S_OK, L"C:\\found"},
      {"variant by reference", &nested, S_OK, L"C:\\found"},
      {"number", &number, S_OK, L"42"},
      {"empty", &empty, S_OK, L""},
      {"missing", &missing, DISP_E_PARAMNOTOPTIONAL, nullptr},
      {"Nothing", &nothing, DISP_E_TYPEMISMATCH, nullptr},
      {"Null", &null, DISP_E_TYPEMISMATCH, nullptr},
  };
  for (const Row& r : rows) {
    // The starting text shows that a failed conversion leaves the output alone: the rows with no
    // expected text must still find it here.
    std::wstring out = L"unchanged";
    EXPECT_EQ(r.hr, automation::VariantText(r.value, out)) << r.name;
    EXPECT_EQ(std::wstring(r.text ? r.text : L"unchanged"), out) << r.name;
  }
  SysFreeString(text);
}

int g_handled = 0;
LRESULT CALLBACK CountingProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_APP) ++g_handled;
  return DefWindowProcW(w, msg, wp, lp);
}

// The yield runs what waits and leaves a quit request for the program's loop.
TEST(Yield, HandlesWaitingMessagesAndKeepsTheQuitRequest) {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = CountingProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"AutomationYieldTest";
  RegisterClassW(&wc);
  HWND w = CreateWindowW(L"AutomationYieldTest", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(w);
  PostMessageW(w, WM_APP, 0, 0);
  PostMessageW(w, WM_APP, 0, 0);
  // A quit request is only a flag on the thread's queue, and WM_QUIT is produced after the posted
  // messages are gone. Both WM_APP messages therefore come before it, and the pump meets the quit
  // last.
  PostQuitMessage(3);
  automation::PumpMessages();
  EXPECT_EQ(2, g_handled);
  MSG m;
  // Taking the request out checks its exit code and also keeps it from reaching the tests that run
  // later on this thread.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(3, static_cast<int>(m.wParam));
  DestroyWindow(w);
}

// What a yield must deliver, each kind of waiting work in turn, for every
// yield there is: the plain pump and the search control's yield, which the
// walk makes at every folder. The control's is one object through all rows:
// each of its turns runs what waits, however soon after the last.
struct Work {
  int posted = 0, timers = 0, paints = 0, sent = 0;
};
// Needs no lock: a message sent from another thread still runs WorkProc on the thread that owns
// the window.
Work g_work;
LRESULT CALLBACK WorkProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_APP: ++g_work.posted; return 0;
    // The sender gets 42 back only if this procedure handled the message, since DefWindowProcW
    // would answer 0.
    case WM_APP + 1: ++g_work.sent; return 42;
    // A timer repeats until it is killed; stopping it at the first tick keeps the expected count
    // at exactly one.
    case WM_TIMER: ++g_work.timers; KillTimer(w, wp); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint validates the update region. Without it Windows would keep producing WM_PAINT,
      // and a pump that runs until the queue is empty would not end.
      BeginPaint(w, &ps);
      EndPaint(w, &ps);
      ++g_work.paints;
      return 0;
    }
    default: return DefWindowProcW(w, msg, wp, lp);
  }
}

HWND WorkWindow() {
  WNDCLASSW wc = {};
  wc.lpfnWndProc = WorkProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"AutomationYieldWork";
  RegisterClassW(&wc);
  HWND w = CreateWindowW(wc.lpszClassName, L"", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr, wc.hInstance, nullptr);
  // Only a visible window gets WM_PAINT, so it has to be shown; this way of showing it does not
  // take the focus.
  ShowWindow(w, SW_SHOWNOACTIVATE);
  automation::PumpMessages();  // the first paint and whatever showing brought
  return w;
}

// Waits, without dispatching anything, until work of the kinds in `mask` waits.
bool WaitsInQueue(DWORD mask) {
  // With no handles to wait for, WAIT_OBJECT_0 means that input is there; after five seconds the
  // result is a timeout and the answer false. MWMO_INPUTAVAILABLE also counts input an earlier
  // peek has seen but left in the queue.
  return MsgWaitForMultipleObjectsEx(0, nullptr, 5000, mask, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0;
}

TEST(Yield, EveryYieldDeliversEachKindOfWaitingWork) {
  struct Yielder {
    const char* name;
    std::function<void()> turn;
  };
  trawlbox::CallerObjects control(nullptr, nullptr);
  const std::vector<Yielder> yielders = {
      {"PumpMessages", [] { automation::PumpMessages(); }},
      {"the control's yield", [&control] { control.Yield(); }},
  };
  HWND w = WorkWindow();
  ASSERT_TRUE(w);
  for (const Yielder& y : yielders) {
    SCOPED_TRACE(y.name);
    g_work = {};
    PostMessageW(w, WM_APP, 0, 0);
    y.turn();
    EXPECT_EQ(1, g_work.posted) << "a posted message";

    SetTimer(w, 1, USER_TIMER_MINIMUM, nullptr);
    // WM_TIMER exists only once the interval has passed, so a turn taken at once could find
    // nothing and fail for no reason.
    ASSERT_TRUE(WaitsInQueue(QS_TIMER));
    y.turn();
    EXPECT_EQ(1, g_work.timers) << "a timer that came due";

    InvalidateRect(w, nullptr, FALSE);
    y.turn();
    EXPECT_EQ(1, g_work.paints) << "a repaint";
    RECT dirty;
    EXPECT_FALSE(GetUpdateRect(w, &dirty, FALSE));

    LRESULT answer = 0;
    // SendMessageW blocks the sender until this thread looks at its messages. The join must
    // therefore follow the turn, or both threads would wait for each other; answer is read only
    // after the join.
    std::thread sender([&] { answer = SendMessageW(w, WM_APP + 1, 0, 0); });
    ASSERT_TRUE(WaitsInQueue(QS_SENDMESSAGE));
    y.turn();
    sender.join();
    EXPECT_EQ(1, g_work.sent) << "a message sent from another thread";
    EXPECT_EQ(42, answer);

    PostQuitMessage(7);
    PostMessageW(w, WM_APP, 0, 0);
    y.turn();
    MSG m;
    ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit request stays";
    EXPECT_EQ(7, static_cast<int>(m.wParam));
    // Clears what the turn may have left, so that the next yielder starts from an empty queue.
    automation::PumpMessages();
  }
  DestroyWindow(w);
}

}  // namespace
