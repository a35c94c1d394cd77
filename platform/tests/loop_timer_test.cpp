/*
 * Checks that a LoopTimer on the current thread's loop fires once when pumped and is then
 * inactive, that Stop cancels a pending fire, that a fired timer can be started again, and that a
 * callback may delete its own timer.
 */
#include "platform/loop_timer.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/tests/socket_test_support.h"

using namespace ostravix;
using ostravix::testing_support::DrainLoop;
using ostravix::testing_support::PumpUntil;

namespace {

TEST(LoopTimerTest, FiresOnceUnlessStoppedAndMayBeRearmed) {
  LoopTimer timer(MessageLoop::Current());
  int fired = 0;
  timer.Start(1, [&] { ++fired; });
  EXPECT_TRUE(timer.Active());
  ASSERT_TRUE(PumpUntil([&] { return fired == 1; }));
  EXPECT_FALSE(timer.Active());

  LoopTimer stopped(MessageLoop::Current());
  int stoppedFired = 0;
  stopped.Start(1, [&] { ++stoppedFired; });
  // The 5 ms rearm of timer lets the stopped timer's 1 ms come due while pumping, so stoppedFired
  // staying 0 shows Stop cancelled it.
  stopped.Stop();
  timer.Start(5, [&] { ++fired; });
  ASSERT_TRUE(PumpUntil([&] { return fired == 2; }));
  EXPECT_EQ(stoppedFired, 0);
  DrainLoop();
}

TEST(LoopTimerTest, TheCallbackMayDestroyItsTimer) {
  auto timer = std::make_unique<LoopTimer>(MessageLoop::Current());
  timer->Start(0, [&] { timer.reset(); });
  ASSERT_TRUE(PumpUntil([&] { return timer == nullptr; }));
}

}  // namespace
