/*
 * Tests how a point array is stored as a parameter block, with a CO count first and then one
 * nested point record per PTn parameter, numbered from one. It also tests what loading reports and
 * which points it keeps when the block is incomplete. Each load case starts from the same
 * one-point array, so an untouched result is seen as equal to it.
 */
#include "core/serialization/point_array.h"

#include <gtest/gtest.h>

#include "core/serialization/comm_params.h"
#include "core/tests/block_of.h"
#include "core/serialization/record_serialization.h"

namespace ostravix {
namespace {

TEST(PointArray, WritesCountThenPointsFromOne) {
  const TPointArray points = {{.X = 1, .Y = 2}, {.X = -3, .Y = 4}};
  TCommParams block;
  // Two points give three parameters, and each point's bytes are the same as serializing that
  // point as a record.
  ASSERT_TRUE(block.Deserialize(SerializePointArray(points)));
  ASSERT_EQ(block.GetCount(), 3);
  EXPECT_EQ(block.GetParam(0).Name, "CO");
  EXPECT_EQ(block.ReadIntegerParam("CO"), 2);
  EXPECT_EQ(block.GetParam(1).Name, "PT1");
  EXPECT_EQ(block.GetParam(2).Name, "PT2");
  EXPECT_EQ(block.ReadBytesParam("PT2"), SerializeRecord(TPoint{.X = -3, .Y = 4}));

  TCommParams none;
  // An empty array still writes CO, set to 0.
  ASSERT_TRUE(none.Deserialize(SerializePointArray({})));
  EXPECT_EQ(none.GetCount(), 1);
  EXPECT_EQ(none.ReadIntegerParam("CO"), 0);

  TPointArray back;
  ASSERT_TRUE(DeserializePointArray(SerializePointArray(points), back));
  EXPECT_EQ(back, points);
}

TEST(PointArray, LoadResults) {
  struct Case {
    const char* name;
    TBytes data;
    bool ok;
    TPointArray points;
  };
  const TPointArray old = {{.X = 9, .Y = 9}};
  const TBytes p1 = SerializeRecord(TPoint{.X = 1, .Y = 1});
  // A block with no usable CO loads as success and leaves the array as it was. A negative CO, or
  // one larger than the block could hold, fails without changing the array.
  const Case cases[] = {
      {"no CO keeps the array", BlockOf([&](TCommParams& p) { p.CreateIntegerParam("X", 1); }), true, old},
      {"not a block", {7, 7}, true, old},
      {"mistyped CO", BlockOf([&](TCommParams& p) { p.CreateStringParam("CO", "1"); }), true, old},
      {"missing second point stops the walk",
       BlockOf([&](TCommParams& p) {
         // CO 3 sizes the array to three default points before the walk. PT1 loads, the walk stops
         // at the missing PT2, and the last two points stay at their defaults.
         p.CreateIntegerParam("CO", 3);
         p.CreateBytesParam("PT1", p1);
         p.CreateBytesParam("PT3", p1);
       }),
       false, {{.X = 1, .Y = 1}, {}, {}}},
      {"a point without Y",
       BlockOf([&](TCommParams& p) {
         // The point loads X before it finds Y missing, so the failed load leaves X at 5 and Y at
         // its default 0.
         p.CreateIntegerParam("CO", 1);
         TCommParams pt;
         pt.CreateIntegerParam("X", 5);
         p.CreateBytesParam("PT1", pt.Serialize());
       }),
       false, {{.X = 5, .Y = 0}}},
      {"CO beyond the block", BlockOf([&](TCommParams& p) { p.CreateIntegerParam("CO", 1000000); }), false, old},
      {"negative CO", BlockOf([&](TCommParams& p) { p.CreateIntegerParam("CO", -2); }), false, old},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPointArray points = old;
    EXPECT_EQ(DeserializePointArray(c.data, points), c.ok);
    EXPECT_EQ(points, c.points);
  }
}

}  // namespace
}  // namespace ostravix
