#include "core/base/memory_budget.h"

#include <gtest/gtest.h>

using namespace ostravix;

namespace {

constexpr int64_t kMiB = int64_t(1) << 20;

// Claims are admitted while the memory held is below the budget, whatever their size, so
// the memory passes the budget by one claim's worth at most.
TEST(MemoryBudgetTest, ClaimsAreAdmittedWhileTheMemoryHeldIsBelowTheBudget) {
  TMemoryBudget budget(1000 * kMiB);
  budget.Sample(900 * kMiB);
  TMemoryClaim first(&budget, 60 * kMiB);
  TMemoryClaim second(&budget, 60 * kMiB);
  EXPECT_TRUE(first.Admitted());
  EXPECT_TRUE(second.Admitted());  // 960 MiB held: below
  EXPECT_EQ(budget.Held(), 1020 * kMiB);
  EXPECT_TRUE(budget.Exceeded());
  EXPECT_FALSE(TMemoryClaim(&budget, 1).Admitted());
  EXPECT_EQ(budget.Held(), 1020 * kMiB);  // a refused claim holds nothing
}

// The resident memory is read at one moment and handed to the budget at the next: a claim
// settled in between is not in the reading, and counts on until the sample after.
TEST(MemoryBudgetTest, AClaimSettledWhileTheResidentMemoryIsReadCountsOnUntilTheNextSample) {
  TMemoryBudget budget(1000 * kMiB);
  budget.Sample(100 * kMiB);
  TMemoryClaim before(&budget, 10 * kMiB);
  TMemoryClaim during(&budget, 40 * kMiB);
  before.End();
  const int64_t mark = budget.SettledMark();
  during.End();  // on another thread, while the reading is taken
  budget.Sample(110 * kMiB, mark);  // holds the first claim's memory, not the second's
  EXPECT_EQ(budget.Held(), 150 * kMiB);
  budget.Sample(150 * kMiB);
  EXPECT_EQ(budget.Held(), 150 * kMiB);
}

// A settled claim counts until the next sample, which holds its memory; an open one (a
// frame still arriving) counts across samples until it is settled.
TEST(MemoryBudgetTest, SettledClaimsCountUntilTheNextSampleAndOpenOnesUntilSettled) {
  TMemoryBudget budget(1000 * kMiB);
  budget.Sample(100 * kMiB);
  TMemoryClaim open(&budget, 60 * kMiB);
  {
    TMemoryClaim done(&budget, 40 * kMiB);
  }
  EXPECT_EQ(budget.Held(), 200 * kMiB);
  budget.Sample(150 * kMiB);
  EXPECT_EQ(budget.Held(), 210 * kMiB);
  open.End();
  EXPECT_EQ(budget.Held(), 210 * kMiB);
  budget.Sample(160 * kMiB);
  EXPECT_EQ(budget.Held(), 160 * kMiB);
}

// A cancelled claim took no memory: it is given back whole, not counted until the next
// sample as a settled one is, and it is not settled again when it goes.
TEST(MemoryBudgetTest, ACancelledClaimIsGivenBackWhole) {
  TMemoryBudget budget(1000 * kMiB);
  budget.Sample(100 * kMiB);
  {
    TMemoryClaim refused(&budget, 40 * kMiB);
    EXPECT_EQ(budget.Held(), 140 * kMiB);
    refused.Cancel();
    EXPECT_FALSE(refused.Admitted());
  }
  EXPECT_EQ(budget.Held(), 100 * kMiB);
}

TEST(MemoryBudgetTest, WithoutABudgetEverythingIsAdmitted) {
  TMemoryBudget none;
  none.Sample(int64_t(1) << 50);
  EXPECT_FALSE(none.Exceeded());
  EXPECT_TRUE(TMemoryClaim(&none, int64_t(1) << 40).Admitted());
  EXPECT_TRUE(TMemoryClaim(nullptr, 1).Admitted());
}

TEST(MemoryBudgetTest, AMovedClaimEndsOnce) {
  TMemoryBudget budget(1000 * kMiB);
  TMemoryClaim claim(&budget, 10 * kMiB);
  TMemoryClaim moved = std::move(claim);
  claim.End();
  EXPECT_EQ(budget.Held(), 10 * kMiB);
  moved = TMemoryClaim();
  budget.Sample(0);
  EXPECT_EQ(budget.Held(), 0);
  TMemoryClaim again(&budget, 10 * kMiB);
  again.End();
  again.End();
  budget.Sample(0);
  EXPECT_EQ(budget.Held(), 0);
}

}  // namespace
