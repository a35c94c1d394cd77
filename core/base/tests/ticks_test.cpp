/*
 * Checks that tick differences stay right across the 32-bit wrap, using a fake clock set 16 ticks
 * before it and installed for the test's scope.
 */
#include "core/base/ticks.h"

#include <gtest/gtest.h>

using namespace ostravix;

namespace {

TEST(TicksTest, DifferencesAreRightAcrossTheWrap) {
  FakeTickClock clock(0xFFFFFFF0u);
  ScopedTickClock use(clock);
  const uint32_t start = GetTicks();
  EXPECT_EQ(start, 0xFFFFFFF0u);
  clock.Advance(32);
  EXPECT_EQ(GetTicks(), 16u);
  EXPECT_EQ(TicksSince(start), 32u);
  // 16 - 0xFFFFFFF0 modulo 2^32 is 32.
  EXPECT_EQ(TickDiff(0xFFFFFFF0u, 16), 32u);
  EXPECT_EQ(TickDiff(100, 100), 0u);
  EXPECT_EQ(TickDiff(100, 350), 250u);
  clock.Advance(uint64_t(1) << 32);  // a whole turn later the 32-bit difference repeats
  EXPECT_EQ(TicksSince(start), 32u);
}

}  // namespace
