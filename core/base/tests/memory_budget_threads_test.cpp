#include "core/base/memory_budget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <thread>
#include <vector>

using namespace ostravix;

namespace {

// Sessions are claimed on the service thread and settled on the analysis threads while
// the sampler reads: what is open adds up whatever the threads' order.
TEST(MemoryBudgetThreadsTest, ClaimsOpenedAndSettledOnManyThreadsAddUp) {
  constexpr int kThreads = 4, kClaims = 2000;
  constexpr int64_t kMiB = int64_t(1) << 20;
  TMemoryBudget budget(int64_t(1) << 50);
  budget.Sample(100 * kMiB);
  std::atomic<bool> go{false};
  std::vector<std::vector<TMemoryClaim>> kept(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      std::vector<TMemoryClaim>& open = kept[size_t(t)];
      for (int i = 0; i < kClaims; ++i) {
        open.emplace_back(&budget, kMiB);
        if (i % 2 == 1) open[size_t(i - 1)].End();
      }
      for (size_t i = 1; i < open.size(); i += 2) {
        if (i % 4 == 1) open[i].End();
      }
    });
  }
  threads.emplace_back([&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < 1000; ++i) (void)budget.Held();
  });
  go = true;
  for (std::thread& t : threads) t.join();
  budget.Sample(100 * kMiB);
  // Each thread keeps the odd claims it did not end: every other one of them.
  EXPECT_EQ(budget.Held(), 100 * kMiB + kThreads * (kClaims / 4) * kMiB);
  kept.clear();
  budget.Sample(100 * kMiB);
  EXPECT_EQ(budget.Held(), 100 * kMiB);
}

// Claims racing at the bound: however many threads claim at once, the memory passes the
// budget by one claim's worth at most, so just below it exactly one of them is admitted.
TEST(MemoryBudgetThreadsTest, OfClaimsRacingJustBelowTheBudgetOneIsAdmitted) {
  constexpr int kThreads = 8, kRounds = 500;
  constexpr int64_t kMiB = int64_t(1) << 20;
  TMemoryBudget budget(100 * kMiB);
  std::vector<TMemoryClaim> claims(kThreads);
  std::barrier start(kThreads + 1), done(kThreads + 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        start.arrive_and_wait();
        claims[size_t(t)] = TMemoryClaim(&budget, kMiB);
        done.arrive_and_wait();
      }
    });
  }
  int64_t mostHeld = 0;
  for (int r = 0; r < kRounds; ++r) {
    budget.Sample(100 * kMiB - 1);
    start.arrive_and_wait();
    done.arrive_and_wait();
    mostHeld = std::max(mostHeld, budget.Held());
    for (TMemoryClaim& c : claims) c.End();
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mostHeld, 101 * kMiB - 1);  // one claim admitted in every round, never two
}

}  // namespace
