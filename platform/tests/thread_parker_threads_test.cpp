#include "platform/thread_parker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace ostravix;

namespace {

TEST(ThreadParkerTest, AWakeBeforeTheSleepIsKeptForOneParkOnly) {
  ThreadParker parker;
  parker.Unpark();
  parker.Unpark();  // wakes do not add up
  EXPECT_TRUE(parker.Park(-1));
  EXPECT_FALSE(parker.Park(0));
}

TEST(ThreadParkerTest, ATimedParkWithoutAWakeReturnsFalseOnceItsTimeHasPassed) {
  ThreadParker parker;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(parker.Park(30));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

// Two threads hand a counter back and forth, each sleeping until the other wakes it: a
// lost wake would hang the test, and the counter checks that what the waker wrote is seen.
TEST(ThreadParkerTest, PingPongLosesNoWakeAndPublishesWhatTheWakerWrote) {
  constexpr int kRounds = 20000;
  ThreadParker ping, pong;
  int shared = 0;  // plain: ordered only by the parkers
  std::thread other([&] {
    for (int i = 0; i < kRounds; ++i) {
      ASSERT_TRUE(pong.Park(-1));
      ASSERT_EQ(shared, 2 * i + 1);
      ++shared;
      ping.Unpark();
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    ++shared;
    pong.Unpark();
    ASSERT_TRUE(ping.Park(-1));
    ASSERT_EQ(shared, 2 * i + 2);
  }
  other.join();
}

TEST(ThreadParkerTest, AWakeDuringATimedParkEndsItEarly) {
  ThreadParker parker;
  std::atomic<bool> parked{false};
  std::thread waker([&] {
    while (!parked) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    parker.Unpark();
  });
  parked = true;
  EXPECT_TRUE(parker.Park(60 * 1000));
  waker.join();
}

}  // namespace
