/*
 * Tests the picture helpers with small pictures; the tests check that the top-left quadrant of a
 * quadrant picture is red and its bottom-right quadrant white. The cases cover a table of fits,
 * roundings and empty sources for FitRectKeepAspect; the equal-size copy, an unknown mode, the
 * library against its fallback and the 8-bit path for ResampleBitmap; and the row-order copy, the
 * red/blue swap, the bitmap factory and the canvas copy.
 */
#include "video/pictures/image_helpers.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/fast_dib_resize.h"
#include "video/libraries/image_utils_library.h"
#include "video/tests/scoped_binding.h"
#include "video/tests/test_pictures.h"

using namespace ostravix;
using namespace ostravix::test;

namespace {

TEST(FitRectKeepAspect, FitsCentresAndRoundsHalvesToEven) {
  struct Case {
    TRect source, bounds;
    bool onlyIfLarger;
    TRect result;
  };
  const auto R = [](int32_t l, int32_t t, int32_t r, int32_t b) { return TRect{l, t, r, b}; };
  // Example, 4x2 in 5x10: xScale is 1.25 and yScale is 5, so w is 5 and h is 2.5. The height
  // rounds to 2, the even neighbour, and Top is (10 - 2) / 2 = 4.
  const Case cases[] = {
      {R(0, 0, 640, 480), R(0, 0, 320, 320), false, R(0, 40, 320, 280)},
      {R(0, 0, 200, 100), R(0, 0, 320, 320), true, R(0, 0, 200, 100)},   // smaller: kept as it is
      {R(0, 0, 200, 320), R(0, 0, 320, 320), true, R(60, 0, 260, 320)},  // equal heights: scaled
      {R(0, 0, 200, 100), R(0, 0, 320, 320), false, R(0, 80, 320, 240)},
      {R(0, 0, 4, 2), R(0, 0, 5, 10), false, R(0, 4, 5, 6)},    // height 2.5 rounds to 2
      {R(0, 0, 4, 6), R(0, 0, 5, 10), false, R(0, 1, 5, 9)},    // height 7.5 rounds to 8
      {R(0, 0, 2, 4), R(0, 0, 10, 5), false, R(4, 0, 6, 5)},    // width 2.5 rounds to 2
      {R(0, 0, 160, 120), R(50, 50, 370, 290), false, R(0, 0, 320, 240)},  // placed at 0, not at Bounds
      {R(0, 0, 1, 3), R(0, 0, 4, 4), false, R(1, 0, 2, 4)},     // width 4/3 -> 1, left (4 - 1) div 2
      {R(0, 0, 0, 100), R(0, 0, 320, 240), false, R(0, 0, 0, 0)},  // no width: empty
      {R(0, 0, 100, 0), R(0, 0, 320, 240), false, R(0, 0, 0, 0)},  // no height: empty
      {R(0, 0, 0, 0), R(0, 0, 320, 240), false, R(0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    // Prefilled with -1 so a case passes only if every side is written.
    TRect result{-1, -1, -1, -1};
    FitRectKeepAspect(c.source, c.bounds, c.onlyIfLarger, result);
    EXPECT_EQ(result, c.result) << c.source.Width() << "x" << c.source.Height() << " in " << c.bounds.Width() << "x"
                                << c.bounds.Height() << " got " << result.Left << "," << result.Top << ","
                                << result.Right << "," << result.Bottom;
  }
}

TEST(ResampleBitmap, EqualSizesCopyUprightAcrossRowOrders) {
  // The destination always takes the opposite row order of the source.
  for (int sourceHeight : {6, -6}) {
    const TFastDIB source = QuadrantPicture(8, sourceHeight);
    TFastDIB dest(8, -sourceHeight, 24);
    ResampleBitmap(source, dest, 1);
    EXPECT_EQ(dest.Height(), -sourceHeight);  // the destination keeps its row order
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 8; ++x) ASSERT_EQ(PixelAt(dest, x, y), PixelAt(source, x, y)) << x << "," << y;
    }
  }
}

TEST(ResampleBitmap, AnUnknownModeLeavesTheDestinationAlone) {
  const TFastDIB source = QuadrantPicture(16, 16);
  TFastDIB dest(8, 8, 24);
  // A marker byte in every position shows any write at all.
  std::memset(dest.Bits(), 0x5A, dest.ImageSize());
  ResampleBitmap(source, dest, 2);
  for (size_t i = 0; i < dest.ImageSize(); ++i) ASSERT_EQ(dest.Bits()[i], 0x5A);
}

// The picture after resampling with the image-utility library and with the bitmap's own
// resize, for each pair of row orders and both modes: the two agree, and stay upright.
TEST(ResampleBitmap, TheLibraryAndTheFallbackAgreeWhateverTheRowOrders) {
  // The comparison only means something when the library is actually loaded.
  ASSERT_TRUE(ImageUtilsLoaded());
  for (int mode : {0, 1}) {
    for (int sourceHeight : {90, -90}) {
      for (int destHeight : {24, -24}) {
        const TFastDIB source = QuadrantPicture(120, sourceHeight);
        TFastDIB withLibrary(32, destHeight, 24), fallback(32, destHeight, 24);
        ResampleBitmap(source, withLibrary, mode);
        {
          // Inside this scope the library is bound as absent, so the bitmap's own resize runs.
          ScopedBinding absent(ImageUtilsLibrary());
          ResampleBitmap(source, fallback, mode);
        }
        for (int y = 0; y < 24; ++y) {
          for (int x = 0; x < 32; ++x) {
            // The two results may differ by a tolerance of 2, as the library and the fallback need
            // not round alike.
            ASSERT_TRUE(Near(PixelAt(withLibrary, x, y), PixelAt(fallback, x, y), 2))
                << "mode " << mode << " " << sourceHeight << "->" << destHeight << " at " << x << "," << y;
          }
        }
        // Point (2, 2) lies in the top-left quadrant and (29, 21) in the bottom-right, so a
        // flipped result fails here.
        EXPECT_EQ(PixelAt(withLibrary, 2, 2), kRed);
        EXPECT_EQ(PixelAt(withLibrary, 29, 21), kWhite);
      }
    }
  }
}

TEST(ResampleBitmap, EightBitPicturesGoThroughTheBitmapsOwnResize) {
  TFastDIB grey(10, 10, 8);
  // Filled by picture row, so the top five rows of the picture are 200 whatever the memory order.
  for (int y = 0; y < 10; ++y) std::memset(grey.PictureRow(y), y < 5 ? 200 : 20, 10);
  TFastDIB dest(5, -5, 24);
  ResampleBitmap(grey, dest, 0);
  TFastDIB expected(5, -5, 24);
  // The expected picture comes from the bitmap's own nearest resize called directly.
  ResizeNearest(grey, expected);
  EXPECT_EQ(std::memcmp(dest.Bits(), expected.Bits(), dest.ImageSize()), 0);
  EXPECT_EQ(PixelAt(dest, 0, 0), (Colour{200, 200, 200}));
  EXPECT_EQ(PixelAt(dest, 0, 4), (Colour{20, 20, 20}));
}

TEST(CopyBitmapOriented, SizesTheDestinationInTheAskedRowOrderAndKeepsThePictureUpright) {
  const TFastDIB source = QuadrantPicture(6, 4);
  for (TBitmapOrientation orientation : {boBottomUp, boTopDown}) {
    TFastDIB dest;
    CopyBitmapOriented(source, dest, orientation);
    EXPECT_EQ(dest.Width(), 6);
    EXPECT_EQ(dest.Height(), orientation == boTopDown ? -4 : 4);
    EXPECT_EQ(dest.BitCount(), 24);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) ASSERT_EQ(PixelAt(dest, x, y), PixelAt(source, x, y));
    }
  }
  // Any other value keeps the destination's size.
  TFastDIB dest(3, -2, 24);
  // 7 is none of the listed orientations.
  CopyBitmapOriented(source, dest, TBitmapOrientation(7));
  EXPECT_EQ(dest.Width(), 3);
  EXPECT_EQ(dest.Height(), -2);
  // Source is drawn at (0, 0) into the 3x2 destination, whose top-left pixel lies in the red
  // quadrant.
  EXPECT_EQ(PixelAt(dest, 0, 0), kRed);
}

TEST(CopyBitmapOriented, GreyPicturesBecomeTwentyFourBit) {
  TFastDIB grey(4, -2, 8);
  std::memset(grey.PictureRow(0), 90, 4);
  std::memset(grey.PictureRow(1), 10, 4);
  TFastDIB dest;
  CopyBitmapOriented(grey, dest, boBottomUp);
  EXPECT_EQ(dest.BitCount(), 24);
  EXPECT_EQ(PixelAt(dest, 3, 0), (Colour{90, 90, 90}));
  EXPECT_EQ(PixelAt(dest, 3, 1), (Colour{10, 10, 10}));
}

TEST(SwapRedBlue, SwapsPixelsOnlyAndLeavesOtherBitCountsAlone) {
  // A 3-pixel row at 24 bits holds 9 bytes and is padded to 12.
  TFastDIB bmp = QuadrantPicture(3, 2);  // 9 bytes of pixels, 3 of padding a row
  for (int y = 0; y < 2; ++y) std::memset(bmp.Scanline(y) + 9, 0xEE, 3);
  SwapRedBlue(bmp);
  EXPECT_EQ(PixelAt(bmp, 0, 0), (Colour{255, 0, 0}));  // red became blue
  EXPECT_EQ(PixelAt(bmp, 0, 1), (Colour{0, 0, 255}));
  for (int y = 0; y < 2; ++y) {
    for (int i = 9; i < 12; ++i) EXPECT_EQ(bmp.Scanline(y)[i], 0xEE);
  }
  TFastDIB grey(3, 2, 8);
  std::memset(grey.Bits(), 7, grey.ImageSize());
  // A marker in byte 0 would show up in byte 2 if the 8-bit bitmap were swapped.
  grey.Bits()[0] = 1;
  SwapRedBlue(grey);
  EXPECT_EQ(grey.Bits()[0], 1);
  EXPECT_EQ(grey.Bits()[2], 7);
}

TEST(Create24BitBitmap, IsAnEmptyTwentyFourBitBitmap) {
  const std::unique_ptr<TBitmap> bmp = Create24BitBitmap();
  EXPECT_EQ(bmp->BitCount(), 24);
  EXPECT_TRUE(bmp->IsEmpty());
}

TEST(CopyFromCanvas, CopiesABlockInPictureCoordinates) {
  const TFastDIB canvas = QuadrantPicture(8, 8);
  TFastDIB dc(4, -4, 24);
  // Source (4, 4) with a 4x4 block is the bottom-right quadrant.
  EXPECT_TRUE(CopyFromCanvas(dc, 0, 0, 4, 4, canvas, 4, 4));  // the white quadrant
  EXPECT_EQ(PixelAt(dc, 0, 0), kWhite);
  // Copies a 2x2 red block to (2, 0); pixel (1, 1) lies outside it and keeps the white of the
  // first copy.
  EXPECT_TRUE(CopyFromCanvas(dc, 2, 0, 2, 2, canvas, 0, 0));
  EXPECT_EQ(PixelAt(dc, 3, 1), kRed);
  EXPECT_EQ(PixelAt(dc, 1, 1), kWhite);
  // A negative width fails.
  EXPECT_FALSE(CopyFromCanvas(dc, 0, 0, -1, 4, canvas, 0, 0));
}

}  // namespace
