// The directory walk behind SearchFile. It knows folders and patterns only;
// what happens to each result, caption and message is the host's business
// (the COM class adapts the caller's objects to WalkHost).
#pragma once
#include <string>

// winbase.h defines Yield() as an empty macro; take it in first and drop the
// macro, so that WalkHost::Yield means the same wherever this header is used.
#ifdef _WIN32
#include <windows.h>
#ifdef Yield
#undef Yield
#endif
#endif

#include "automation/automation.h"

namespace trawlbox {

// A failure with a number and a description, as the caller's objects and the
// walk's own steps raise them (7: out of memory, 6: overflow, ...).
using WalkError = automation::RunTimeError;

// The failures the walk and the control raise when memory runs out or
// something unforeseen is thrown.
inline WalkError OutOfMemoryError() { return {automation::kOutOfMemory, L"Out of memory"}; }
inline WalkError InternalError() { return {automation::kInternalError, L"Internal error"}; }

class WalkHost {
 public:
  virtual ~WalkHost() = default;
  // List.AddItem(path); may throw WalkError (number 7 when the list is full).
  virtual void AddItem(const std::wstring& path) = 0;
  // lbl.Caption = text; may throw WalkError.
  virtual void SetCaption(const std::wstring& text) = 0;
  // One pass of the host's message loop (pending timers, paint, input).
  virtual void Yield() = 0;
  // A modal message box, style 0, with the component's title "Trawl Box".
  virtual void ShowMessage(const std::wstring& text) = 0;
};

// SearchFile's steps 1 to 4. An error of steps 1 to 3 (start folder that cannot
// be reached) is thrown as WalkError before anything reaches the host; the
// walk traps its own errors and reports them through the host.
void SearchFile(WalkHost& host, const std::wstring& startDir, const std::wstring& pattern);

// Figures of one walk, for tests and benchmarks.
struct WalkStats {
  long foldersRead = 0;      // folders read from the disk (each at most once per walk)
  long foldersPrepared = 0;  // of these, the ones workers had read ahead
  int listers = 0;           // workers that listed ahead from the start
  int listersAdded = 0;      // and workers added because reads were slow
  long waits = 0;            // times the walk waited for a worker's read
  double waitedSeconds = 0;  // and how long in all
  size_t peakPreparedBytes = 0;  // most the workers' window held at once
  long foldersGivenUp = 0;       // reads the workers gave up as too large for it
};
void SearchFile(WalkHost& host, const std::wstring& startDir, const std::wstring& pattern,
                WalkStats* stats);

// How the walk lists folders ahead of itself. Everything the host sees is
// the same either way; only the time differs.
struct WalkOptions {
  // Worker threads; -1 means the machine's default (none on one CPU), which
  // the environment variable TRAWLBOX_LISTERS overrides (0 turns them off).
  int listers = -1;
  // Reads far slower than the walk's fastest (a cold disk) add workers up to
  // this many; -1 means the default bound (8). No workers at the start, none later.
  int maxListers = -1;
  size_t windowFolders = 64;         // prepared listings held at most ...
  size_t windowBytes = 16u << 20;    // ... and the memory they may take
};
void SearchFile(WalkHost& host, const std::wstring& startDir, const std::wstring& pattern,
                WalkStats* stats, const WalkOptions& options);

}  // namespace trawlbox
