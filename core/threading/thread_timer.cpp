/*
 * Runs the timer's own thread. Execute loops, sleeping alertably for the span SleepBeforeCheck
 * computes, then calls CheckOnce while enabled. CheckOnce fires the handler once the interval has
 * passed since lastTick_, then restarts lastTick_. SetEnabled and SetInterval only store atomics
 * and wake the thread so it recomputes its sleep. The handler is copied under handlerLock_ and run
 * outside it, so SetOnTimer never waits for a run.
 */
#include "core/threading/thread_timer.h"

#include <algorithm>
#include <utility>

#include "core/base/ticks.h"

namespace ostravix {

uint32_t ThreadTimerSleepMs(TThreadTimerPrecision Precision) {
  switch (Precision) {
    case pcLow: return 500;
    case pcMedium: return 100;
    case pcHigh: return 10;
    case pcHighest: return 1;
  }
  return 1000;
}

TThreadTimer::TThreadTimer(TThreadTimerPrecision Precision, const String& DebugName)
    : TSimpleThread(DebugName), precision_(Precision), lastTick_(GetTicks()) {
  Start();
}

TThreadTimer::~TThreadTimer() { TerminateAndWait(); }

void TThreadTimer::SetEnabled(bool value) {
  if (enabled_.load() == value) return;
  // The start goes first, so the thread never sees the new state with a stale start.
  lastTick_.store(GetTicks());
  enabled_.store(value);
  WakeUp();
}

void TThreadTimer::SetInterval(uint32_t value) {
  interval_.store(value);
  WakeUp();
}

void TThreadTimer::SetOnTimer(TTimerEvent handler) {
  std::lock_guard lock(handlerLock_);
  onTimer_ = std::move(handler);
}

void TThreadTimer::Execute() {
  const uint32_t stepMs = ThreadTimerSleepMs(precision_);
  while (!Terminated()) {
    SleepAlertable(SleepBeforeCheck(stepMs));
    if (!Terminated() && enabled_.load()) CheckOnce();
    checks_.fetch_add(1);
  }
}

uint32_t TThreadTimer::SleepBeforeCheck(uint32_t stepMs) const {
  if (!enabled_.load()) return kUntilWoken;
  const uint32_t elapsed = TicksSince(lastTick_.load());
  const uint32_t interval = interval_.load();
  if (elapsed >= interval) return stepMs;
  // Rounds up to whole steps: interval 1000, elapsed 250, step 100 gives (750+99)/100 = 8 steps,
  // so 800 ms.
  const uint64_t steps = (uint64_t{interval - elapsed} + stepMs - 1) / stepMs;
  // Capped below kUntilWoken, which means sleeping until woken and is kept for the disabled case.
  return static_cast<uint32_t>(std::min<uint64_t>(steps * stepMs, kUntilWoken - 1));
}

void TThreadTimer::CheckOnce() {
  // Checked again, since a wake-up from SetInterval or SetEnabled can end the sleep early.
  if (TicksSince(lastTick_.load()) < interval_.load()) return;
  TTimerEvent handler;
  {
    std::lock_guard lock(handlerLock_);
    handler = onTimer_;
  }
  // Not caught: a failing handler ends this thread (the base catches it there).
  if (handler) handler(this);
  lastTick_.store(GetTicks());
}

}  // namespace ostravix
