// The worker scheduler's own costs, on the road of every analysed frame.
//
// Hand-off: the benchmark's thread asks a one-thread scheduler for a turn of a worker whose
// Execute wakes the benchmark's thread again; between turns the scheduler's thread sleeps,
// so each turn costs one wake each way. Reference: the same round trip with a plain thread
// that sleeps on a ThreadParker and runs the same call when woken. Goal: at most 1.25x,
// in real time (the two threads wait on each other).
//
// Turns: a one-thread scheduler runs W workers that each ask for their next turn from
// inside their Execute, about 4096 turns in all; the scheduler's thread never sleeps and no
// Work wakes anyone (the worker is running), so what is measured is the scheduler's
// bookkeeping of a turn: a Work on a running worker and the take of the next one. The
// workers have no group (G 0), or share G groups evenly (a connection's sessions share
// one: 400 sessions on one connection, 2000 on five). Reference: one thread that takes
// the next of W entries from a locked FIFO, runs the same call and puts the entry back
// under the lock. Goal: at most 1.5x, in CPU time (the whole process's).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/bench_compare.h"
#include "core/threading/worker_threads.h"
#include "platform/thread_parker.h"

using namespace ostravix;

namespace {

constexpr int kTurnsPerIteration = 4096;

// Runs Turn on each of its turns; asks for the next one itself while Turn says so.
class BenchWorker : public TWorkerThread {
public:
  BenchWorker(TWorkerThreadsScheduler* Scheduler, const void* Group, std::function<bool()> Turn)
      : TWorkerThread(Scheduler, Group), turn_(std::move(Turn)) {}
  ~BenchWorker() override { Terminate(); }

protected:
  void Execute() override {
    if (turn_()) Work(0);
  }

private:
  std::function<bool()> turn_;
};

void BM_SchedulerHandOff(benchmark::State& state) {
  TWorkerThreadsScheduler scheduler(1, tpNormal, "Bench Hand-off", false);
  ThreadParker caller;
  BenchWorker worker(&scheduler, nullptr, [&] {
    caller.Unpark();
    return false;
  });
  for (auto _ : state) {
    worker.Work(0);
    caller.Park(-1);
  }
}
BENCHMARK(BM_SchedulerHandOff)->UseRealTime()->MeasureProcessCPUTime();

void BM_ParkerHandOff(benchmark::State& state) {
  ThreadParker caller, callee;
  std::atomic<bool> stop{false};
  std::thread thread([&] {
    while (true) {
      callee.Park(-1);
      if (stop.load(std::memory_order_acquire)) return;
      caller.Unpark();
    }
  });
  for (auto _ : state) {
    callee.Unpark();
    caller.Park(-1);
  }
  stop.store(true, std::memory_order_release);
  callee.Unpark();
  thread.join();
}
BENCHMARK(BM_ParkerHandOff)->UseRealTime()->MeasureProcessCPUTime();

// W workers, each of kTurnsPerIteration / W turns per iteration; the last turn of the
// iteration wakes the benchmark's thread.
void BM_SchedulerTurns(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  const int groups = static_cast<int>(state.range(1));
  const int turnsEach = kTurnsPerIteration / workers;
  const std::vector<char> keys(std::max(groups, 1));
  TWorkerThreadsScheduler scheduler(1, tpNormal, "Bench Turns", false);
  ThreadParker caller;
  std::atomic<int> left{0};
  std::vector<int> turns(workers);  // the scheduler thread's alone during an iteration
  std::vector<std::unique_ptr<BenchWorker>> pool;
  for (int i = 0; i < workers; ++i) {
    const void* group = groups > 0 ? &keys[i % groups] : nullptr;
    pool.push_back(std::make_unique<BenchWorker>(&scheduler, group, [&, i] {
      if (++turns[i] < turnsEach) return true;
      if (left.fetch_sub(1, std::memory_order_acq_rel) == 1) caller.Unpark();
      return false;
    }));
  }
  for (auto _ : state) {
    std::fill(turns.begin(), turns.end(), 0);
    left.store(workers, std::memory_order_release);
    for (auto& worker : pool) worker->Work(0);
    caller.Park(-1);
  }
  for (auto& worker : pool) worker->Terminate();
  state.SetItemsProcessed(state.iterations() * workers * turnsEach);
}
BENCHMARK(BM_SchedulerTurns)
    ->Args({1, 0})
    ->Args({16, 0})
    ->Args({400, 0})
    ->Args({400, 1})
    ->Args({2000, 5})
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// The same turns from a locked FIFO of W entries on a thread of its own.
void BM_LockedQueueTurns(benchmark::State& state) {
  const int workers = static_cast<int>(state.range(0));
  const int turnsEach = kTurnsPerIteration / workers;
  ThreadParker caller, callee;
  std::mutex lock;
  std::deque<int> queue;
  std::atomic<int> left{0};
  std::atomic<bool> stop{false};
  std::vector<int> turns(workers);
  const std::function<bool(int)> turn = [&](int i) {
    if (++turns[i] < turnsEach) return true;
    if (left.fetch_sub(1, std::memory_order_acq_rel) == 1) caller.Unpark();
    return false;
  };
  std::thread thread([&] {
    while (!stop.load(std::memory_order_acquire)) {
      int next = -1;
      {
        std::lock_guard guard(lock);
        if (!queue.empty()) {
          next = queue.front();
          queue.pop_front();
        }
      }
      if (next < 0) {
        callee.Park(-1);
        continue;
      }
      if (turn(next)) {
        std::lock_guard guard(lock);
        queue.push_back(next);
      }
    }
  });
  for (auto _ : state) {
    std::fill(turns.begin(), turns.end(), 0);
    left.store(workers, std::memory_order_release);
    for (int i = 0; i < workers; ++i) {  // one at a time, as the scheduler is asked
      {
        std::lock_guard guard(lock);
        queue.push_back(i);
      }
      callee.Unpark();
    }
    caller.Park(-1);
  }
  stop.store(true, std::memory_order_release);
  callee.Unpark();
  thread.join();
  state.SetItemsProcessed(state.iterations() * workers * turnsEach);
}
BENCHMARK(BM_LockedQueueTurns)->Arg(1)->Arg(16)->Arg(400)->Arg(2000)->UseRealTime()->MeasureProcessCPUTime();

bench::CompareAtStart c1("BM_SchedulerHandOff", "BM_ParkerHandOff", 1.25, bench::TFigure::Real());
bench::CompareAtStart c2("BM_SchedulerTurns/1/0", "BM_LockedQueueTurns/1", 1.5);
bench::CompareAtStart c3("BM_SchedulerTurns/16/0", "BM_LockedQueueTurns/16", 1.5);
bench::CompareAtStart c4("BM_SchedulerTurns/400/0", "BM_LockedQueueTurns/400", 1.5);
bench::CompareAtStart c5("BM_SchedulerTurns/400/1", "BM_LockedQueueTurns/400", 1.5);
bench::CompareAtStart c6("BM_SchedulerTurns/2000/5", "BM_LockedQueueTurns/2000", 1.5);

}  // namespace
