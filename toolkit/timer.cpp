// Timers: armed on the current clock while enabled, with an interval, on a
// loaded form.
#include "internal.h"

#include <algorithm>

namespace tk {

Timer::~Timer() {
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
void Timer::CreateWindowNow(HWND) {
  ResetDesign();
  Rearm();
}
void Timer::DestroyWindowNow() {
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
void Timer::Rearm() {
  auto& r = detail::RunningTimers();
  const bool run = enabled_ && interval_ > 0 && form_->IsLoaded();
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
  if ((inHandler_ && !reentrant_) || !running_) return;
  ++inHandler_;
  detail::Raise(Tick);
  --inHandler_;
}

}  // namespace tk
