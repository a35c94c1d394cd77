/*
 * Tests for TSimpleThread, mostly through FunctionThread, which runs a given lambda as its
 * Execute. The tests cover starting once under a shortened thread name, a throwing body, alertable
 * sleep ended by WakeUp and by termination, how priorities map to nice values, and a thread that
 * deletes itself. The test thread waits on futures or condition variables bounded by kPatience, so
 * a hung thread fails its test instead of blocking the run.
 */
#include "core/threading/simple_thread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>

using namespace ostravix;
using namespace std::chrono_literals;

namespace {

// Only a broken thread makes a test wait this long.
constexpr auto kPatience = 20s;

// Runs a function as its Execute.
class FunctionThread final : public TSimpleThread {
public:
  FunctionThread(const String& name, std::function<void(FunctionThread&)> body)
      : TSimpleThread(name), body_(std::move(body)) {}
  // Joins before body_ and the test's locals go, since the lambda captures those locals by
  // reference and may still be running.
  ~FunctionThread() override { TerminateAndWait(); }

  using TSimpleThread::SleepAlertable;

protected:
  void Execute() override { body_(*this); }

private:
  std::function<void(FunctionThread&)> body_;
};

TEST(SimpleThreadTest, RunsOnlyOnceStartedUnderItsShortenedName) {
  std::promise<std::string> name;
  FunctionThread thread("Socket Pool TCP #3", [&](FunctionThread&) { name.set_value(GetCurrentThreadName()); });
  EXPECT_EQ(thread.DebugName(), "Socket Pool TCP #3");
  thread.WaitFor();  // not started: returns at once
  EXPECT_FALSE(thread.Finished());
  thread.Start();
  thread.Start();
  auto seen = name.get_future();
  ASSERT_EQ(seen.wait_for(kPatience), std::future_status::ready);
  // The name seen inside the thread is the shortened form, while DebugName keeps the full one.
  EXPECT_EQ(seen.get(), "Socket Pool #3");
  thread.WaitFor();
  EXPECT_TRUE(thread.Finished());
}

TEST(SimpleThreadTest, AnExceptionEndsOnlyExecute) {
  FunctionThread thread("Thrower", [](FunctionThread&) { throw std::runtime_error("boom"); });
  thread.Start();
  thread.WaitFor();
  // The runtime_error escapes the body, yet the thread still reaches Finished.
  EXPECT_TRUE(thread.Finished());
}

TEST(SimpleThreadTest, WakeUpEndsTheAlertableSleepAndTerminateEndsTheLoop) {
  std::mutex m;
  std::condition_variable cv;
  int wakes = 0;
  FunctionThread thread("Sleeper", [&](FunctionThread& self) {
    while (!self.Terminated()) {
      // Ten minutes, so within kPatience only a WakeUp can end the sleep; a true result counts as
      // a wake.
      if (self.SleepAlertable(600000)) {
        std::lock_guard lock(m);
        ++wakes;
        cv.notify_all();
      }
    }
  });
  thread.WakeUp();  // before it sleeps: the first sleep ends at once
  thread.Start();
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, kPatience, [&] { return wakes == 1; }));
  }
  thread.WakeUp();
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, kPatience, [&] { return wakes == 2; }));
  }
  // Run off the test thread so a hang shows as a timeout; no WakeUp is sent, so termination itself
  // must end the sleep.
  auto stopped = std::async(std::launch::async, [&] { thread.TerminateAndWait(); });
  EXPECT_EQ(stopped.wait_for(kPatience), std::future_status::ready);
}

// On Linux, PRIO_PROCESS with a kernel thread id reads that one thread's nice value.
int NiceOf(int tid) { return getpriority(PRIO_PROCESS, static_cast<id_t>(tid)); }

TEST(SimpleThreadTest, LowerPrioritiesRaiseTheNiceValue) {
  const int base = CurrentThreadNice();
  // tpLowest adds 10 and nice stops at 19, so the base must be at most 9.
  if (base > 9) GTEST_SKIP() << "already running at nice " << base;
  std::promise<int> tid;
  std::promise<void> release;
  auto released = release.get_future().share();
  FunctionThread thread("Low", [&](FunctionThread&) {
    tid.set_value(CurrentThreadKernelId());
    released.wait();
  });
  thread.SetPriority(tpLower);
  thread.Start();
  // The body then waits on released, keeping the thread alive while its nice is read.
  const int id = tid.get_future().get();
  EXPECT_EQ(NiceOf(id), base + 5);
  thread.SetPriority(tpLowest);  // applied to the running thread
  EXPECT_EQ(NiceOf(id), base + 10);
  EXPECT_EQ(thread.Priority(), tpLowest);
  release.set_value();
}

TEST(SimpleThreadTest, HigherPrioritiesWithoutPrivilegeStillRun) {
  std::promise<void> ran;
  FunctionThread thread("High", [&](FunctionThread&) { ran.set_value(); });
  // An unprivileged process may be refused a higher priority; the thread must start anyway.
  thread.SetPriority(tpTimeCritical);
  thread.Start();
  EXPECT_EQ(ran.get_future().wait_for(kPatience), std::future_status::ready);
}

// Reports its own destruction.
class SelfFreeingThread final : public TSimpleThread {
public:
  explicit SelfFreeingThread(std::promise<void>& freed) : TSimpleThread("Self"), freed_(freed) {
    SetFreeOnTerminate(true);
  }
  ~SelfFreeingThread() override { freed_.set_value(); }

protected:
  void Execute() override {}

private:
  std::promise<void>& freed_;
};

TEST(SimpleThreadTest, AFreeOnTerminateThreadDeletesItself) {
  std::promise<void> freed;
  (new SelfFreeingThread(freed))->Start();
  EXPECT_EQ(freed.get_future().wait_for(kPatience), std::future_status::ready);
}

}  // namespace
