// The hang watch: while the driver runs a program, it keeps asking the
// program's windows for an answer, and when one of them leaves it unanswered
// for the threshold (10 s), it takes every thread's stack of that program
// with winedbg, names the frames it can, saves the stacks beside the test's
// output and fails the run with them.
//
// Every Process the driver starts is watched (driver.h); a test that wants
// to see the report itself (the driver's own test of this watch) sets a
// handler.
#pragma once

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace driver {

// What the watch saw when a program stopped answering.
struct HangReport {
  DWORD pid = 0;
  std::wstring program;  // the program's file name ("Dorvane.exe")
  std::wstring window;   // the window that did not answer: its toolkit name, else its class
  DWORD thread = 0;      // the thread that owns it
  unsigned seconds = 0;  // how long it had gone unanswered
  std::string stacks;    // every thread's stack of the program, frames named where possible (UTF-8)
  std::wstring file;     // where the stacks were saved; empty when they could not be
};

// Called on the watch's own thread. The default handler prints the report
// and the stacks on standard error, ends the program and then this process
// with exit code 3, so that the test fails with the stacks in its output.
using HangHandler = std::function<void(const HangReport&)>;
void SetHangHandler(HangHandler handler);  // an empty handler restores the default

// How long a window may leave a message unanswered before its program counts
// as hung.
constexpr std::chrono::milliseconds kHangThreshold(10000);

// Every thread's stack of process `pid` as winedbg gives it ("bt all", the
// sections of that process only), with the frames in modules that carry a
// symbol table, or have a twin with one (`<folder>\..\symbols\<file>`, the
// build's unstripped copy, whose code must be the module's but for the image
// base), named "function+offset". Waits at most
// `timeout` for winedbg. On failure the text says what went wrong.
std::string DumpStacks(DWORD pid, std::chrono::milliseconds timeout = std::chrono::milliseconds(90000));

// The name of the function holding `rva` in the PE file `path`, from its
// COFF symbol table (demangled, "+0x..." for the offset into it); empty when
// the file has no symbol table or the address lies before every function.
std::string SymbolAt(const std::wstring& path, DWORD rva);

// Watches one process from construction to destruction; at the end it notes
// on standard error a wait of 3 s or more for an answer that did come.
class HangWatch {
 public:
  HangWatch(HANDLE process, DWORD pid);
  ~HangWatch();
  HangWatch(const HangWatch&) = delete;
  HangWatch& operator=(const HangWatch&) = delete;

 private:
  void Run();
  bool Sleep(std::chrono::milliseconds ms);  // false when asked to stop

  HANDLE process_ = nullptr;
  DWORD pid_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::chrono::milliseconds longest_{0};  // the longest wait for an answer that came
  std::thread thread_;
};

}  // namespace driver
