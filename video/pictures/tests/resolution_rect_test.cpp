/*
 * Tests the wire form of TResolutionRect: the order and types of the block's members, the nested
 * rectangle block down to its corner points, a round trip, and what is read for missing values, a
 * rectangle lacking sides, and bytes that are no block.
 */
#include "video/pictures/resolution_rect.h"

#include <gtest/gtest.h>

#include "core/serialization/comm_params.h"
#include "core/serialization/record_serialization.h"

using namespace ostravix;

namespace {

// A negative Top checks that signed values survive.
const TResolutionRect kSample{.Width = 1920, .Height = 1080, .Rect = {.Left = 10, .Top = -20, .Right = 300, .Bottom = 400}};

TEST(ResolutionRect, BlockHoldsWidthHeightAndTheRectanglesOwnBlockInThatOrder) {
  const TBytes bytes = SerializeResolutionRect(kSample);
  TCommParams block;
  ASSERT_TRUE(block.Deserialize(bytes));
  ASSERT_EQ(block.GetCount(), 3);
  const struct {
    const char* name;
    TCommParamType type;
  } expected[] = {{"RWI", ptInteger}, {"RHE", ptInteger}, {"RCT", ptBytes}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(block.GetParam(i).Name, expected[i].name);
    EXPECT_EQ(block.GetParam(i).GetParamType(), expected[i].type);
  }
  EXPECT_EQ(block.ReadIntegerParam("RWI"), 1920);
  EXPECT_EQ(block.ReadIntegerParam("RHE"), 1080);

  // The rectangle's block: its four sides, then its two corners as nested point blocks.
  EXPECT_EQ(FieldWireLayout<TRect>(),
            "Left:Integer Top:Integer Right:Integer Bottom:Integer TopLeft:Bytes BottomRight:Bytes");
  TCommParams rect;
  // The RCT value is itself a complete parameter block.
  ASSERT_TRUE(rect.Deserialize(block.ReadBytesParam("RCT")));
  EXPECT_EQ(rect.ReadIntegerParam("Left"), 10);
  EXPECT_EQ(rect.ReadIntegerParam("Top"), -20);
  EXPECT_EQ(rect.ReadIntegerParam("Right"), 300);
  EXPECT_EQ(rect.ReadIntegerParam("Bottom"), 400);
  TCommParams bottomRight;
  ASSERT_TRUE(bottomRight.Deserialize(rect.ReadBytesParam("BottomRight")));
  EXPECT_EQ(bottomRight.ReadIntegerParam("X"), 300);
  EXPECT_EQ(bottomRight.ReadIntegerParam("Y"), 400);
  // The nested bytes equal the rectangle serialized on its own.
  EXPECT_EQ(TRecordSerialization<TRect>::Serialize(kSample.Rect), block.ReadBytesParam("RCT"));
}

TEST(ResolutionRect, RoundTrips) {
  TResolutionRect read;
  // A preset width must be overwritten by the width that is read.
  read.Width = 5;
  ASSERT_TRUE(DeserializeResolutionRect(read, SerializeResolutionRect(kSample)));
  EXPECT_EQ(read, kSample);
}

TEST(ResolutionRect, MissingValuesReadAsCleared) {
  TCommParams onlyWidth;
  onlyWidth.CreateIntegerParam("RWI", 640);
  // Starting from the full sample shows that the values missing from the block are cleared.
  TResolutionRect read = kSample;
  EXPECT_TRUE(DeserializeResolutionRect(read, onlyWidth.Serialize()));
  TResolutionRect expected;
  expected.Width = 640;
  EXPECT_EQ(read, expected);
}

TEST(ResolutionRect, ARectangleLackingASideIsNotRead) {
  TCommParams rect;
  rect.CreateIntegerParam("Left", 1);
  rect.CreateIntegerParam("Top", 2);
  TCommParams block;
  block.CreateIntegerParam("RWI", 640);
  // The nested rectangle carries only Left and Top.
  block.CreateBytesParam("RCT", rect.Serialize());
  TResolutionRect read = kSample;
  EXPECT_FALSE(DeserializeResolutionRect(read, block.Serialize()));
  EXPECT_EQ(read.Width, 640);  // what was read before stays
  // Left was read before the missing sides stopped the read.
  EXPECT_EQ(read.Rect.Left, 1);
}

TEST(ResolutionRect, BytesThatAreNoBlockReadAsAllZero) {
  const TBytes whole = SerializeResolutionRect(kSample);
  struct Case {
    const char* name;
    TBytes data;
  };
  const Case cases[] = {
      {"no bytes", {}},
      {"not a block", {0xFF, 0xFF, 0xFF, 0x7F, 1, 2}},
      {"a block cut short", TBytes(whole.begin(), whole.end() - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TResolutionRect read = kSample;
    EXPECT_TRUE(DeserializeResolutionRect(read, c.data));
    // Each case reads as true and leaves R all zero.
    EXPECT_EQ(read, TResolutionRect());
  }
}

}  // namespace
