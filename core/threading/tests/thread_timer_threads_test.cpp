#include "core/threading/thread_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/tests/loop_thread.h"
#include "platform/os_thread.h"
#include "platform/tick_clock.h"

using namespace ostravix;
using namespace ostravix::testing_support;

namespace {

TEST(ThreadTimer, EachPrecisionSleepsItsOwnTime) {
  struct Case {
    int precision;
    uint32_t sleepMs;
  };
  const Case cases[] = {{pcLow, 500}, {pcMedium, 100}, {pcHigh, 10}, {pcHighest, 1}, {4, 1000}, {-1, 1000}};
  for (const Case& c : cases) {
    EXPECT_EQ(ThreadTimerSleepMs(static_cast<TThreadTimerPrecision>(c.precision)), c.sleepMs) << c.precision;
  }
}

// A pcHighest timer (1 ms checks) over a fake clock: the test moves time and waits for
// the timer thread to have looked at it.
class ThreadTimerTest : public testing::Test {
protected:
  ThreadTimerTest() {
    timer_.SetInterval(100);
    timer_.SetOnTimer([this](TThreadTimer* sender) {
      EXPECT_EQ(sender, &timer_);
      CountFire();
    });
  }

  void CountFire() {
    std::lock_guard lock(m_);
    ++fired_;
    threadName_ = GetCurrentThreadName();
    cv_.notify_all();
  }

  int Fired() {
    std::lock_guard lock(m_);
    return fired_;
  }
  bool WaitFired(int n) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, kPatience, [&] { return fired_ >= n; });
  }
  // Wakes the timer thread until it has made two more checks, so it has seen the clock as
  // it is now: it sleeps by the clock it last read, which the test moved meanwhile.
  void LetItLook() {
    const uint64_t target = timer_.CheckCount() + 2;
    while (timer_.CheckCount() < target) {
      timer_.WakeUp();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  FakeTickClock clock_{5000};
  ScopedTickClock scoped_{clock_};
  std::mutex m_;
  std::condition_variable cv_;
  int fired_ = 0;
  std::string threadName_;
  TThreadTimer timer_{pcHighest, "Cuda Manager"};
};

TEST_F(ThreadTimerTest, StartsDisabledAndFiresOnItsOwnThreadOnceTheIntervalHasPassed) {
  EXPECT_FALSE(timer_.Enabled());
  EXPECT_EQ(timer_.Precision(), pcHighest);
  clock_.Advance(1000);
  LetItLook();
  EXPECT_EQ(Fired(), 0);

  timer_.SetEnabled(true);
  clock_.Advance(99);
  LetItLook();
  EXPECT_EQ(Fired(), 0);
  clock_.Advance(1);
  ASSERT_TRUE(WaitFired(1));
  EXPECT_EQ(threadName_, "Cuda Manager");
}

TEST_F(ThreadTimerTest, AnIdleTimerDoesNotWakeItsThread) {
  // Checks every 1 ms were it to poll; asleep until enabled, then until its interval can
  // have passed. A wake-up still pending from before may add one check; a busy machine
  // only ever makes fewer.
  const auto quiet = [this] {
    const uint64_t before = timer_.CheckCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return timer_.CheckCount() - before;
  };
  EXPECT_LE(quiet(), 1u);
  timer_.SetInterval(3'600'000);
  timer_.SetEnabled(true);
  LetItLook();
  EXPECT_LE(quiet(), 1u);
  timer_.SetInterval(100);  // looked at again at once
  clock_.Advance(100);
  EXPECT_TRUE(WaitFired(1));
}

TEST_F(ThreadTimerTest, DisablingAndEnablingRestartsFromTheEnabling) {
  timer_.SetEnabled(true);
  clock_.Advance(90);
  timer_.SetEnabled(false);
  timer_.SetEnabled(true);
  clock_.Advance(20);
  LetItLook();
  EXPECT_EQ(Fired(), 0);
  clock_.Advance(80);
  EXPECT_TRUE(WaitFired(1));
}

TEST_F(ThreadTimerTest, EnablingAgainDoesNotRestart) {
  timer_.SetEnabled(true);
  clock_.Advance(90);
  timer_.SetEnabled(true);
  clock_.Advance(10);
  EXPECT_TRUE(WaitFired(1));
}

TEST_F(ThreadTimerTest, TheNextIntervalRunsFromTheEndOfTheHandler) {
  timer_.SetOnTimer([this](TThreadTimer*) {
    clock_.Advance(30);  // the handler takes 30 ms
    CountFire();
  });
  timer_.SetEnabled(true);
  clock_.Advance(100);
  ASSERT_TRUE(WaitFired(1));
  LetItLook();  // the run has ended and the start of the next interval is set
  clock_.Advance(90);  // 120 ms after the start of the run, 90 after its end
  LetItLook();
  EXPECT_EQ(Fired(), 1);
  clock_.Advance(10);
  EXPECT_TRUE(WaitFired(2));
}

TEST_F(ThreadTimerTest, AHandlerThatRaisesStopsTheTimerButNotTheProcess) {
  timer_.SetOnTimer([this](TThreadTimer*) {
    CountFire();
    throw std::runtime_error("boom");
  });
  timer_.SetEnabled(true);
  clock_.Advance(100);
  ASSERT_TRUE(WaitFired(1));
  timer_.WaitFor();
  EXPECT_TRUE(timer_.Finished());
  clock_.Advance(1000);
  EXPECT_EQ(Fired(), 1);
}

TEST(ThreadTimerRealClock, ChecksNoMoreOftenThanItsPrecisionAllows) {
  // Precision is the subject here, so real time passes; kept to a few 10 ms sleeps.
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::chrono::steady_clock::time_point> fires;
  TThreadTimer timer(pcHigh, "Precision");
  timer.SetInterval(1);
  timer.SetOnTimer([&](TThreadTimer*) {
    std::lock_guard lock(m);
    fires.push_back(std::chrono::steady_clock::now());
    cv.notify_all();
  });
  timer.SetEnabled(true);
  std::unique_lock lock(m);
  ASSERT_TRUE(cv.wait_for(lock, kPatience, [&] { return fires.size() >= 4; }));
  for (size_t i = 1; i < fires.size(); ++i) {
    EXPECT_GE(fires[i] - fires[i - 1], std::chrono::milliseconds(10));
  }
}

}  // namespace
