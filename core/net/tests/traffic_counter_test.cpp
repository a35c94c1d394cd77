/*
 * Tests the rate that traffic counters compute under a fake tick clock, and the lifetime of the
 * process-wide counters created by library initialization.
 */
#include "core/net/traffic_counter.h"

#include <gtest/gtest.h>

#include "core/base/library_init.h"
#include "core/net/trafego.h"
#include "platform/tests/temp_registry.h"
#include "platform/tick_clock.h"

using namespace ostravix;

namespace {

TEST(TrafficCounterTest, RateIsTheAverageSinceThePreviousSampleAtMostOnceASecond) {
  FakeTickClock clock(100);
  ScopedTickClock installed(clock);
  TTrafego counters;
  EXPECT_EQ(counters.GetInputTraffic(), 0);  // right after creation

  counters.IncInputTraffic(3000);
  counters.IncInputTraffic(-50);
  clock.Advance(1500);
  // 2000 is 3000 bytes over 1500 ms, so the negative increment did not lower the result.
  EXPECT_EQ(counters.GetInputTraffic(), 2000);
  EXPECT_EQ(counters.GetOutputTraffic(), 0);

  counters.IncInputTraffic(9999);
  clock.Advance(500);
  EXPECT_EQ(counters.GetInputTraffic(), 2000);  // within the second: unchanged
  clock.Advance(500);
  EXPECT_EQ(counters.GetInputTraffic(), 2000);  // exactly a second: still unchanged
  clock.Advance(1);
  // A new sample is taken only after more than 1000 ms; at 1001 ms the 9999 bytes give 9999 * 1000
  // / 1001, truncated to 9989.
  EXPECT_EQ(counters.GetInputTraffic(), 9999 * 1000 / 1001);
}

TEST(TrafficCounterTest, LongPauseAveragesOverTheWholePauseAcrossTheTickWrap) {
  // Starts 4096 ticks below the 32-bit wrap, so the 100000 ms pause crosses it; 100000 bytes over
  // 100 s give 1000 bytes per second.
  FakeTickClock clock(0xFFFFF000u);
  ScopedTickClock installed(clock);
  TTrafficCounter counter;
  counter.AddTraffic(100000);
  clock.Advance(100000);
  EXPECT_EQ(counter.GetBytesPerSecond(), 1000u);
  EXPECT_EQ(counter.Total(), 100000);
}

TEST(TrafficCounterTest, ProcessCountersExistBetweenLibraryInitializationAndFinalization) {
  TempRegistry registry;  // the initialization reads settings
  EXPECT_EQ(TrafegoCounters(), nullptr);
  InitializeLibraries();
  const std::shared_ptr<TTrafego> counters = TrafegoCounters();
  ASSERT_NE(counters, nullptr);
  EXPECT_EQ(counters->MediaFrameCounts().Count(), 0);
  CreateTrafegoCounters();  // a second creation keeps the first
  EXPECT_EQ(TrafegoCounters(), counters);
  FinalizeLibraries(false);
  EXPECT_EQ(TrafegoCounters(), nullptr);
}

}  // namespace
