// Message boxes: the system's modal box, and the scripted answers of tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tk {

// Message boxes: the system's modal box. style is the MB_* number as the
// Parts give it (0, 4, 16, 36, 48, 64, ...); an empty title shows App title.
// Returns the button pressed (IDOK 1, IDYES 6, IDNO 7, ...).
int MsgBox(const std::wstring& prompt, int style = 0, const std::wstring& title = {});

struct MsgBoxRecord {
  std::wstring prompt;
  int style;
  std::wstring title;  // as shown (App title when none was given)
};

// While it exists, message boxes are not shown but answered from its queue.
// Each box is recorded. whileOpen runs while its box "stands open", so a test
// can advance a ManualClock there and see timers fire, as in the modal loop.
// With the queue empty a box gets its default button (OK, Yes, Abort, Retry).
class MsgBoxScript {
 public:
  MsgBoxScript();
  ~MsgBoxScript();
  void Answer(int button, std::function<void()> whileOpen = {});
  const std::vector<MsgBoxRecord>& Shown() const { return shown_; }
  int Remaining() const { return static_cast<int>(answers_.size()); }
  int Take(const MsgBoxRecord& box);  // used by MsgBox

 private:
  struct Step { int button; std::function<void()> whileOpen; };
  std::vector<Step> answers_;
  std::vector<MsgBoxRecord> shown_;
  MsgBoxScript* previous_;
};

}  // namespace tk
