/*
 * Tests the frame record, the mapping from frame type codes to compression and key-frame status,
 * and saving a TScale under a name prefix. The code table checks each family's bounds and the
 * codes just outside them, so a change to any range fails at a named code.
 */
#include "core/serialization/video_frame.h"

#include <gtest/gtest.h>

#include "core/serialization/common_types.h"

using namespace ostravix;

namespace {

// Clear restores the defaults, so Timestamp becomes -1, meaning no timestamp, rather than zero.
// Bytes gives an empty span for a null pointer or for a length that is not positive.
TEST(VideoFrameTest, ClearGivesNoTimestampNotZero) {
  const uint8_t bytes[4] = {1, 2, 3, 4};
  TVideoFrame frame{bytes, 4, 45000.5, 300};
  EXPECT_EQ(frame.Bytes().size(), 4u);
  frame.Clear();
  EXPECT_EQ(frame.Data, nullptr);
  EXPECT_EQ(frame.Len, 0);
  EXPECT_EQ(frame.Timestamp, -1);
  EXPECT_EQ(frame.FrameType, 0);
  EXPECT_TRUE(frame.Bytes().empty());
  frame.Data = bytes;
  frame.Len = -5;
  EXPECT_TRUE(frame.Bytes().empty());
}

TEST(VideoFrameTest, FrameTypeCodes) {
  struct Case {
    uint16_t code;
    TVideoCompressionType compression;
    bool key;
  };
  const Case cases[] = {
      {0, vcNone, false},    {1, vcJPEG, true},     {2, vcNone, false},    {10, vcJPEG, true},
      {11, vcJPEG, true},    {12, vcNone, false},   {99, vcNone, false},   {100, vcMPEG4, true},
      {101, vcMPEG4, false}, {103, vcMPEG4, false}, {104, vcNone, false},  {200, vcH263, true},
      {205, vcH263, false},  {206, vcNone, false},  {300, vcH264, true},   {302, vcH264, false},
      {303, vcNone, false},  {400, vcH265, true},   {402, vcH265, false},  {403, vcNone, false},
      {500, vcMxPEG, true},  {501, vcMxPEG, false}, {502, vcNone, false},  {65535, vcNone, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VideoFrameCompressionType(c.code), c.compression) << c.code;
    EXPECT_EQ(IsKeyFrameType(c.code), c.key) << c.code;
  }
  const TVideoFrameTypeSet set = {300, 301, 302};
  EXPECT_TRUE(IsFrameTypeInSet(set, 301));
  EXPECT_FALSE(IsFrameTypeInSet(set, 303));
  EXPECT_FALSE(IsFrameTypeInSet({}, 1));
}

TEST(ScaleTest, SavesAndReadsUnderThePrefix) {
  TCommParams params;
  TScale{3, 9}.SaveParams(params, "Zoom");
  EXPECT_EQ(params.ReadIntegerParam("ZoomMin"), 3);
  EXPECT_EQ(params.ReadIntegerParam("ZoomMax"), 9);

  // Starting from -1 and -2 shows that both values come from the saved block.
  TScale back{-1, -2};
  back.ReadParams(params, "Zoom");
  EXPECT_EQ(back.Min, 3);
  EXPECT_EQ(back.Max, 9);

  TCommParams partial;
  partial.CreateIntegerParam("Min", 5);
  partial.CreateStringParam("Max", "7");  // mistyped: ignored
  TScale kept{1, 2};
  // ReadParams overwrites only fields whose prefixed parameter exists as an integer, so Min
  // becomes 5 and the string Max leaves 2.
  kept.ReadParams(partial, "");
  EXPECT_EQ(kept.Min, 5);
  EXPECT_EQ(kept.Max, 2);
}

}  // namespace
