#include "platform/thread_parker.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>

namespace ostravix {
namespace {

int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Sleeps while *word holds expected, for at most timeoutNs (< 0: no limit).
void FutexWait(std::atomic<int32_t>& word, int32_t expected, int64_t timeoutNs) {
  timespec t{};
  if (timeoutNs >= 0) {
    t.tv_sec = time_t(timeoutNs / 1000000000);
    t.tv_nsec = long(timeoutNs % 1000000000);
  }
  syscall(SYS_futex, reinterpret_cast<int32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, timeoutNs >= 0 ? &t : nullptr,
          nullptr, 0);
}

void FutexWakeOne(std::atomic<int32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<int32_t*>(&word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace

bool ThreadParker::Park(int TimeoutMs) {
  // Notified -> empty: a wake came first. Empty -> parked: sleep.
  if (state_.fetch_sub(1, std::memory_order_acquire) == kNotified) return true;
  const int64_t deadline = TimeoutMs >= 0 ? NowNs() + int64_t(TimeoutMs) * 1000000 : 0;
  for (;;) {
    const int64_t left = TimeoutMs >= 0 ? deadline - NowNs() : -1;
    if (TimeoutMs >= 0 && left <= 0) {
      // Out of time; a wake that raced in is taken all the same.
      return state_.exchange(kEmpty, std::memory_order_acquire) == kNotified;
    }
    FutexWait(state_, kParked, left);
    int32_t notified = kNotified;
    if (state_.compare_exchange_strong(notified, kEmpty, std::memory_order_acquire)) return true;
  }
}

void ThreadParker::Unpark() {
  if (state_.exchange(kNotified, std::memory_order_release) == kParked) FutexWakeOne(state_);
}

}  // namespace ostravix
