/*
 * Keeps one process-wide clock pointer that starts at the system clock and that SetTickClock
 * swaps, with a release store read by acquire loads, so both tick counters always read whichever
 * clock was installed last.
 */
#include "platform/tick_clock.h"

#include <time.h>

namespace ostravix {
namespace {

const SystemTickClock kSystemClock;
std::atomic<const TickClock*> gClock{&kSystemClock};

}  // namespace

uint64_t SystemTickClock::NowMs() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

const TickClock& CurrentTickClock() { return *gClock.load(std::memory_order_acquire); }

void SetTickClock(const TickClock* clock) {
  gClock.store(clock ? clock : &kSystemClock, std::memory_order_release);
}

// The cast keeps the low 32 bits: 4294967297 ms reads as 1.
uint32_t GetTickCount() { return static_cast<uint32_t>(CurrentTickClock().NowMs()); }

uint64_t GetTickCount64() { return CurrentTickClock().NowMs(); }

}  // namespace ostravix
