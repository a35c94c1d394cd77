/*
 * Tests the weave by filling each memory row with one letter and reading the letters back, so the
 * woven bitmap reads as a string. The parameterised test crosses five row patterns with 8-bit and
 * 24-bit pixels and both row orders. The other tests check the row padding, one work bitmap reused
 * across changes of geometry, the empty bitmap, and the post-processing switch.
 */
#include "video/pictures/frame_interlacing.h"

#include <gtest/gtest.h>

#include <string>

#include "video/pictures/video_post_processing.h"

namespace ostravix {
namespace {

// A bitmap whose memory row i is filled with the letter rows[i] (every byte of the row's
// pixels), so a weave shows as a string of letters in memory order.
TFastDIB Rows(const std::string& rows, int bitCount, bool topDown) {
  const int height = int(rows.size());
  TFastDIB bmp(3, topDown ? -height : height, bitCount);
  for (int i = 0; i < height; ++i) {
    // Only the three pixels' bytes are filled, so the row padding keeps whatever the bitmap
    // started with.
    std::fill(bmp.Scanline(i), bmp.Scanline(i) + 3 * bmp.BytesPerPixel(), uint8_t(rows[size_t(i)]));
  }
  return bmp;
}

// The letters of the memory rows; '*' for a row whose pixels are not all one letter.
std::string RowsOf(const TFastDIB& bmp) {
  std::string rows;
  for (int i = 0; i < bmp.AbsHeight(); ++i) {
    const uint8_t* row = bmp.Scanline(i);
    // A row counts as one letter only when every pixel byte equals its first byte.
    const bool even = std::all_of(row, row + 3 * bmp.BytesPerPixel(), [&](uint8_t b) { return b == row[0]; });
    rows += even ? char(row[0]) : '*';
  }
  return rows;
}

struct WeaveCase {
  std::string rows, woven;
};

class FrameInterlacingTest : public testing::TestWithParam<std::tuple<WeaveCase, int, bool>> {};

TEST_P(FrameInterlacingTest, WeavesStackedFieldsInMemoryOrder) {
  const auto& [c, bitCount, topDown] = GetParam();
  TFastDIB bmp = Rows(c.rows, bitCount, topDown);
  TFrameInterlacing interlacing;
  interlacing.Interlace(bmp);
  EXPECT_EQ(RowsOf(bmp), c.woven);
  EXPECT_EQ(bmp.BitCount(), bitCount);
  EXPECT_EQ(bmp.IsTopDown(), topDown);
}

// Example, "ABCDEF": half is 3, so the rows take scanlines 0, 3, 1, 4, 2, 5, which read ADBECF.
// The lengths 1 and 2 check the smallest cases, where nothing moves.
INSTANTIATE_TEST_SUITE_P(Pictures, FrameInterlacingTest,
                         testing::Combine(testing::Values(WeaveCase{"ABCD", "ACBD"}, WeaveCase{"ABCDE", "ACBDC"},
                                                          WeaveCase{"ABCDEF", "ADBECF"}, WeaveCase{"A", "A"},
                                                          WeaveCase{"AB", "AB"}),
                                          testing::Values(8, 24), testing::Bool()));

TEST(FrameInterlacing, RowPaddingIsNotTouched) {
  TFastDIB bmp = Rows("ABCD", 24, false);  // 3 pixels of 3 bytes: 3 bytes of padding a row
  // Bytes 9 to 11 of each row are padding and get the marker 'p'.
  for (int i = 0; i < 4; ++i) std::fill(bmp.Scanline(i) + 9, bmp.Scanline(i) + 12, uint8_t('p'));
  TFrameInterlacing().Interlace(bmp);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bmp.Scanline(i)[9], 'p');
}

// The second picture changes bit count and row order and the third changes height, so the work
// bitmap must be resized each time.
TEST(FrameInterlacing, WorkBitmapFollowsAChangeOfGeometry) {
  TFrameInterlacing interlacing;
  TFastDIB first = Rows("ABCD", 24, true);
  interlacing.Interlace(first);
  TFastDIB smaller = Rows("WXYZ", 8, false);
  interlacing.Interlace(smaller);
  EXPECT_EQ(RowsOf(smaller), "WYXZ");
  TFastDIB again = Rows("ABCDEF", 24, true);
  interlacing.Interlace(again);
  EXPECT_EQ(RowsOf(again), "ADBECF");
}

TEST(FrameInterlacing, EmptyBitmapStaysEmpty) {
  TFastDIB empty;
  TFrameInterlacing().Interlace(empty);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(VideoPostProcessing, WeavesOnlyWhenAsked) {
  TVideoPostProcessing processing;
  TFastDIB bmp = Rows("ABCD", 24, false);
  // Both an empty filter list and pfNone must leave the rows alone.
  processing.ApplyPostProcessing(bmp, {});
  processing.ApplyPostProcessing(bmp, {pfNone});
  EXPECT_EQ(RowsOf(bmp), "ABCD");
  processing.ApplyPostProcessing(bmp, {pfFrameInterlace});
  EXPECT_EQ(RowsOf(bmp), "ACBD");
}

}  // namespace
}  // namespace ostravix
