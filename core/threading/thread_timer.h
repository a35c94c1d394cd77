// TThreadTimer: a thread of its own that calls a handler periodically, on that thread.
//
// The thread checks, in steps of its precision's time, whether Interval has passed since
// the last tick; the next interval is measured from the end of the handler's run, so the
// period is the interval plus the handler's time, rounded up to the precision's step. It
// sleeps through the steps that cannot find the interval passed, and while disabled until
// it is enabled, so an idle timer costs no wake-ups. Ticks come from the process tick
// clock, so tests move time with a FakeTickClock (and wake the thread to have it look).
//
// A handler that raises ends the timer's thread (the timer fires no more); the process
// goes on.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

#include "core/threading/simple_thread.h"
#include "core/base/types.h"

namespace ostravix {

enum TThreadTimerPrecision { pcLow, pcMedium, pcHigh, pcHighest };

// Milliseconds slept between checks: 500, 100, 10, 1; 1000 for any other value.
uint32_t ThreadTimerSleepMs(TThreadTimerPrecision Precision);

class TThreadTimer final : public TSimpleThread {
public:
  using TTimerEvent = std::function<void(TThreadTimer* Sender)>;

  // Starts the thread at once: interval 1000 ms, disabled.
  TThreadTimer(TThreadTimerPrecision Precision, const String& DebugName);
  // Terminates, wakes and waits for the thread.
  ~TThreadTimer() override;

  uint32_t Interval() const { return interval_.load(); }
  // Wakes the thread, which measures the new interval from the same last tick.
  void SetInterval(uint32_t value);

  bool Enabled() const { return enabled_.load(); }
  // A change restarts the interval from now and wakes the thread; the same value does
  // nothing.
  void SetEnabled(bool value);

  TThreadTimerPrecision Precision() const { return precision_; }

  // Any thread; a run already started may still call the previous handler.
  void SetOnTimer(TTimerEvent handler);

  // Checks made so far (each wake-up counts): lets a caller know the thread has looked at
  // the clock since some moment.
  uint64_t CheckCount() const { return checks_.load(); }

protected:
  void Execute() override;

private:
  void CheckOnce();
  // The sleep before the next check: the whole steps up to the first one that can find
  // the interval passed, or until woken while disabled.
  uint32_t SleepBeforeCheck(uint32_t stepMs) const;

  const TThreadTimerPrecision precision_;
  std::atomic<uint32_t> interval_{1000};
  std::atomic<bool> enabled_{false};
  std::atomic<uint32_t> lastTick_;
  std::atomic<uint64_t> checks_{0};
  std::mutex handlerLock_;
  TTimerEvent onTimer_;
};

}  // namespace ostravix
