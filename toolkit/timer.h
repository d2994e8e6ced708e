// Timers and the clock that gives them their ticks.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/control.h"

namespace tk {

// Timer: fires its Timer handler every Interval ms while Enabled and its form
// is loaded; Interval 0 stops it. A tick that comes while the handler still
// runs (a message box of the handler stands open) is dropped, unless the timer
// lets its handler be re-entered.
class Timer : public Control {
 public:
  using Control::Control;
  ~Timer() override;
  unsigned Interval() const { return interval_; }
  void SetInterval(unsigned ms);
  void SetEnabled(bool e) override;
  std::function<void()> Tick;  // the Timer event
  // Ticks go on while the handler waits in a message box: the handler runs
  // again inside it, and must itself keep from stacking boxes.
  void SetReentrant(bool r) { reentrant_ = r; }
  // For a handler that only copies values between controls (texts, captions,
  // tags, list entries and selections, check values) and from what announces
  // its changes through NoteChange: after a tick that changed no value, every
  // later tick would change none either until a value changes, so the timer
  // rests without any system timer until then, and takes up its interval
  // from the change. To the program it stays enabled and running.
  void SetRestsWhenUnchanged(bool r);
  bool Resting() const { return resting_; }

  void CreateWindowNow(HWND parentWindow) override;
  void ResetDesign() override;
  void DestroyWindowNow() override;
  void Fire();  // the clock calls this when the timer is due
  bool Running() const { return running_; }

 private:
  void Rearm();
  unsigned interval_ = 0;
  bool running_ = false;
  int inHandler_ = 0;  // depth of the handler's calls now running
  bool reentrant_ = false;
  bool restsWhenUnchanged_ = false;
  bool resting_ = false;
  friend void NoteChange();
};

// A value that resting timers may read changed. The toolkit calls it for every
// change of a control's value, made in code or by the user; what a resting
// timer reads from outside the controls calls it when that changes.
void NoteChange();

// ---------------------------------------------------------------------------
// Clock: where timers get their ticks. Production uses SetTimer; tests put a
// ManualClock in place and advance it by hand.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual void Start(Timer* t, unsigned ms) = 0;  // (re)arms; first tick after ms
  virtual void Stop(Timer* t) = 0;
};
Clock& CurrentClock();

// While it exists, timers run on it (running timers move over to it and back).
class ManualClock : public Clock {
 public:
  ManualClock();
  ~ManualClock() override;
  // Moves time on by ms, firing every timer that falls due, in the order of
  // their due times (equal times in the order they were armed).
  void Advance(unsigned ms);
  uint64_t Now() const { return now_; }
  int Pending() const { return static_cast<int>(entries_.size()); }
  void Start(Timer* t, unsigned ms) override;
  void Stop(Timer* t) override;

 private:
  struct Entry { Timer* timer; uint64_t due; unsigned interval; uint64_t order; };
  std::vector<Entry> entries_;
  uint64_t now_ = 0, order_ = 0;
  Clock* previous_;
};

}  // namespace tk
