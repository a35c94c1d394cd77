/*
 * Checks the choice of denominator against a table of picture sizes and minimums, each named with
 * its reason, and the upward rounding of JPEGScaledSize.
 */
#include "video/pictures/jpeg_scale.h"

#include <gtest/gtest.h>

namespace ostravix {
namespace {

struct ScaleCase {
  const char* name;
  int32_t width, height, minWidth, minHeight;
  int32_t denominator;
};

TEST(JPEGScale, TheLargestScaleWhosePictureStillReachesTheMinimumIsChosen) {
  // Example, 640x478 for 320x240: 1/2 gives 320x239, one row short, so the full picture, 1, is
  // chosen.
  const ScaleCase cases[] = {
      {"1080p for 320 x 240: 1/4 gives 480 x 270, 1/8 only 240 x 135", 1920, 1080, 320, 240, 4},
      {"1080p for the VCA engine's 360 x 240", 1920, 1080, 360, 240, 4},
      {"VGA for 320 x 240: exactly 1/2", 640, 480, 320, 240, 2},
      {"VGA one pixel short in height", 640, 478, 320, 240, 1},
      {"1/8 when it still fits", 2560, 1920, 320, 240, 8},
      {"1/8 of a 4K picture is 480 x 270", 3840, 2160, 320, 240, 8},
      {"odd sides round up: 2553 / 8 = 319.1 -> 320, 1913 / 8 = 239.1 -> 240", 2553, 1913, 320, 240, 8},
      {"one pixel less falls back to 1/4", 2552, 1913, 320, 240, 4},
      {"odd sides at 1/2: 639 / 2 = 319.5 -> 320", 639, 479, 320, 240, 2},
      {"the narrower side decides: 768 x 576 for 320 x 240", 768, 576, 320, 240, 2},
      {"a tall picture limited by its width", 1000, 4000, 320, 240, 2},
      {"the picture already the engine's size", 320, 240, 320, 240, 1},
      {"a picture smaller than the engine's", 160, 120, 320, 240, 1},
      {"no hint: width 0", 1920, 1080, 0, 240, 1},
      {"no hint: height 0", 1920, 1080, 320, 0, 1},
      {"no hint: negative", 1920, 1080, -320, -240, 1},
      {"a 1 x 1 minimum takes 1/8 of anything", 17, 9, 1, 1, 8},
  };
  // The case name is printed with any failure.
  for (const ScaleCase& c : cases) {
    EXPECT_EQ(ChooseJPEGScaleDenominator(c.width, c.height, c.minWidth, c.minHeight), c.denominator) << c.name;
  }
}

TEST(JPEGScale, ScaledSidesRoundUpAsLibjpegDoes) {
  EXPECT_EQ(JPEGScaledSize(1920, 4), 480);
  EXPECT_EQ(JPEGScaledSize(1080, 8), 135);
  // (1081 + 7) / 8 = 136, so one extra pixel adds a whole scaled pixel.
  EXPECT_EQ(JPEGScaledSize(1081, 8), 136);
  // A side never scales to 0.
  EXPECT_EQ(JPEGScaledSize(1, 8), 1);
  EXPECT_EQ(JPEGScaledSize(7, 2), 4);
  EXPECT_EQ(JPEGScaledSize(7, 1), 7);
}

}  // namespace
}  // namespace ostravix
