// Turns by group: the order in which a scheduler takes waiting workers of several groups,
// and the scheduler's guarantees with groups in play.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/threading/worker_threads.h"
#include "platform/tick_clock.h"

using namespace ostravix;
using namespace std::chrono_literals;

namespace {

// Generous: only a broken scheduler ever waits this long.
constexpr auto kPatience = 20s;

// Group keys are opaque: any distinct non-null addresses do.
const void* Key(char group) {
  static const char keys[26] = {};
  return &keys[group - 'a'];
}

class Worker : public TWorkerThread {
public:
  Worker(TWorkerThreadsScheduler* s, const void* group, std::function<void()> turn)
      : TWorkerThread(s, group), turn_(std::move(turn)) {}
  ~Worker() override { Terminate(); }

protected:
  void Execute() override { turn_(); }

private:
  std::function<void()> turn_;
};

// A one-thread scheduler whose thread is held by a gate while a test queues workers; each
// worker, named by its group's letter ('u': no group) and a number, records its name when
// it runs. The one thread takes workers strictly in the scheduler's order.
class OneThread {
public:
  OneThread() {
    gate_ = std::make_unique<Worker>(&scheduler_, nullptr, [this] {
      started_.set_value();
      opened_.wait();
    });
    gate_->Work(0);
    started_.get_future().wait();
  }
  ~OneThread() { Open(); }

  // The worker of that name, made on first use.
  Worker& W(const std::string& name) {
    auto& worker = workers_[name];
    if (!worker) {
      const void* group = name[0] == 'u' ? nullptr : Key(name[0]);
      worker = std::make_unique<Worker>(&scheduler_, group, [this, name] { Record(name); });
    }
    return *worker;
  }
  void Forget(const std::string& name) { workers_.erase(name); }

  // Lets the thread go.
  void Open() {
    if (!open_.exchange(true)) release_.set_value();
  }

  // Waits for count runs after the gate's, and answers their order.
  std::vector<std::string> Order(size_t count) {
    std::unique_lock lock(m_);
    EXPECT_TRUE(cv_.wait_for(lock, kPatience, [&] { return order_.size() >= count; }));
    return order_;
  }
  // Lets whatever is queued run, then answers whether the count runs were all.
  bool RanNothingMore(size_t count) {
    W("probe").Work(0);
    const std::vector<std::string> order = Order(count + 1);
    return order.size() == count + 1 && order.back() == "probe";
  }

private:
  void Record(const std::string& name) {
    std::lock_guard lock(m_);
    order_.push_back(name);
    cv_.notify_all();
  }

  TWorkerThreadsScheduler scheduler_{1, tpNormal, "Groups", false};
  std::promise<void> started_, release_;
  std::shared_future<void> opened_ = release_.get_future().share();
  std::atomic<bool> open_{false};
  std::unique_ptr<Worker> gate_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::string> order_;
  std::map<std::string, std::unique_ptr<Worker>> workers_;
};

struct OrderCase {
  const char* what;
  std::vector<std::string> works;  // Work(0) calls, in order, while the thread is held
  std::vector<std::string> runs;
};

TEST(WorkerGroupsOrder, TurnsGoRoundTheGroupsAndInOrderWithinEach) {
  const OrderCase cases[] = {
      {"a lone worker runs within one round, not after another group's backlog",
       {"a1", "a2", "a3", "a4", "a5", "a6", "b1"},
       {"a1", "b1", "a2", "a3", "a4", "a5", "a6"}},
      {"three groups take turns until each runs out",
       {"a1", "a2", "a3", "b1", "b2", "c1"},
       {"a1", "b1", "c1", "a2", "b2", "a3"}},
      {"within a group by the first Work since the last run",
       {"a3", "a1", "a2", "a3", "a1"},
       {"a3", "a1", "a2"}},
      {"workers without a group run in the order of their first Work",
       {"u3", "u1", "u2", "u1"},
       {"u3", "u1", "u2"}},
      {"each worker without a group takes a turn as a group would",
       {"a1", "a2", "a3", "u1", "u2"},
       {"a1", "u1", "u2", "a2", "a3"}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    OneThread t;
    for (const std::string& name : c.works) t.W(name).Work(0);
    t.Open();
    EXPECT_EQ(t.Order(c.runs.size()), c.runs);
    EXPECT_TRUE(t.RanNothingMore(c.runs.size()));
  }
}

TEST(WorkerGroupsOrder, ATerminatedOrFreedGroupedWorkerLeavesItsGroupWhole) {
  OneThread t;
  for (const char* name : {"a1", "a2", "a3", "b1", "b2", "c1", "c2"}) t.W(name).Work(0);
  t.W("a2").Terminate();  // withdrawn from the middle of its group
  t.Forget("a3");         // freed while waiting, at its group's end
  t.W("c1").Terminate();  // the whole of group c withdrawn: it leaves the round
  t.W("c2").Terminate();
  t.Forget("b1");         // its group's first
  t.W("a2").Work(0);      // ignored after Terminate
  t.Open();
  EXPECT_EQ(t.Order(2), (std::vector<std::string>{"a1", "b2"}));
  EXPECT_TRUE(t.RanNothingMore(2));

  // With every member of group a gone, its key makes a new group, which runs as before.
  t.Forget("a1");
  t.Forget("a2");
  t.W("a4").Work(0);
  const std::vector<std::string> order = t.Order(4);
  EXPECT_EQ(order.back(), "a4");
}

TEST(WorkerGroupsOrder, AnUndueWorkerHoldsUpNeitherItsGroupNorTheRound) {
  FakeTickClock clock(1000);
  ScopedTickClock installed(clock);
  OneThread t;
  t.W("a1").Work(500);
  t.W("a2").Work(0);
  t.W("b1").Work(0);
  t.Open();
  EXPECT_EQ(t.Order(2), (std::vector<std::string>{"a2", "b1"}));
  EXPECT_TRUE(t.RanNothingMore(2));
  clock.Advance(500);
  t.W("b2").Work(0);  // wakes the thread, which finds a1 due before b2
  EXPECT_EQ(t.Order(5), (std::vector<std::string>{"a2", "b1", "probe", "a1", "b2"}));
}

// A group keeps many workers waiting all the time (each asks for its next turn from inside
// its Execute) while a lone worker of another group is asked for a turn again and again.
// With one scheduler thread, between the ask and the lone worker's turn the thread can
// only finish the flood's turn in progress and take one more.
TEST(WorkerGroupsThreads, ALoneWorkerIsNotStarvedByAFloodingGroup) {
  constexpr int kFlood = 200;
  constexpr int kAsks = 50;
  TWorkerThreadsScheduler scheduler(1, tpNormal, "Flood", false);
  std::atomic<int> floodTurns{0};
  std::atomic<bool> flooding{true};
  std::vector<std::unique_ptr<Worker>> flood;
  for (int i = 0; i < kFlood; ++i) {
    flood.push_back(std::make_unique<Worker>(&scheduler, Key('a'), [&, i] {
      floodTurns.fetch_add(1);
      if (flooding.load()) flood[i]->Work(0);
    }));
  }
  std::mutex m;
  std::condition_variable cv;
  int loneRuns = 0;
  int floodAtLoneRun = 0;
  Worker lone(&scheduler, Key('b'), [&] {
    std::lock_guard lock(m);
    floodAtLoneRun = floodTurns.load();
    ++loneRuns;
    cv.notify_all();
  });
  for (auto& worker : flood) worker->Work(0);
  int worst = 0;
  for (int ask = 1; ask <= kAsks; ++ask) {
    lone.Work(0);
    const int floodAtAsk = floodTurns.load();
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, kPatience, [&] { return loneRuns >= ask; }));
    worst = std::max(worst, floodAtLoneRun - floodAtAsk);
  }
  flooding = false;
  for (auto& worker : flood) worker->Terminate();
  EXPECT_LE(worst, 2) << "flood turns between asking for the lone worker's turn and its run";
}

// Many threads, groups and workers without one; every worker asks for its next turn from
// inside its Execute while other threads ask for more, and grouped workers come and go.
// No worker may ever run on two threads at once, and every asked-for turn comes.
TEST(WorkerGroupsThreads, GroupsKeepEveryWorkerToOneThreadAndEveryTurnComing) {
  constexpr int kGroups = 3;
  constexpr int kPerGroup = 6;
  constexpr int kUngrouped = 4;
  constexpr int kTurns = 200;
  TWorkerThreadsScheduler scheduler(4, tpNormal, "Groups", false);
  struct Slot {
    std::atomic<int> inside{0};
    std::atomic<int> runs{0};
  };
  std::atomic<bool> overlap{false};
  constexpr int kWorkers = kGroups * kPerGroup + kUngrouped;
  std::vector<Slot> slots(kWorkers);
  std::vector<std::unique_ptr<Worker>> workers(kWorkers);
  for (int i = 0; i < kWorkers; ++i) {
    const void* group = i < kGroups * kPerGroup ? Key(static_cast<char>('a' + i / kPerGroup)) : nullptr;
    workers[i] = std::make_unique<Worker>(&scheduler, group, [&, i] {
      if (slots[i].inside.fetch_add(1) != 0) overlap = true;
      std::this_thread::yield();
      if (slots[i].runs.fetch_add(1) + 1 < kTurns) workers[i]->Work(0);
      slots[i].inside.fetch_sub(1);
    });
  }
  std::atomic<bool> stop{false};
  std::vector<std::thread> others;
  others.emplace_back([&] {  // asks for more turns at the same time
    while (!stop) {
      for (auto& w : workers) w->Work(0);
      std::this_thread::yield();
    }
  });
  others.emplace_back([&] {  // grouped workers join, wait, run and go, in every group
    for (int round = 0; !stop; ++round) {
      const char group = static_cast<char>('a' + round % kGroups);
      std::atomic<int> ran{0};
      std::vector<std::unique_ptr<Worker>> passing;
      for (int k = 0; k < 3; ++k) passing.push_back(std::make_unique<Worker>(&scheduler, Key(group), [&] { ++ran; }));
      for (auto& w : passing) w->Work(0);
      if (round % 2 == 0) passing[1]->Terminate();  // sometimes withdrawn while waiting or running
      passing.clear();                                 // freed in any state
    }
  });
  for (auto& w : workers) w->Work(0);
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (Slot& slot : slots) {
    while (slot.runs.load() < kTurns && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    EXPECT_GE(slot.runs.load(), kTurns);
  }
  stop = true;
  for (auto& t : others) t.join();
  for (auto& w : workers) w->Terminate();
  EXPECT_FALSE(overlap);
}

// Two threads, each group held to one of them: while a worker of group a runs, the next of
// a waits and the other thread takes group b's, however many of a wait before it.
TEST(WorkerGroupsThreads, AGroupHeldToOneThreadLeavesTheOtherThreadsToOtherGroups) {
  TWorkerThreadsScheduler scheduler(2, tpNormal, "Held", false, 1);
  std::mutex m;
  std::condition_variable cv;
  bool released = false;
  std::vector<std::string> started;
  const auto record = [&](const std::string& name) {
    std::lock_guard lock(m);
    started.push_back(name);
    cv.notify_all();
  };
  const auto holding = [&](const std::string& name) {
    return [&, name] {
      record(name);
      std::unique_lock lock(m);
      cv.wait(lock, [&] { return released; });
    };
  };
  const auto startedNow = [&](size_t count) {
    std::unique_lock lock(m);
    EXPECT_TRUE(cv.wait_for(lock, kPatience, [&] { return started.size() >= count; }));
    return started;
  };
  Worker a1(&scheduler, Key('a'), holding("a1"));
  Worker a2(&scheduler, Key('a'), holding("a2"));
  Worker a3(&scheduler, Key('a'), holding("a3"));
  Worker b1(&scheduler, Key('b'), [&] { record("b1"); });
  const auto release = [&] {
    std::lock_guard lock(m);
    released = true;
    cv.notify_all();
  };
  // Gone before the workers, whose destructors wait for their runs.
  const std::shared_ptr<void> releaseAtEnd(nullptr, [&](void*) { release(); });
  a1.Work(0);
  ASSERT_EQ(startedNow(1), std::vector<std::string>{"a1"});
  a2.Work(0);
  a3.Work(0);
  b1.Work(0);
  EXPECT_EQ(startedNow(2), (std::vector<std::string>{"a1", "b1"}));
  release();
  EXPECT_EQ(startedNow(4), (std::vector<std::string>{"a1", "b1", "a2", "a3"}));
}

TEST(WorkerGroupsThreads, GroupedWorkersThatOutliveTheirSchedulerAreSafe) {
  auto scheduler = std::make_unique<TWorkerThreadsScheduler>(0, tpNormal, "None", false);
  std::atomic<int> runs{0};
  Worker first(scheduler.get(), Key('a'), [&] { ++runs; });
  Worker second(scheduler.get(), Key('a'), [&] { ++runs; });
  first.Work(0);
  second.Work(0);
  scheduler.reset();  // its round is emptied with the workers still in it
  first.Work(0);
  first.Terminate();
  EXPECT_EQ(runs.load(), 0);
}

}  // namespace
