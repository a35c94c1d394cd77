#include "core/serialization/param_budget.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/serialization/comm_params.h"
#include "core/tests/numbered_name.h"

namespace ostravix {
namespace {

// The bytes of a block of Count Integer parameters.
TBytes BlockOf(int Count) {
  TCommParams params;
  for (int i = 0; i < Count; ++i) params.CreateIntegerParam(NumberedName("P", i), i);
  return params.ToBytes();
}

bool Reads(int Count) {
  TCommParams params;
  const bool read = params.Deserialize(BlockOf(Count));
  EXPECT_EQ(params.GetCount(), read ? Count : 0);
  return read;
}

TEST(ParamBudget, BlocksDrawTheirCountAndOneOverWhatIsLeftDoesNotRead) {
  TParamBudget budget(5, 5);
  EXPECT_TRUE(Reads(3));
  EXPECT_EQ(budget.Used(), 3);
  EXPECT_FALSE(budget.Exceeded());
  EXPECT_FALSE(Reads(3));
  EXPECT_EQ(budget.Used(), 3);
  EXPECT_TRUE(budget.Exceeded());
  // What is left still reads, and the budget stays exceeded.
  EXPECT_TRUE(Reads(2));
  EXPECT_TRUE(Reads(0));
  EXPECT_EQ(budget.Used(), 5);
  EXPECT_TRUE(budget.Exceeded());
}

TEST(ParamBudget, ABlockOverTheBlockLimitDoesNotReadWhateverIsLeft) {
  TParamBudget budget(100, 4);
  EXPECT_TRUE(Reads(4));
  EXPECT_FALSE(Reads(5));
  EXPECT_TRUE(budget.Exceeded());
  EXPECT_TRUE(Reads(4));
  EXPECT_EQ(budget.Used(), 8);
  EXPECT_EQ(budget.LargestBlock(), 4);
}

// A budget opened while another is open (a loader bounding a part of the frame on its own)
// bounds that part more tightly, never more loosely: what it draws is drawn from the outer
// too, and a block over either does not read.
TEST(ParamBudget, AnInnerBudgetCannotLiftTheOuterBounds) {
  {
    TParamBudget outer(6, 4);
    TParamBudget inner(100, 100);
    EXPECT_FALSE(Reads(5)) << "over the outer's bound on one block";
    EXPECT_TRUE(Reads(4));
    EXPECT_FALSE(Reads(3)) << "over what the outer has left";
    EXPECT_EQ(outer.Used(), 4);
    EXPECT_EQ(inner.Used(), 4);
    EXPECT_TRUE(outer.Exceeded());
    EXPECT_TRUE(inner.Exceeded()) << "what it bounds did not read whole";
  }
  TParamBudget outer(100, 100);
  {
    TParamBudget inner(3, 3);
    EXPECT_FALSE(Reads(4));
    EXPECT_TRUE(inner.Exceeded());
    EXPECT_FALSE(outer.Exceeded()) << "the outer's bounds hold";
    EXPECT_TRUE(Reads(3));
  }
  EXPECT_EQ(outer.Used(), 3);
  EXPECT_TRUE(Reads(50));
  EXPECT_EQ(outer.Used(), 53);
  {
    // One opened once the outer is exceeded is exceeded from the start.
    TParamBudget small(1, 1);
    EXPECT_FALSE(Reads(2));
    TParamBudget inner(100, 100);
    EXPECT_TRUE(inner.Exceeded());
  }
}

TEST(ParamBudget, BlocksReadWithoutABudgetOrOnAnotherThreadAreNotBounded) {
  EXPECT_TRUE(Reads(1000));
  TParamBudget none(0, 0);
  bool otherThread = false;
  std::thread([&] { otherThread = Reads(1000); }).join();
  EXPECT_TRUE(otherThread);
  EXPECT_FALSE(Reads(1));
}

}  // namespace
}  // namespace ostravix
