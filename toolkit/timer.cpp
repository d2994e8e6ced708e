// Timers: armed on the current clock while enabled, with an interval, on a
// loaded form; a timer that only copies values rests while none changes.
#include "toolkit/internal.h"

#include <algorithm>

namespace tk {
namespace {

// Moves timers between stopped, running and resting. Rearm starts or stops them on the current
// clock, Fire raises Tick, and g_changes tells Fire whether a tick changed anything. A resting
// timer has no tick armed but still counts as running, until NoteChange starts it again.
uint64_t g_changes = 0;            // values changed so far
std::vector<Timer*> g_resting;     // timers waiting for a change

void StopResting(Timer* t) { g_resting.erase(std::remove(g_resting.begin(), g_resting.end(), t), g_resting.end()); }

}  // namespace

void NoteChange() {
  ++g_changes;
  if (g_resting.empty()) return;
  std::vector<Timer*> waking;
  // Empties the list before the clock is called, so the loop walks a list that nothing else
  // alters.
  waking.swap(g_resting);
  for (Timer* t : waking) {
    t->resting_ = false;
    CurrentClock().Start(t, t->interval_);
  }
}

Timer::~Timer() {
  StopResting(this);
  if (running_) {
    CurrentClock().Stop(this);
    auto& r = detail::RunningTimers();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
  }
}
void Timer::ResetDesign() {
  Control::ResetDesign();
  interval_ = spec_.settings.interval;
}
void Timer::CreateWindowNow(HWND) { Rearm(); }
void Timer::DestroyWindowNow() {
  // Cleared first, so that Rearm can only stop the timer, even if the form still counts as loaded.
  enabled_ = false;
  Rearm();
  ResetDesign();
}
void Timer::SetInterval(unsigned ms) {
  form_->EnsureLoaded();
  if (ms == interval_) return;
  interval_ = ms;
  Rearm();
}
void Timer::SetEnabled(bool e) {
  form_->EnsureLoaded();
  if (e == enabled_) return;
  enabled_ = e;
  Rearm();
}
void Timer::SetRestsWhenUnchanged(bool r) {
  restsWhenUnchanged_ = r;
  if (!r && resting_) Rearm();
}
void Timer::Rearm() {
  auto& r = detail::RunningTimers();
  const bool run = enabled_ && interval_ > 0 && form_->IsLoaded();
  if (resting_) {
    StopResting(this);
    resting_ = false;
  }
  // A running timer is taken down even if it is to run on, so a new interval counts from now.
  if (running_) {
    CurrentClock().Stop(this);
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    running_ = false;
  }
  if (run) {
    r.push_back(this);
    running_ = true;
    CurrentClock().Start(this, interval_);
  }
}
void Timer::Fire() {
  if ((inHandler_ && !reentrant_) || !running_ || resting_) return;
  const uint64_t before = g_changes;
  ++inHandler_;
  detail::Raise(Tick);
  --inHandler_;
  // With g_changes at 7 before and after Tick the timer rests; at 8 it goes on. Only the outermost
  // call decides, and not if the handler stopped the timer.
  if (restsWhenUnchanged_ && running_ && !resting_ && inHandler_ == 0 && g_changes == before) {
    CurrentClock().Stop(this);
    resting_ = true;
    g_resting.push_back(this);
  }
}

}  // namespace tk
