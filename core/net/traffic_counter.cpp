/*
 * Computes a byte rate from a running total and answers the cached rate until more than a second
 * has passed.
 */
#include "core/net/traffic_counter.h"

#include "core/base/ticks.h"

namespace ostravix {
namespace {

constexpr uint32_t kSampleIntervalMs = 1000;

}  // namespace

TTrafficCounter::TTrafficCounter() : sampleTick_(GetTicks()) {}

uint32_t TTrafficCounter::GetBytesPerSecond() {
  const uint32_t now = GetTicks();
  const uint32_t elapsed = TickDiff(sampleTick_, now);
  if (elapsed <= kSampleIntervalMs) return lastRate_;
  // For example, 5000 bytes over 2000 ms gives 5000*1000/2000 = 2500 bytes per second.
  const int64_t rate = (total_ - sampleTotal_) * 1000 / elapsed;
  lastRate_ = static_cast<uint32_t>(rate);
  sampleTotal_ = total_;
  sampleTick_ = now;
  return lastRate_;
}

}  // namespace ostravix
