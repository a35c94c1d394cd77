/*
 * Turns a running byte total into a bytes-per-second rate, recomputed at most once per sample
 * interval and otherwise answered from the last result.
 */
#include "core/traffic_counter.h"

#include "platform/tick_clock.h"

namespace ostravix {
namespace {

constexpr uint32_t kSampleIntervalMs = 1000;

}  // namespace

TTrafficCounter::TTrafficCounter() : sampleTick_(GetTickCount()) {}

uint32_t TTrafficCounter::GetBytesPerSecond() {
  const uint32_t now = GetTickCount();
  const uint32_t elapsed = now - sampleTick_;  // unsigned: safe across the counter's wrap
  if (elapsed <= kSampleIntervalMs) return lastRate_;
  // Multiplying before dividing keeps sub-second precision: 3000 bytes since the last sample over
  // 1500 ms gives 3000 * 1000 / 1500 = 2000.
  const int64_t rate = (total_ - sampleTotal_) * 1000 / elapsed;
  lastRate_ = static_cast<uint32_t>(rate);
  sampleTotal_ = total_;
  sampleTick_ = now;
  return lastRate_;
}

}  // namespace ostravix
