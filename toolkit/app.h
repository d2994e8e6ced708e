// The program: its folder, title and running-instance flag, the event loop,
// the yield, the end, and the names that windows carry.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "toolkit/errors.h"

namespace tk {

// The program.
namespace App {
// The folder of the program, without a trailing "\" except at a drive root.
std::wstring Path();
std::wstring EXEName();  // file name without extension
const std::wstring& Title();
// True when another copy of this program is running (a named mutex per
// program, taken by tk::Init).
bool PrevInstance();
HINSTANCE Instance();
}  // namespace App

// Once per process before any form: registers the window classes, starts COM
// (apartment), takes the running-instance mutex and sets App title.
void Init(HINSTANCE instance, const std::wstring& title);
// Yields to the event loop: does the deferred repaints at once (lists, labels,
// titles), handles every waiting message (timers, input, paints) and returns
// the number of loaded forms.
int DoEvents();
// Runs the message loop until no form is loaded or End() is called; returns 0.
int Run();
// The whole of a program's WinMain: Init, then start() (which loads and shows
// the first form), then Run. Returns Run's result.
int Main(HINSTANCE instance, const std::wstring& title, const std::function<void()>& start);
// Ends the program: unloads every form without Unload handlers and makes Run
// return. Code after End() in a handler still runs; return right after it.
void End();
bool Ended();
// An error that escaped an event handler: shown as "Run-time error 'n':" with
// its description (style 16), then End(). Used by the dispatch of events.
void ReportUnhandled(const Error& e);

// Leading number of a counter text ("12abc" -> 12, "" -> 0, "-1" -> -1).
long LeadingNumber(const std::wstring& text);

// The plain control name ("List1", "Form1") every window carries as the
// property L"DorvaneName" (a global atom), so other processes can find it.
constexpr const wchar_t* kNameProperty = L"DorvaneName";
std::wstring WindowName(HWND w);  // reads it back; empty when absent

}  // namespace tk
