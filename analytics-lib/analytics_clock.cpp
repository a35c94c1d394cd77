/*
 * Every time read in the library goes through this file. When a test has installed a clock, its
 * reading is used; otherwise the monotonic system clock is read. MsSinceLibraryStart measures from
 * when the library was loaded, or from the installed clock's reading at installation.
 */
#include "analytics-lib/analytics_clock.h"

#include <time.h>

namespace ostravix::analytics {
namespace {

const SystemAnalyticsClock kSystemClock;
std::atomic<const AnalyticsClock*> gClock{nullptr};
std::atomic<uint64_t> gInstalledStartMs{0};

// Taken when the library is loaded, as near to the process start as the library sees.
const uint64_t kLoadMs = kSystemClock.NowMs();

}  // namespace

uint64_t SystemAnalyticsClock::NowMs() const {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Whole seconds become milliseconds and the nanoseconds are truncated to milliseconds, e.g. 3 s
  // and 250,000,000 ns give 3250.
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint64_t NowMs() {
  const AnalyticsClock* clock = gClock.load(std::memory_order_acquire);
  return clock ? clock->NowMs() : kSystemClock.NowMs();
}

uint64_t MsSinceLibraryStart() {
  const AnalyticsClock* clock = gClock.load(std::memory_order_acquire);
  if (clock) return clock->NowMs() - gInstalledStartMs.load(std::memory_order_acquire);
  return kSystemClock.NowMs() - kLoadMs;
}

void SetAnalyticsClock(const AnalyticsClock* clock) {
  // The start is stored before the pointer is published with release, so a reader that acquires
  // the new clock also sees its start.
  if (clock) gInstalledStartMs.store(clock->NowMs(), std::memory_order_release);
  gClock.store(clock, std::memory_order_release);
}

}  // namespace ostravix::analytics
