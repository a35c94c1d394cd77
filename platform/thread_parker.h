// ThreadParker: one thread sleeps on it until another wakes it, over a futex word.
//
// A wake that comes before the sleep is kept, so the next Park returns at once; waking a
// thread that does not sleep costs no system call, and a sleep costs one wait. (A condition
// variable costs its sleeper a second call: glibc marks the reacquired mutex contended, so
// the unlock after every wake-up is a futex wake.)
//
// Threads: Park from the one owning thread only; Unpark from any thread. What the waker
// wrote before Unpark is visible to the parked thread once Park returns true.
#pragma once

#include <atomic>
#include <cstdint>

namespace ostravix {

class ThreadParker {
public:
  // Sleeps until Unpark or, for TimeoutMs >= 0, until that many milliseconds have passed.
  // Answers whether a wake was taken (false: the time ran out). Spurious returns of the
  // futex are absorbed.
  bool Park(int TimeoutMs);
  // Wakes the parked thread, or the next Park when none sleeps now.
  void Unpark();
  // Whether the owner is inside Park with no wake kept for it: a wake from now on is one
  // during the park. For tests.
  bool Parked() const { return state_.load(std::memory_order_acquire) == kParked; }

private:
  static constexpr int32_t kEmpty = 0;
  static constexpr int32_t kNotified = 1;
  static constexpr int32_t kParked = -1;
  std::atomic<int32_t> state_{kEmpty};
};

}  // namespace ostravix
