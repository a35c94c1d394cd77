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

TEST(ParamBudget, AnInnerBudgetStandsInForTheOuterUntilItEnds) {
  TParamBudget outer(2, 2);
  {
    TParamBudget inner(10, 10);
    EXPECT_TRUE(Reads(5));
    EXPECT_EQ(inner.Used(), 5);
  }
  EXPECT_EQ(outer.Used(), 0);
  EXPECT_FALSE(Reads(5));
  EXPECT_TRUE(outer.Exceeded());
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
