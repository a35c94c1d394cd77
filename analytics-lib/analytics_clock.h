// The library's own millisecond clock: 64-bit, monotonic, replaceable by tests.
//
// Detector intervals, the learning window and the relearn window read NowMs(); motion
// timestamps read MsSinceLibraryStart(). The library stands alone, so this is its own
// clock rather than the server's.
#pragma once

#include <atomic>
#include <cstdint>

namespace ostravix::analytics {

class AnalyticsClock {
public:
  virtual ~AnalyticsClock() = default;
  // Monotonic milliseconds; the origin is arbitrary.
  virtual uint64_t NowMs() const = 0;
};

// CLOCK_MONOTONIC in milliseconds.
class SystemAnalyticsClock final : public AnalyticsClock {
public:
  uint64_t NowMs() const override;
};

// Moves only when told to. Thread-safe.
class FakeAnalyticsClock final : public AnalyticsClock {
public:
  explicit FakeAnalyticsClock(uint64_t startMs = 0) : now_(startMs) {}
  uint64_t NowMs() const override { return now_.load(std::memory_order_acquire); }
  void Set(uint64_t ms) { now_.store(ms, std::memory_order_release); }
  void Advance(uint64_t ms) { now_.fetch_add(ms, std::memory_order_acq_rel); }

private:
  std::atomic<uint64_t> now_;
};

uint64_t NowMs();

// Milliseconds since the library was loaded, or since a test installed its clock.
uint64_t MsSinceLibraryStart();

// Installs a clock for the whole library (nullptr restores the system clock); the clock
// must outlive its installation. Use ScopedAnalyticsClock in tests.
void SetAnalyticsClock(const AnalyticsClock* clock);

class ScopedAnalyticsClock {
public:
  explicit ScopedAnalyticsClock(const AnalyticsClock& clock) { SetAnalyticsClock(&clock); }
  ~ScopedAnalyticsClock() { SetAnalyticsClock(nullptr); }
  ScopedAnalyticsClock(const ScopedAnalyticsClock&) = delete;
  ScopedAnalyticsClock& operator=(const ScopedAnalyticsClock&) = delete;
};

}  // namespace ostravix::analytics
