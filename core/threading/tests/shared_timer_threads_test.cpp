#include "core/threading/shared_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/base/library_init.h"
#include "core/threading/system_thread_scheduler.h"
#include "platform/os_thread.h"
#include "platform/tests/loop_thread.h"
#include "platform/tests/temp_registry.h"
#include "platform/tick_clock.h"

using namespace ostravix;
using namespace ostravix::testing_support;

namespace {

TEST(SharedTimerEngine, TheDeferredInitializationCreatesItFirstAndFreesItLast) {
  TempRegistry registry;  // the initialization reads settings
  EXPECT_EQ(SharedTimerEngine(), nullptr);
  EXPECT_FALSE(SystemThreadSchedulerExists());
  InitializeLibraries();
  EXPECT_NE(SharedTimerEngine(), nullptr);
  EXPECT_TRUE(SystemThreadSchedulerExists());
  FinalizeLibraries(true);
  EXPECT_EQ(SharedTimerEngine(), nullptr);
  EXPECT_FALSE(SystemThreadSchedulerExists());
}

TEST(SharedTimerEngine, ItsThreadDrivesTimersOnTheirOwnersLoops) {
  CreateSharedTimerEngine();
  LoopThread other;
  std::atomic<int> mine{0}, theirs{0};
  std::atomic<bool> wrongThread{false};
  const auto testThread = std::this_thread::get_id();

  TSharedTimer* local = CreateSharedTimer();
  local->SetInterval(10);
  local->SetOnTimer([&](TSharedTimer*) {
    if (std::this_thread::get_id() != testThread) wrongThread = true;
    ++mine;
  });
  local->SetEnabled(true);

  TSharedTimer* remote = other.OnOwner([&] {
    TSharedTimer* t = CreateSharedTimer();
    t->SetInterval(0);
    t->SetOnTimer([&](TSharedTimer*) {
      if (std::this_thread::get_id() != other.id()) wrongThread = true;
      ++theirs;
    });
    t->SetEnabled(true);
    return t;
  });

  EXPECT_TRUE(PumpUntil([&] { return mine.load() >= 3 && theirs.load() >= 3; }));
  EXPECT_FALSE(wrongThread.load());

  // Freed off its owner thread: refused, and the timer runs on.
  EXPECT_THROW(FreeSharedTimer(remote), EHandleWrongThread);
  ASSERT_NE(remote, nullptr);
  const int before = theirs.load();
  EXPECT_TRUE(PumpUntil([&] { return theirs.load() > before; }));

  FreeSharedTimer(local);
  const int settled = other.OnOwner([&] {
    FreeSharedTimer(remote);
    return theirs.load();
  });
  FreeSharedTimerEngine();
  other.OnOwner([] { return 0; });  // whatever was still queued for it has been dropped
  EXPECT_EQ(theirs.load(), settled);
  EXPECT_EQ(remote, nullptr);
}

// The voluntary context switches of the process's thread named `name` so far, or -1.
long WakeUpsOfThread(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string threadName;
    if (!std::getline(comm, threadName) || threadName != name) continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
    }
  }
  return -1;
}

// The engine sleeps by the clock it reads, here a fake one that the test moves: a wake-up
// it misses leaves it asleep for the hour of the first timer, and the wait runs out.
TEST(SharedTimerEngine, ItSleepsUntilTheEarliestTimerAndIsWokenByAnEarlierOne) {
  FakeTickClock clock(1000);
  ScopedTickClock scoped(clock);
  CreateSharedTimerEngine();
  int late = 0, soon = 0;
  TSharedTimer* lateTimer = CreateSharedTimer();
  lateTimer->SetInterval(3'600'000);
  lateTimer->SetOnTimer([&](TSharedTimer*) { ++late; });
  lateTimer->SetEnabled(true);

  TSharedTimer* soonTimer = CreateSharedTimer();  // added later, due first
  soonTimer->SetInterval(50);
  soonTimer->SetOnTimer([&](TSharedTimer*) { ++soon; });
  soonTimer->SetEnabled(true);
  clock.Advance(50);
  EXPECT_TRUE(PumpUntil([&] { return soon == 1; }));
  FreeSharedTimer(soonTimer);

  lateTimer->SetInterval(60);  // measured from its enabling at 1000
  clock.Advance(10);
  EXPECT_TRUE(PumpUntil([&] { return late == 1; }));
  EXPECT_EQ(soon, 1);
  FreeSharedTimer(lateTimer);
  FreeSharedTimerEngine();
}

// Posted the moment it is due, so always handled past its interval: each next message
// waits for the owner's wake-up of the engine.
TEST(SharedTimerEngine, ATimerHandledPastItsIntervalWakesTheEngine) {
  CreateSharedTimerEngine();
  int fired = 0;
  TSharedTimer* timer = CreateSharedTimer();
  timer->SetInterval(0);
  timer->SetOnTimer([&](TSharedTimer*) { ++fired; });
  timer->SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return fired >= 5; }));
  FreeSharedTimer(timer);
  FreeSharedTimerEngine();
}

TEST(SharedTimerEngine, IdleItDoesNotWake) {
  CreateSharedTimerEngine();
  TSharedTimer* disabled = CreateSharedTimer();
  disabled->SetOnTimer([](TSharedTimer*) {});
  TSharedTimer* hourly = CreateSharedTimer();
  hourly->SetInterval(3'600'000);
  hourly->SetOnTimer([](TSharedTimer*) {});
  hourly->SetEnabled(true);
  // Once it has taken the timer in, it sleeps at most once more before the hour is up.
  ASSERT_TRUE(PumpUntil([] { return !SharedTimerEngine()->Queued(); }));
  const std::string name = ShortenThreadName("Shared Timer Engine");
  const long before = WakeUpsOfThread(name);
  ASSERT_GE(before, 0);
  // 30 ticks of 10 ms were it to poll; a busy machine only ever makes fewer wake-ups.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LE(WakeUpsOfThread(name) - before, 1);
  FreeSharedTimer(hourly);
  FreeSharedTimer(disabled);
  FreeSharedTimerEngine();
}

TEST(SharedTimerEngine, OwnersTogglingAndFreeingTimersWhileItRuns) {
  CreateSharedTimerEngine();
  constexpr int kOwners = 3, kRounds = 200;
  std::atomic<int> fired{0};
  std::vector<std::thread> owners;
  for (int o = 0; o < kOwners; ++o) {
    owners.emplace_back([&] {
      std::vector<TSharedTimer*> timers;
      for (int i = 0; i < 4; ++i) {
        timers.push_back(CreateSharedTimer());
        timers.back()->SetInterval(i);
        timers.back()->SetOnTimer([&](TSharedTimer*) { ++fired; });
      }
      for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < timers.size(); ++i) {
          timers[i]->SetEnabled((round + i) % 3 != 0);
          timers[i]->SetInterval(int(round % 7));
        }
        if (round % 50 == 49) {  // replace one timer now and then
          FreeSharedTimer(timers[0]);
          timers[0] = CreateSharedTimer();
          timers[0]->SetOnTimer([&](TSharedTimer*) { ++fired; });
        }
        MessageLoop::Current().RunOnce(1);
      }
      for (TSharedTimer*& t : timers) FreeSharedTimer(t);
      ProcessThreadMessages();
    });
  }
  for (auto& t : owners) t.join();
  FreeSharedTimerEngine();
  EXPECT_GT(fired.load(), 0);
}

TEST(SharedTimerEngine, TimersFreedOnOtherThreadsWhileTheEngineIsFreed) {
  // Each owner frees its timers while the engine goes away. A timer freed after the engine
  // was taken out of reach is deleted by its owner at once, so by then the engine thread
  // must have stopped checking it. Many enabled, always due timers keep the engine thread
  // busy inside its tick for a good part of each round.
  constexpr int kRounds = 20, kOwners = 4, kTimersPerOwner = 500;
  for (int round = 0; round < kRounds; ++round) {
    CreateSharedTimerEngine();
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> owners;
    for (int o = 0; o < kOwners; ++o) {
      owners.emplace_back([&] {
        std::vector<TSharedTimer*> timers;
        std::vector<bool> fired(kTimersPerOwner, false);
        int firedCount = 0;
        for (int i = 0; i < kTimersPerOwner; ++i) {
          timers.push_back(CreateSharedTimer());
          timers.back()->SetInterval(-1);
          timers.back()->SetOnTimer([&fired, &firedCount, i](TSharedTimer*) {
            if (!fired[i]) ++firedCount;
            fired[i] = true;
          });
          timers.back()->SetEnabled(true);
        }
        // Every timer has fired once: the engine thread checks them all at each tick.
        EXPECT_TRUE(PumpUntil([&] { return firedCount == kTimersPerOwner; }));
        ++ready;
        while (!go.load()) std::this_thread::yield();
        for (TSharedTimer*& t : timers) FreeSharedTimer(t);
        ProcessThreadMessages();
      });
    }
    while (ready.load() < kOwners) std::this_thread::yield();
    go = true;
    FreeSharedTimerEngine();
    for (auto& t : owners) t.join();
    EXPECT_EQ(SharedTimerEngine(), nullptr);
  }
}

}  // namespace
