// Millisecond tick counters in place of the original platform's GetTickCount.
//
// GetTickCount is 32-bit and wraps after 49.7 days, as the original's did; code that
// compares ticks uses wrap-safe differences. GetTickCount64 never wraps and serves the
// rules that a wrap would break (up-time, ages). Both read one process-wide clock that
// tests replace with a FakeTickClock, so no test sleeps to pass time.
#pragma once

#include <atomic>
#include <cstdint>

namespace ostravix {

class TickClock {
public:
  virtual ~TickClock() = default;
  // Monotonic milliseconds; the origin is arbitrary.
  virtual uint64_t NowMs() const = 0;
};

// CLOCK_MONOTONIC in milliseconds.
class SystemTickClock final : public TickClock {
public:
  uint64_t NowMs() const override;
};

// A clock that moves only when told to. Thread-safe.
class FakeTickClock final : public TickClock {
public:
  explicit FakeTickClock(uint64_t startMs = 0) : now_(startMs) {}
  uint64_t NowMs() const override { return now_.load(std::memory_order_acquire); }
  void Set(uint64_t ms) { now_.store(ms, std::memory_order_release); }
  void Advance(uint64_t ms) { now_.fetch_add(ms, std::memory_order_acq_rel); }

private:
  std::atomic<uint64_t> now_;
};

uint32_t GetTickCount();
uint64_t GetTickCount64();

// The clock behind GetTickCount; the system clock unless a test installed another.
const TickClock& CurrentTickClock();

// Installs a clock for the whole process (nullptr restores the system clock). The clock
// must outlive its installation. Use ScopedTickClock in tests.
void SetTickClock(const TickClock* clock);

class ScopedTickClock {
public:
  explicit ScopedTickClock(const TickClock& clock) { SetTickClock(&clock); }
  ~ScopedTickClock() { SetTickClock(nullptr); }
  ScopedTickClock(const ScopedTickClock&) = delete;
  ScopedTickClock& operator=(const ScopedTickClock&) = delete;
};

}  // namespace ostravix
