// The repaint scheduler: windows whose changes wait for the next repaint
// moment, and how soon a yield may repaint each of them again.
#include "toolkit/internal.h"

#include <algorithm>

namespace tk {
namespace detail {

static std::vector<Deferred*> g_flush;
static bool g_flushPosted = false;  // a kFlushMessage is on its way
static bool g_flushTimed = false;   // the hidden window's kFlushTimer runs

// The posted message makes any message loop a repaint moment: ours, a modal
// box's, or the yield of a component that pumps messages itself.
void RequestFlush(Deferred* d) {
  if (std::find(g_flush.begin(), g_flush.end(), d) == g_flush.end()) g_flush.push_back(d);
  if (!g_flushPosted && !g_flushTimed && HiddenWindow())
    g_flushPosted = PostMessageW(HiddenWindow(), kFlushMessage, 0, 0) != 0;
}
void CancelFlush(Deferred* d) { g_flush.erase(std::remove(g_flush.begin(), g_flush.end(), d), g_flush.end()); }

DWORD RepaintSpacing(double costMs) {
  const double share = costMs * kRepaintCostShare;
  if (!(share > kRepaintInterval)) return kRepaintInterval;  // also a cost that is no number
  if (share >= kRepaintIntervalMax) return kRepaintIntervalMax;
  return static_cast<DWORD>(share + 0.5);
}

static double Milliseconds(LONGLONG ticks) {
  static const double perMs = [] {
    LARGE_INTEGER f;
    return QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? f.QuadPart / 1000.0 : 0.0;
  }();
  return perMs > 0 ? ticks / perMs : 0.0;
}
static LONGLONG Counter() {
  LARGE_INTEGER c;
  return QueryPerformanceCounter(&c) ? c.QuadPart : 0;
}

// Brings one window up to date and notes when a yield may repaint it again.
static void Repaint(Deferred* d) {
  const LONGLONG start = Counter();
  d->CatchUp();
  d->repaintAt = GetTickCount() + RepaintSpacing(Milliseconds(Counter() - start));
  d->repaintTimed = true;
}

static void StopFlushTimer() {
  if (!g_flushTimed) return;
  KillTimer(HiddenWindow(), kFlushTimer);
  g_flushTimed = false;
}

void FlushAll() {
  StopFlushTimer();
  while (!g_flush.empty()) {
    Deferred* d = g_flush.back();
    g_flush.pop_back();
    Repaint(d);
  }
}
// A yield while changes keep coming: repaint the windows whose time has come,
// and the others when theirs comes (the timer comes round in whatever loop is
// turning then).
void FlushAtYield() {
  StopFlushTimer();
  const DWORD now = GetTickCount();
  std::vector<Deferred*> due;
  for (Deferred* d : g_flush)
    if (!d->repaintTimed || static_cast<LONG>(d->repaintAt - now) <= 0) due.push_back(d);
  for (Deferred* d : due) {
    CancelFlush(d);
    Repaint(d);
  }
  if (g_flush.empty()) return;
  const DWORD after = GetTickCount();
  DWORD wait = kRepaintIntervalMax;
  for (Deferred* d : g_flush) {
    const LONG left = static_cast<LONG>(d->repaintAt - after);
    wait = std::min<DWORD>(wait, left > 0 ? static_cast<DWORD>(left) : 0);
  }
  g_flushTimed = SetTimer(HiddenWindow(), kFlushTimer, std::max<DWORD>(wait, USER_TIMER_MINIMUM), nullptr) != 0;
  if (!g_flushTimed) FlushAll();
}

void FlushPosted() {
  g_flushPosted = false;
  FlushAtYield();
}

bool RepaintWaits() { return !g_flush.empty() || g_flushTimed; }

}  // namespace detail
}  // namespace tk
