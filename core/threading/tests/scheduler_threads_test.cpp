#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/threading/worker_execute_thread.h"
#include "core/threading/worker_threads.h"
#include "platform/os_thread.h"
#include "platform/tick_clock.h"

using namespace ostravix;
using namespace std::chrono_literals;

namespace {

// Generous: only a broken scheduler ever waits this long.
constexpr auto kPatience = 20s;

// Polls until Done holds; false when patience ran out.
bool Eventually(const std::function<bool()>& Done) {
  const auto giveUp = std::chrono::steady_clock::now() + kPatience;
  while (!Done()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A one-shot signal that a test can wait for without sleeping.
class Signal {
public:
  // Notifies under the lock: a waiter may destroy the signal as soon as it wakes.
  void Set() {
    std::lock_guard lock(m_);
    set_ = true;
    cv_.notify_all();
  }
  bool Wait() {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, kPatience, [this] { return set_; });
  }
  bool IsSet() {
    std::lock_guard lock(m_);
    return set_;
  }

private:
  std::mutex m_;
  std::condition_variable cv_;
  bool set_ = false;
};

// Counts its runs and signals every one; Execute runs an optional action.
class CountingWorker : public TWorkerThread {
public:
  explicit CountingWorker(TWorkerThreadsScheduler* s, std::function<void()> action = {})
      : TWorkerThread(s), action_(std::move(action)) {}
  ~CountingWorker() override { Terminate(); }

  int Runs() const { return runs_.load(); }
  // Waits until at least n runs have ended.
  bool WaitForRuns(int n) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, kPatience, [&] { return runs_.load() >= n; });
  }

protected:
  void Execute() override {
    struct Count {
      CountingWorker* self;
      ~Count() {
        { std::lock_guard lock(self->m_); ++self->runs_; }
        self->cv_.notify_all();
      }
    } count{this};
    if (action_) action_();
  }

private:
  std::function<void()> action_;
  std::atomic<int> runs_{0};
  std::mutex m_;
  std::condition_variable cv_;
};

// A run that holds its scheduler thread until released, then records its end. On a
// one-thread scheduler it keeps the thread busy while a test arranges the ready list.
class HeldRun {
public:
  explicit HeldRun(TWorkerThreadsScheduler* s)
      : worker_(s, [this] {
          started_.Set();
          release_.Wait();
          runEnded_ = true;
        }) {
    worker_.Work(0);
    EXPECT_TRUE(started_.Wait());
  }
  ~HeldRun() { Release(); }
  void Release() { release_.Set(); }
  bool RunEnded() const { return runEnded_; }
  CountingWorker& Worker() { return worker_; }

private:
  Signal started_, release_;
  std::atomic<bool> runEnded_{false};
  CountingWorker worker_;
};

// On a one-thread scheduler the ready list runs in order, so a probe queued after a
// worker has run only once the thread has passed that worker.
void RunProbe(CountingWorker& probe) {
  const int before = probe.Runs();
  probe.Work(0);
  ASSERT_TRUE(probe.WaitForRuns(before + 1));
}

TEST(SchedulerTest, WorkWithoutSchedulerRaises) {
  try {
    CountingWorker w(nullptr);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Scheduler not supplied");
  }
}

TEST(SchedulerTest, TwoWorkCallsBeforeARunGiveOneRun) {
  TWorkerThreadsScheduler scheduler(1, tpNormal, "Test", false);
  CountingWorker worker(&scheduler), probe(&scheduler);
  HeldRun blocker(&scheduler);
  worker.Work(0);
  worker.Work(0);
  blocker.Release();
  RunProbe(probe);
  EXPECT_EQ(worker.Runs(), 1);
}

TEST(SchedulerTest, WorkFromInsideExecuteRunsAgainButNeverConcurrently) {
  constexpr int kWorkers = 6;
  constexpr int kTurns = 300;
  TWorkerThreadsScheduler scheduler(4, tpNormal, "Stress", false);
  std::atomic<bool> overlap{false};
  std::vector<std::unique_ptr<CountingWorker>> workers(kWorkers);
  std::vector<std::atomic<int>> inside(kWorkers);
  for (int i = 0; i < kWorkers; ++i) {
    workers[i] = std::make_unique<CountingWorker>(&scheduler, [&, i] {
      if (inside[i].fetch_add(1) != 0) overlap = true;
      std::this_thread::yield();
      if (workers[i]->Runs() + 1 < kTurns) workers[i]->Work(0);
      inside[i].fetch_sub(1);
    });
  }
  // Other threads ask for more work at the same time.
  std::atomic<bool> stop{false};
  std::vector<std::thread> pokers;
  for (int p = 0; p < 2; ++p) {
    pokers.emplace_back([&] {
      while (!stop) {
        for (auto& w : workers) w->Work(0);
        std::this_thread::yield();
      }
    });
  }
  for (auto& w : workers) w->Work(0);
  for (auto& w : workers) EXPECT_TRUE(w->WaitForRuns(kTurns));
  stop = true;
  for (auto& t : pokers) t.join();
  for (auto& w : workers) w->Terminate();
  EXPECT_FALSE(overlap);
}

// Work on a running worker wakes no other thread: the thread running it must take it up
// again itself once the run ends, while the pool's other threads sleep on.
TEST(SchedulerTest, WorkFromAnotherThreadDuringARunRunsAgainAfterItAndWakesNoOtherThread) {
  TWorkerThreadsScheduler scheduler(3, tpNormal, "Again", false);
  HeldRun held(&scheduler);
  // The two other threads asleep, so that a wake would have one to wake.
  ASSERT_TRUE(Eventually([&] { return scheduler.SleepingThreads() == 2; }));
  const uint64_t woken = scheduler.ThreadsWoken();
  held.Worker().Work(0);
  held.Worker().Work(0);
  EXPECT_EQ(scheduler.ThreadsWoken(), woken);
  EXPECT_EQ(held.Worker().Runs(), 0);
  held.Release();
  EXPECT_TRUE(held.Worker().WaitForRuns(2));
  EXPECT_EQ(scheduler.ThreadsWoken(), woken);
  // Work on an idle worker does wake a sleeper.
  CountingWorker idle(&scheduler);
  idle.Work(0);
  EXPECT_EQ(scheduler.ThreadsWoken(), woken + 1);
  EXPECT_TRUE(idle.WaitForRuns(1));
}

TEST(SchedulerTest, WorkWithZeroMakesAWaitingDelayedWorkerDueAtOnce) {
  FakeTickClock clock(5000);
  ScopedTickClock installed(clock);
  TWorkerThreadsScheduler scheduler(2, tpNormal, "Delay", false);
  CountingWorker worker(&scheduler);
  worker.Work(500);
  clock.Advance(100);
  worker.Work(0);
  EXPECT_TRUE(worker.WaitForRuns(1));
}

TEST(SchedulerTest, WorkWithAnIntervalPostponesAWaitingWorker) {
  FakeTickClock clock(0xFFFFFF00u);  // the interval spans the 32-bit counter's wrap
  ScopedTickClock installed(clock);
  TWorkerThreadsScheduler scheduler(1, tpNormal, "Delay", false);
  CountingWorker worker(&scheduler), probe(&scheduler);
  {
    HeldRun blocker(&scheduler);
    worker.Work(0);
    worker.Work(500);
  }
  RunProbe(probe);
  EXPECT_EQ(worker.Runs(), 0);
  clock.Advance(499);
  RunProbe(probe);
  EXPECT_EQ(worker.Runs(), 0);
  clock.Advance(1);
  probe.Work(0);  // wakes the thread, which then finds the worker due
  EXPECT_TRUE(worker.WaitForRuns(1));
}

TEST(SchedulerTest, TerminateWithdrawsAWaitingWorkerAndLaterWorkIsIgnored) {
  TWorkerThreadsScheduler scheduler(1, tpNormal, "Term", false);
  CountingWorker worker(&scheduler), probe(&scheduler);
  {
    HeldRun blocker(&scheduler);
    worker.Work(0);
    worker.Terminate();
    EXPECT_TRUE(worker.Terminated());
    worker.Work(0);
  }
  RunProbe(probe);
  EXPECT_EQ(worker.Runs(), 0);
}

TEST(SchedulerTest, TerminateOnARunningWorkerReturnsAfterTheRun) {
  TWorkerThreadsScheduler scheduler(2, tpNormal, "Term", false);
  HeldRun held(&scheduler);
  auto terminated = std::async(std::launch::async, [&] {
    held.Worker().Terminate();
    return held.RunEnded();
  });
  while (!held.Worker().Terminated()) std::this_thread::yield();
  held.Release();
  EXPECT_TRUE(terminated.get());
  held.Worker().Terminate();  // a second call only waits, and nothing runs
  EXPECT_FALSE(held.Worker().Running());
}

TEST(SchedulerTest, AnExceptionInExecuteLeavesTheThreadAndTheWorkerUsable) {
  TWorkerThreadsScheduler scheduler(1, tpNormal, "Throw", false);
  CountingWorker thrower(&scheduler, [] { throw std::runtime_error("turn failed"); });
  CountingWorker other(&scheduler);
  thrower.Work(0);
  ASSERT_TRUE(thrower.WaitForRuns(1));
  thrower.Work(0);
  other.Work(0);
  EXPECT_TRUE(thrower.WaitForRuns(2));
  EXPECT_TRUE(other.WaitForRuns(1));
}

TEST(SchedulerTest, AWorkerThatOutlivesItsSchedulerIsSafe) {
  auto scheduler = std::make_unique<TWorkerThreadsScheduler>(0, tpNormal, "None", false);
  EXPECT_EQ(scheduler->ThreadCount(), 0);
  CountingWorker worker(scheduler.get());
  worker.Work(0);  // no thread: it waits for ever
  scheduler.reset();
  worker.Work(0);
  worker.Terminate();
  EXPECT_EQ(worker.Runs(), 0);
}

TEST(SchedulerTest, DestroyingTheSchedulerWaitsForTheRunInProgress) {
  auto scheduler = std::make_unique<TWorkerThreadsScheduler>(1, tpNormal, "Stop", false);
  HeldRun held(scheduler.get());
  auto destroyed = std::async(std::launch::async, [&] {
    scheduler.reset();
    return held.RunEnded();
  });
  held.Release();
  EXPECT_TRUE(destroyed.get());
}

TEST(SchedulerTest, ThreadsCarryTheNumberedName) {
  TWorkerThreadsScheduler scheduler(2, tpNormal, "Analytics Session Scheduler", false);
  ASSERT_EQ(scheduler.ThreadCount(), 2);
  EXPECT_EQ(scheduler.Thread(0).DebugName(), "Analytics Session Scheduler #1");
  EXPECT_EQ(scheduler.Thread(1).DebugName(), "Analytics Session Scheduler #2");
  std::string seen;
  CountingWorker worker(&scheduler, [&] { seen = GetCurrentThreadName(); });
  worker.Work(0);
  ASSERT_TRUE(worker.WaitForRuns(1));
  worker.Terminate();
  EXPECT_TRUE(seen == "Analytics Se #1" || seen == "Analytics Se #2") << seen;
}

TEST(WorkerExecuteThreadTest, RunsOneCallPerTurnInOrderWithOtherWorkersBetween) {
  TWorkerThreadsScheduler scheduler(1, tpNormal, "Exec", false);
  std::vector<std::string> order;  // only the one scheduler thread writes it
  TWorkerExecuteThread exec(&scheduler);
  CountingWorker other(&scheduler, [&] { order.push_back("other"); });
  {
    HeldRun blocker(&scheduler);
    exec.ThreadExecute([&] { order.push_back("a"); });
    exec.ThreadExecute([&] { throw std::runtime_error("call failed"); });
    exec.ThreadExecute([&] { order.push_back("c"); });
    other.Work(0);
  }
  Signal done;
  exec.ThreadExecute([&] { done.Set(); });
  ASSERT_TRUE(done.Wait());
  EXPECT_EQ(order, (std::vector<std::string>{"a", "other", "c"}));
}

TEST(WorkerExecuteThreadTest, QueuedCallsAreDroppedUnrunOnDestroyAndCancel) {
  TWorkerThreadsScheduler scheduler(1, tpNormal, "Exec", false);
  CountingWorker probe(&scheduler);
  auto token = std::make_shared<int>(0);
  std::atomic<int> ran{0};
  {
    HeldRun blocker(&scheduler);
    auto kept = std::make_unique<TWorkerExecuteThread>(&scheduler);
    auto dropped = std::make_unique<TWorkerExecuteThread>(&scheduler);
    for (int i = 0; i < 3; ++i) {
      kept->ThreadExecute([&ran, token] { ++ran; });
      dropped->ThreadExecute([&ran, token] { ++ran; });
    }
    kept->CancelPending();
    dropped.reset();
    EXPECT_EQ(token.use_count(), 1);  // the captures were released too
  }
  RunProbe(probe);
  EXPECT_EQ(ran.load(), 0);
}

}  // namespace
