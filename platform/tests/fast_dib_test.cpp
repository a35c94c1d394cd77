/*
 * Checks TFastDIB bitmaps of 8 and 24 bits a pixel, whose rows are padded to four bytes and stored
 * bottom-up for a positive height and top-down for a negative one. Scanline(i) addresses memory
 * row i in either order, while PictureRow(y) counts from the picture's top. Tests about what is
 * seen therefore write through PictureRow, and tests of layout through Scanline. SetSize keeps the
 * block only for an identical geometry, and it refuses bad or oversized requests without change.
 * Pixels come from a process-wide allocator and size cap that a test must restore after changing.
 * Draw converts between row orders and depths, and CopyRect clips in picture coordinates.
 */
#include "platform/fast_dib.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "platform/tests/guarded_pages.h"

namespace ostravix {
namespace {

// A picture whose top half is one colour and bottom half another, written through picture
// rows so that it reads the same in either orientation.
void PaintHalves(TFastDIB& bmp, const uint8_t top[3], const uint8_t bottom[3]) {
  for (int y = 0; y < bmp.AbsHeight(); ++y) {
    // With AbsHeight 4, rows 0 and 1 get top and rows 2 and 3 get bottom; an odd height gives the
    // extra row to bottom.
    const uint8_t* c = y < bmp.AbsHeight() / 2 ? top : bottom;
    // Writes three bytes a pixel, so it is meant for 24-bit bitmaps only.
    for (int x = 0; x < bmp.Width(); ++x) std::memcpy(bmp.PictureRow(y) + 3 * x, c, 3);
  }
}

TEST(FastDIB, RowLengthIsPaddedToFourBytes) {
  struct Case {
    int width, bitCount, rowLength, gap;
  };
  // Row bytes round up to a multiple of four, and Gap is the padding: 3 pixels at 24 bits are 9
  // bytes, rounded to 12 with a gap of 3; 1 pixel at 8 bits is 1 byte, rounded to 4 with a gap of
  // 3.
  const Case cases[] = {{1, 24, 4, 1}, {2, 24, 8, 2}, {3, 24, 12, 3}, {4, 24, 12, 0},
                        {1, 8, 4, 3},  {2, 8, 4, 2},  {3, 8, 4, 1},   {4, 8, 4, 0}};
  for (const Case& c : cases) {
    TFastDIB bmp(c.width, -5, c.bitCount);
    EXPECT_EQ(bmp.RowLength(), c.rowLength) << c.width << "x" << c.bitCount;
    EXPECT_EQ(bmp.Gap(), c.gap) << c.width << "x" << c.bitCount;
    // ImageSize is RowLength times the absolute height, padding included: width 3 at 24 bits with
    // height -5 gives 12 * 5 = 60.
    EXPECT_EQ(bmp.ImageSize(), size_t(c.rowLength) * 5);
  }
}

TEST(FastDIB, ScanlinesAreInMemoryOrderAndPictureRowsFollowTheOrientation) {
  TFastDIB bottomUp(3, 4, 24);
  TFastDIB topDown(3, -4, 24);
  for (TFastDIB* bmp : {&bottomUp, &topDown}) {
    ASSERT_EQ(bmp->Scanlines().size(), 4u);
    // Both orientations put memory row i at Bits() + i * RowLength(); only the mapping from
    // picture rows to memory rows differs.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bmp->Scanline(i), bmp->Bits() + i * bmp->RowLength());
  }
  // In a bottom-up bitmap the picture's top row is the last memory row, here scanline 3 of 4.
  EXPECT_EQ(bottomUp.PictureRow(0), bottomUp.Scanline(3));
  EXPECT_EQ(topDown.PictureRow(0), topDown.Scanline(0));
  EXPECT_FALSE(bottomUp.IsTopDown());
  EXPECT_TRUE(topDown.IsTopDown());
  EXPECT_EQ(topDown.AbsHeight(), 4);
}

TEST(FastDIB, SetSizeWithTheSameGeometryKeepsMemoryAndPixels) {
  TFastDIB bmp(5, -3, 24);
  uint8_t* bits = bmp.Bits();
  bits[0] = 77;
  // An identical width, signed height and bit count keep the block in place, so the byte written
  // before is still there.
  ASSERT_TRUE(bmp.SetSize(5, -3, 24));
  EXPECT_EQ(bmp.Bits(), bits);
  EXPECT_EQ(bmp.Bits()[0], 77);
}

TEST(FastDIB, SetSizeWithAnotherGeometryGivesZeroedPixels) {
  TFastDIB bmp(5, 3, 24);
  bmp.Bits()[0] = 77;
  ASSERT_TRUE(bmp.SetSize(5, -3, 24));  // only the row order changes
  // The sign flip alone reallocates and clears, so callers cannot keep pixels across a change of
  // row order.
  EXPECT_EQ(bmp.Bits()[0], 0);
  ASSERT_TRUE(bmp.SetSize(64, 64, 8));
  // The larger 8-bit geometry is checked byte by byte across its whole ImageSize, padding
  // included.
  for (size_t i = 0; i < bmp.ImageSize(); ++i) ASSERT_EQ(bmp.Bits()[i], 0);
}

// libjpeg-turbo streams a decoded row past the caches when it starts on a 32-byte
// boundary; the resize that follows then reads the frame back from memory.
TEST(FastDIB, PixelMemoryStartsSixteenBytesPastA32ByteBoundary) {
  struct Case {
    int width, height, bitCount;
  };
  const Case cases[] = {{1, 1, 8}, {1920, 1080, 24}, {768, -576, 24}, {320, 240, 8}, {33, -7, 24}};
  // The reused bitmap is resized through every case in turn, so the offset must hold for blocks
  // that SetSize replaces as well as for fresh constructions.
  TFastDIB reused;
  for (const Case& c : cases) {
    TFastDIB bmp(c.width, c.height, c.bitCount);
    ASSERT_TRUE(reused.SetSize(c.width, c.height, c.bitCount));
    for (TFastDIB* b : {&bmp, &reused}) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(b->Bits()) % 32, 16u) << c.width << "x" << c.height;
      std::memset(b->Bits(), 0xA5, b->ImageSize());  // the whole block is the picture's
    }
  }
}

TEST(FastDIB, ZeroSizeBitmapsAreValidAndEmpty) {
  TFastDIB bmp;
  EXPECT_TRUE(bmp.IsEmpty());
  EXPECT_EQ(bmp.BitCount(), 24);
  // A zero height with a non-zero width is accepted and gives an empty bitmap with no pixel block
  // and no scanlines.
  ASSERT_TRUE(bmp.SetSize(7, 0, 24));
  EXPECT_TRUE(bmp.IsEmpty());
  EXPECT_EQ(bmp.Bits(), nullptr);
  EXPECT_TRUE(bmp.Scanlines().empty());
  EXPECT_EQ(bmp.ImageSize(), 0u);
  TFastDIB other(2, 2, 24);
  bmp.Draw(other, 0, 0);  // drawing nothing is harmless
}

TEST(FastDIB, InvalidOrOversizedRequestsFailAndLeaveTheBitmapAsItWas) {
  TFastDIB bmp(4, 4, 24);
  // MaxDimension is the current process-wide cap; each refusal below goes one past it, in width or
  // in either sign of height.
  const int limit = TFastDIB::MaxDimension();
  EXPECT_FALSE(bmp.SetSize(4, 4, 32));
  EXPECT_FALSE(bmp.SetSize(-1, 4, 24));
  EXPECT_FALSE(bmp.SetSize(limit + 1, 4, 24));
  EXPECT_FALSE(bmp.SetSize(4, -limit - 1, 24));
  // INT32_MIN is tested on its own because its absolute value does not fit in an int, so a height
  // check that negates first would overflow.
  EXPECT_FALSE(bmp.SetSize(4, INT32_MIN, 24));
  EXPECT_EQ(bmp.Width(), 4);
  EXPECT_EQ(bmp.Height(), 4);
  // After the refused calls the 4 x 4 bitmap and its block are still intact.
  EXPECT_NE(bmp.Bits(), nullptr);
  // The constructor reports the same refusal by throwing std::length_error, as it cannot return
  // false.
  EXPECT_THROW(TFastDIB(limit + 1, 1, 24), std::length_error);
}

TEST(FastDIB, TheSizeCapIsConfigurable) {
  // The cap is static state shared by every bitmap, so the test restores the default before it
  // ends; the limit is inclusive, as 100 x -100 passes while 101 fails.
  TFastDIB::SetMaxDimension(100);
  TFastDIB bmp;
  EXPECT_FALSE(bmp.SetSize(101, 10, 24));
  EXPECT_TRUE(bmp.SetSize(100, -100, 24));
  TFastDIB::SetMaxDimension(TFastDIB::kDefaultMaxDimension);
  EXPECT_TRUE(bmp.SetSize(101, 10, 24));
}

// The fuzz targets put a guard page behind every picture: each geometry change takes a
// block of exactly the picture's size from their allocator, so a write past the last row
// faults.
TEST(FastDIB, AnAllocatorOfItsOwnGivesEachPictureAnExactBlock) {
  // Counts the blocks currently held; it is static so the captureless lambdas can reach it without
  // a capture.
  static int blocks = 0;
  static constexpr TPixelAllocator kGuarded{[](size_t size) {
                                              ++blocks;
                                              return test::AllocateBeforeGuardPage(size);
                                            },
                                            [](uint8_t* block, size_t size) {
                                              --blocks;
                                              test::FreeBeforeGuardPage(block, size);
                                            }};
  struct Restore {
    // Clears the allocator on every exit, including an ASSERT that returns early, so later tests
    // do not get guarded blocks.
    ~Restore() { TFastDIB::SetPixelAllocator(nullptr); }
  } restore;
  TFastDIB::SetPixelAllocator(&kGuarded);
  {
    TFastDIB bmp(64, 64, 24);
    ASSERT_TRUE(bmp.SetSize(10, -7, 24));  // smaller: a block of its own all the same
    // A count of 1 shows the 64 x 64 block was given back when the 10 x 7 one was taken.
    EXPECT_EQ(blocks, 1);
    volatile uint8_t* end = bmp.Bits() + bmp.ImageSize();
    // AllocateBeforeGuardPage returns the guard page's address minus size, so the byte just past
    // the picture is the page-aligned first byte of the protected page.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(end) % uintptr_t(sysconf(_SC_PAGESIZE)), 0u);
    // EXPECT_DEATH runs the write in a child process, which the protected page must kill; volatile
    // keeps the compiler from dropping the store.
    EXPECT_DEATH(end[0] = 1, "");
  }
  // Leaving the scope destroys the bitmap, which must hand its block back through the allocator's
  // free function.
  EXPECT_EQ(blocks, 0);
}

TEST(FastDIB, EightBitBitmapsStartWithAGreyPalette) {
  TFastDIB bmp(2, 2, 24);
  // Entry 5 is changed while the bitmap is 24-bit, so the check below shows that the switch to 8
  // bits resets the whole palette.
  bmp.Colors()[5] = {1, 2, 3, 0};
  ASSERT_TRUE(bmp.SetSize(2, 2, 8));
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(i);
    // Entry i is {i, i, i, 0}, so each index maps to the grey level of the same value.
    ASSERT_EQ(bmp.Colors()[size_t(i)], (TFColorA{v, v, v, 0}));
  }
}

TEST(FastDIB, DrawingBetweenRowOrdersKeepsThePictureUpright) {
  // Pixel bytes are blue, green, red, so red is {0, 0, 255} and blue is {255, 0, 0}.
  const uint8_t red[3] = {0, 0, 255}, blue[3] = {255, 0, 0};
  for (int srcSign : {1, -1}) {
    for (int dstSign : {1, -1}) {
      TFastDIB src(3, 4 * srcSign, 24);
      PaintHalves(src, red, blue);
      TFastDIB dst(3, 4 * dstSign, 24);
      // All four pairs of row orders are drawn, and the picture must read the same through the
      // destination's PictureRow.
      src.Draw(dst, 0, 0);
      EXPECT_EQ(std::memcmp(dst.PictureRow(0), red, 3), 0) << srcSign << " -> " << dstSign;
      // Offset 6 is the third pixel of the bottom picture row; in a bottom-up destination memory
      // row 0 is that blue row, whose first byte is 255, while top-down it is red's 0.
      EXPECT_EQ(std::memcmp(dst.PictureRow(3) + 6, blue, 3), 0) << srcSign << " -> " << dstSign;
      // The memory rows are where the destination's own order puts them.
      EXPECT_EQ(dst.Scanline(0)[0], dstSign > 0 ? 255 : 0);
    }
  }
}

TEST(FastDIB, EightBitPicturesAreDrawnIntoTwentyFourBitsThroughThePalette) {
  TFastDIB grey(2, 1, 8);
  // The values 10 and 200 index the palette, which is still the grey ramp.
  grey.Scanline(0)[0] = 10;
  grey.Scanline(0)[1] = 200;
  TFastDIB colour(2, -1, 24);
  grey.Draw(colour, 0, 0);
  const uint8_t expected[6] = {10, 10, 10, 200, 200, 200};
  EXPECT_EQ(std::memcmp(colour.Scanline(0), expected, 6), 0);

  // Editing entry 10 changes the output, so Draw reads the palette and does not copy the index;
  // its first and third fields land in bytes 0 and 2.
  grey.Colors()[10] = {1, 2, 3, 0};
  grey.Draw(colour, 0, 0);
  EXPECT_EQ(colour.Scanline(0)[0], 1);
  EXPECT_EQ(colour.Scanline(0)[2], 3);
}

TEST(FastDIB, TwentyFourBitPicturesBecomeGreyInEightBits) {
  TFastDIB colour(3, 1, 24);
  // White, black and pure red in blue-green-red order; white and black must map exactly to 255 and
  // 0.
  const uint8_t pixels[9] = {255, 255, 255, 0, 0, 0, 0, 0, 255};
  std::memcpy(colour.Scanline(0), pixels, 9);
  TFastDIB grey(3, 1, 8);
  colour.Draw(grey, 0, 0);
  EXPECT_EQ(grey.Scanline(0)[0], 255);
  EXPECT_EQ(grey.Scanline(0)[1], 0);
  EXPECT_EQ(grey.Scanline(0)[2], 77);  // BT.601: red weighs 0.299
}

TEST(FastDIB, CopyRectWorksInPictureCoordinatesAndClips) {
  TFastDIB src(4, 4, 8);  // bottom-up; pixel value = 10 * row from the top + column
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) src.PictureRow(y)[x] = uint8_t(10 * y + x);
  }
  TFastDIB dst(3, -3, 8);
  // The arguments read as destination x and y, width and height, then source x and y: dst (1,1)
  // takes src (2,1) = 12, dst (2,2) takes src (3,2) = 23, and dst (0,0) stays 0.
  EXPECT_TRUE(src.CopyRect(dst, 1, 1, 2, 2, 2, 1));
  EXPECT_EQ(dst.PictureRow(1)[1], 12);
  EXPECT_EQ(dst.PictureRow(2)[2], 23);
  EXPECT_EQ(dst.PictureRow(0)[0], 0);

  // A block hanging over every edge copies only its inside part.
  TFastDIB big(3, 3, 8);
  // A 10 x 10 block placed at destination -1,-1 is clipped to what fits both bitmaps: dst (0,0)
  // takes src (1,1) = 11 and dst (2,2) takes src (3,3) = 33.
  EXPECT_TRUE(src.CopyRect(big, -1, -1, 10, 10, 0, 0));
  EXPECT_EQ(big.PictureRow(0)[0], 11);
  EXPECT_EQ(big.PictureRow(2)[2], 33);
  EXPECT_TRUE(src.CopyRect(big, 0, 0, 2, 2, 7, 7));  // entirely outside: nothing, no fault
  // Extreme coordinates must clip to nothing without overflowing sums of position and size, and
  // still count as success.
  EXPECT_TRUE(src.CopyRect(big, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN));
  // A negative width is an error, unlike a block that clipping empties.
  EXPECT_FALSE(src.CopyRect(big, 0, 0, -1, 2, 0, 0));
}

TEST(FastDIB, CopyRectWithinOneBitmapHandlesOverlap) {
  TFastDIB bmp(5, -1, 8);
  for (int x = 0; x < 5; ++x) bmp.Scanline(0)[x] = uint8_t(x + 1);
  // Source x 0..3 lands on x 1..4 of the same row; copying left to right in place would give {1,
  // 1, 1, 1, 1}, so the copy must behave as if the source were read first.
  EXPECT_TRUE(bmp.CopyRect(bmp, 1, 0, 4, 1, 0, 0));
  const uint8_t expected[5] = {1, 1, 2, 3, 4};
  EXPECT_EQ(std::memcmp(bmp.Scanline(0), expected, 5), 0);
}

TEST(FastDIB, SwapRedBlueLeavesThePaddingAlone) {
  TFastDIB bmp(3, 2, 24);  // 9 pixel bytes, 3 padding bytes a row
  for (int i = 0; i < 2; ++i) {
    uint8_t* row = bmp.Scanline(i);
    for (int b = 0; b < bmp.RowLength(); ++b) row[b] = uint8_t(b + 1);
  }
  bmp.SwapRedBlue();
  // Each pixel's first and third bytes trade places, and the padding bytes 10, 11, 12 keep their
  // values.
  const uint8_t expected[12] = {3, 2, 1, 6, 5, 4, 9, 8, 7, 10, 11, 12};
  for (int i = 0; i < 2; ++i) EXPECT_EQ(std::memcmp(bmp.Scanline(i), expected, 12), 0);

  TFastDIB grey(4, 1, 8);
  grey.Scanline(0)[0] = 1;
  grey.Scanline(0)[2] = 3;
  // On an 8-bit bitmap the call must not swap byte 0 with byte 2.
  grey.SwapRedBlue();
  EXPECT_EQ(grey.Scanline(0)[0], 1);
}

TEST(FastDIB, MovingTakesThePixelsAndEmptiesTheSource) {
  TFastDIB a(4, 4, 24);
  uint8_t* bits = a.Bits();
  TFastDIB b(std::move(a));
  EXPECT_EQ(b.Bits(), bits);
  // The scanline table moves with the block, so b's rows still point into the same memory.
  EXPECT_EQ(b.Scanline(3), bits + 3 * b.RowLength());
  EXPECT_TRUE(a.IsEmpty());  // NOLINT(bugprone-use-after-move): the moved-from state is specified
  EXPECT_EQ(a.Bits(), nullptr);
}

}  // namespace
}  // namespace ostravix
