// The clocks timers run on: the system's, through the hidden window, and the
// manual one tests advance by hand.
#include "toolkit/internal.h"

#include <algorithm>

namespace tk {
namespace detail {

class SystemClock : public Clock {
 public:
  // The address of the Timer serves as the timer id, which SystemTimerFired turns back into a
  // pointer. With no callback given, ticks arrive as WM_TIMER messages at the hidden window.
  void Start(Timer* t, unsigned ms) override {
    SetTimer(HiddenWindow(), reinterpret_cast<UINT_PTR>(t), ms < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : ms, nullptr);
  }
  void Stop(Timer* t) override { KillTimer(HiddenWindow(), reinterpret_cast<UINT_PTR>(t)); }
};
static SystemClock g_systemClock;
static Clock* g_clock = &g_systemClock;
static std::vector<Timer*> g_running;

std::vector<Timer*>& RunningTimers() { return g_running; }

// Moves the running timers from the old clock to the new one; null selects the system clock. Each
// timer that is not resting begins a full interval again, as elapsed time is not carried over.
void SetClock(Clock* c) {
  Clock* next = c ? c : &g_systemClock;
  if (next == g_clock) return;
  for (Timer* t : g_running) g_clock->Stop(t);
  g_clock = next;
  for (Timer* t : g_running)
    if (!t->Resting()) g_clock->Start(t, t->Interval());
}

void SystemTimerFired(UINT_PTR id) {
  Timer* t = reinterpret_cast<Timer*>(id);
  // A WM_TIMER already queued can arrive after its timer has stopped or gone, so the pointer is
  // looked up in the running list before it is used.
  if (std::find(g_running.begin(), g_running.end(), t) != g_running.end() && g_clock == &g_systemClock) t->Fire();
}

}  // namespace detail

Clock& CurrentClock() { return *detail::g_clock; }

ManualClock::ManualClock() : previous_(detail::g_clock) { detail::SetClock(this); }
ManualClock::~ManualClock() { detail::SetClock(previous_ == this ? nullptr : previous_); }

void ManualClock::Start(Timer* t, unsigned ms) {
  Stop(t);
  // An interval of 0 counts as 1, since an entry whose due time never moved on would keep Advance
  // looping.
  entries_.push_back(Entry{t, now_ + (ms ? ms : 1), ms ? ms : 1, ++order_});
}
void ManualClock::Stop(Timer* t) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [t](const Entry& e) { return e.timer == t; }),
                 entries_.end());
}
// Fires due timers in order of time, and for equal times in the order they were last scheduled.
// With intervals of 100 and 250 started at 0, Advance(300) fires at 100, 200, 250 and 300.
void ManualClock::Advance(unsigned ms) {
  const uint64_t target = now_ + ms;
  for (;;) {
    auto next = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->due <= target && (next == entries_.end() || it->due < next->due ||
                                (it->due == next->due && it->order < next->order)))
        next = it;
    if (next == entries_.end()) break;
    now_ = next->due;
    Timer* t = next->timer;
    // The next due time is set before Fire, because the handler may change entries_ and leave the
    // iterator invalid.
    next->due += next->interval;
    next->order = ++order_;
    t->Fire();  // may start or stop timers, or advance the clock itself
  }
  // A handler that advanced the clock itself may have taken now_ past target; time must not run
  // backwards.
  if (now_ < target) now_ = target;
}

}  // namespace tk
