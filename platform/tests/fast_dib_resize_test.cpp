/*
 * Tests picture resizing on the TFastDIB bitmap type. It compares bilinear output with a
 * double-precision reference and checks nearest-neighbour picks, row order, palette expansion and
 * empty pictures. Bitmaps with negative and positive heights are mixed, and At() addresses pixels
 * by picture row, so the checks hold for either row order.
 */
#include "platform/fast_dib_resize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ostravix {
namespace {

// Pixel (x, y) of the picture, counted from the top.
const uint8_t* At(const TFastDIB& bmp, int x, int y) { return bmp.PictureRow(y) + x * bmp.BytesPerPixel(); }

// Fills every byte of a 24-bit picture from a linear congruential sequence seeded with 7, keeping
// its top 8 bits; rows run to AbsHeight, so a negative height works too.
TFastDIB Pattern(int width, int height) {
  TFastDIB bmp(width, height, 24);
  uint32_t seed = 7;
  for (int y = 0; y < bmp.AbsHeight(); ++y) {
    for (int x = 0; x < width * 3; ++x) {
      seed = seed * 1103515245u + 12345u;
      bmp.PictureRow(y)[x] = uint8_t(seed >> 24);
    }
  }
  return bmp;
}

// Centre-aligned bilinear sample in double precision, the rule both resizes follow.
double Reference(const TFastDIB& src, int dstW, int dstH, int x, int y, int c) {
  // Maps destination index d to a source position by pixel centres, clamping below 0 and at the
  // last pixel, where the weight f becomes 0. Example: shrinking 97 to 32, d = 0 gives 0.5 * 97 /
  // 32 - 0.5 = 1.015625, so i0 = 1, i1 = 2 and f = 0.015625. Enlarging 64 to 320, d = 0 gives
  // -0.4, which is clamped to 0.
  auto axis = [](int d, int srcSize, int dstSize, int& i0, int& i1, double& f) {
    double pos = std::max(0.0, (d + 0.5) * srcSize / dstSize - 0.5);
    i0 = std::min(int(pos), srcSize - 1);
    i1 = std::min(i0 + 1, srcSize - 1);
    f = i0 == srcSize - 1 ? 0.0 : pos - i0;
  };
  int x0, x1, y0, y1;
  double fx, fy;
  axis(x, src.Width(), dstW, x0, x1, fx);
  axis(y, src.AbsHeight(), dstH, y0, y1, fy);
  auto p = [&](int px, int py) { return double(At(src, px, py)[c]); };
  return (p(x0, y0) * (1 - fx) + p(x1, y0) * fx) * (1 - fy) + (p(x0, y1) * (1 - fx) + p(x1, y1) * fx) * fy;
}

TEST(FastDIBResize, BilinearFollowsTheCentreAlignedReference) {
  struct Case {
    int srcW, srcH, dstW, dstH;
  };
  // Shrinking by large and small factors, enlarging, odd sizes, single rows and columns; a
  // 64-pixel-wide source has no row padding and ends exactly at its memory block's end, so
  // the address sanitizer sees any read past its last pixel.
  const Case cases[] = {{97, 61, 32, 24}, {64, 48, 320, 240}, {33, 17, 33, 40}, {1, 5, 7, 3},
                        {9, 1, 4, 6},     {40, 30, 39, 29},   {64, 48, 21, 15}, {64, 16, 63, 16}};
  for (const Case& c : cases) {
    // Source and destination get opposite row orders, and the orders swap on the second pass, so
    // every case crosses row orders both ways.
    for (int sign : {1, -1}) {
      const TFastDIB src = Pattern(c.srcW, c.srcH * sign);
      TFastDIB dst(c.dstW, -c.dstH * sign, 24);
      ResizeBilinear(src, dst);
      for (int y = 0; y < c.dstH; ++y) {
        for (int x = 0; x < c.dstW; ++x) {
          for (int ch = 0; ch < 3; ++ch) {
            // The tolerance of 1.6 leaves room for the resize's rounding against the exact double
            // value.
            ASSERT_NEAR(At(dst, x, y)[ch], Reference(src, c.dstW, c.dstH, x, y, ch), 1.6)
                << c.srcW << "x" << c.srcH << " -> " << c.dstW << "x" << c.dstH << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(FastDIBResize, NearestPicksTheSourcePixelUnderEachCentre) {
  TFastDIB src(4, -2, 8);
  for (int x = 0; x < 4; ++x) {
    src.Scanline(0)[x] = uint8_t(x);
    src.Scanline(1)[x] = uint8_t(10 + x);
  }
  TFastDIB half(2, 1, 8);
  ResizeNearest(src, half);
  EXPECT_EQ(half.Scanline(0)[0], 11);  // centre (0.5, 0.5) of 2x1 lands on (1, 1) of 4x2
  EXPECT_EQ(half.Scanline(0)[1], 13);

  TFastDIB twice(8, -4, 8);
  ResizeNearest(src, twice);
  const uint8_t top[8] = {0, 0, 1, 1, 2, 2, 3, 3};
  EXPECT_EQ(std::memcmp(twice.Scanline(0), top, 8), 0);
  // Row 3 of 4 gives (3 + 0.5) * 2 / 4 = 1.75, which picks row 1; column 7 gives (7 + 0.5) * 4 / 8
  // = 3.75, which picks column 3; the value is 10 + 3.
  EXPECT_EQ(twice.Scanline(3)[7], 13);
}

TEST(FastDIBResize, ResizesKeepThePictureUprightAcrossRowOrders) {
  for (auto resize : {&ResizeNearest, &ResizeBilinear}) {
    TFastDIB src(8, -8, 24);  // top half white, bottom half black
    // 24 bytes is one full row of eight 24-bit pixels.
    for (int y = 0; y < 4; ++y) std::memset(src.PictureRow(y), 255, 24);
    TFastDIB dst(4, 4, 24);
    resize(src, dst);
    // With bilinear, destination row 0 samples source rows 0 and 1, and row 3 samples rows 6 and
    // 7, so neither corner mixes in the edge between the white and black halves.
    EXPECT_EQ(At(dst, 0, 0)[0], 255);
    EXPECT_EQ(At(dst, 3, 3)[2], 0);
  }
}

TEST(FastDIBResize, EightBitPicturesResizeIntoTwentyFourBitsThroughThePalette) {
  TFastDIB src(4, 4, 8);
  // Every pixel byte is palette index 9. The entry's first field lands in byte 0 of the 24-bit
  // output and its third field in byte 2, and a uniform picture gives bilinear the same exact
  // values.
  src.Colors()[9] = {1, 2, 250, 0};
  std::memset(src.Bits(), 9, src.ImageSize());
  for (auto resize : {&ResizeNearest, &ResizeBilinear}) {
    TFastDIB dst(3, 5, 24);
    resize(src, dst);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 3; ++x) {
        ASSERT_EQ(At(dst, x, y)[0], 1);
        ASSERT_EQ(At(dst, x, y)[2], 250);
      }
    }
  }
}

TEST(FastDIBResize, EmptyPicturesLeaveTheDestinationAlone) {
  TFastDIB empty;
  TFastDIB dst(2, 2, 24);
  dst.Bits()[0] = 5;
  ResizeBilinear(empty, dst);
  ResizeNearest(empty, dst);
  EXPECT_EQ(dst.Bits()[0], 5);
  TFastDIB src = Pattern(4, 4);
  ResizeBilinear(src, empty);
  // A same-size bilinear resize maps each centre onto itself (position equals index), so byte 0
  // keeps its 5 whether or not this call writes.
  ResizeBilinear(dst, dst);
  EXPECT_EQ(dst.Bits()[0], 5);
}

}  // namespace
}  // namespace ostravix
