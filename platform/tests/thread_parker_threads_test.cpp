#include "platform/thread_parker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/os_thread.h"

using namespace ostravix;

namespace {

using Clock = std::chrono::steady_clock;

// Far beyond what any wake takes, even under a sanitizer on a busy machine: a park that
// runs this long lost its wake, and the test fails instead of hanging.
constexpr int kLostWakeMs = 10000;

// The state letter of the process's thread Tid ('S' while it sleeps in the kernel).
char ThreadState(int Tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(Tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');  // the name may hold spaces and parentheses
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

// A timed park that ends by a wake: true, and well before its time (one that ran its full
// time took a wake that came only with the deadline, as the last check before giving up).
::testing::AssertionResult WokenInTime(ThreadParker& Parker) {
  const auto start = Clock::now();
  const bool woken = Parker.Park(kLostWakeMs);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  if (woken && ms < kLostWakeMs) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the park ended after " << ms << " ms, " << (woken ? "woken" : "not woken");
}

TEST(ThreadParkerTest, AWakeBeforeTheSleepIsKeptForOneParkOnly) {
  ThreadParker parker;
  parker.Unpark();
  parker.Unpark();  // wakes do not add up
  EXPECT_TRUE(parker.Park(-1));
  EXPECT_FALSE(parker.Park(0));
}

TEST(ThreadParkerTest, ATimedParkWithoutAWakeReturnsFalseOnceItsTimeHasPassed) {
  ThreadParker parker;
  const auto start = Clock::now();
  EXPECT_FALSE(parker.Park(30));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
}

// Two threads hand a counter back and forth, each sleeping until the other wakes it: a
// lost wake fails the round, and the counter checks that what the waker wrote is seen. A
// side that fails stops both, so the test ends either way.
TEST(ThreadParkerTest, PingPongLosesNoWakeAndPublishesWhatTheWakerWrote) {
  constexpr int kRounds = 20000;
  ThreadParker ping, pong;
  int shared = 0;  // plain: ordered only by the parkers
  std::atomic<bool> stop{false};
  std::string otherFailure;  // the other thread's; read after the join
  std::thread other([&] {
    for (int i = 0; i < kRounds; ++i) {
      const ::testing::AssertionResult woken = WokenInTime(pong);
      if (stop) return;
      if (!woken || shared != 2 * i + 1) {
        otherFailure = "round " + std::to_string(i) + ": ";
        otherFailure += woken ? "counter " + std::to_string(shared) : woken.message();
        stop = true;
        ping.Unpark();
        return;
      }
      ++shared;
      ping.Unpark();
    }
  });
  for (int i = 0; i < kRounds && !stop; ++i) {
    ++shared;
    pong.Unpark();
    const ::testing::AssertionResult woken = WokenInTime(ping);
    if (stop) break;
    if (!woken || shared != 2 * i + 2) {
      ADD_FAILURE() << "round " << i << ": " << (woken ? "counter " + std::to_string(shared) : woken.message());
      break;
    }
  }
  stop = true;
  pong.Unpark();
  other.join();
  EXPECT_EQ(otherFailure, "");
}

// The waker waits until the owner is inside Park and asleep in the kernel, so the wake
// comes during the park, never before it: the park must end by it, not by its time.
TEST(ThreadParkerTest, AWakeDuringATimedParkEndsItEarly) {
  ThreadParker parker;
  const int owner = CurrentThreadKernelId();
  std::atomic<bool> sawItAsleep{false};
  std::thread waker([&] {
    const auto giveUp = Clock::now() + std::chrono::milliseconds(kLostWakeMs);
    while (!(parker.Parked() && ThreadState(owner) == 'S') && Clock::now() < giveUp) std::this_thread::yield();
    sawItAsleep = parker.Parked();
    parker.Unpark();
  });
  EXPECT_TRUE(WokenInTime(parker));
  waker.join();
  EXPECT_TRUE(sawItAsleep) << "the park was never seen under way";
}

}  // namespace
