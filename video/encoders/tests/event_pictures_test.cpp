/*
 * Checks the event-picture JPEG helpers by encoding quadrant test pictures and decoding the
 * result. The tests cover the bitmap's own size against an asked size, aspect fitting, tiny and
 * grey pictures, and failures that must leave the output as it was.
 */
#include "video/encoders/event_pictures.h"

#include <gtest/gtest.h>

#include <cstring>

#include "video/libraries/codec_jpeg_library.h"
#include "video/tests/scoped_binding.h"
#include "video/tests/test_pictures.h"

using namespace ostravix;
using namespace ostravix::test;

namespace {

TEST(EncodeBitmapJPEG, EncodesAtTheBitmapsOwnSizeUpright) {
  ASSERT_TRUE(CodecJPEGLoaded());
  // Both row orders, with the negative height being top-down, must give the same upright 64x48
  // JPEG.
  for (int height : {48, -48}) {
    const TFastDIB bmp = QuadrantPicture(64, height);
    TBytes jpeg;
    ASSERT_TRUE(EncodeBitmapJPEG(bmp, jpeg, -1, -1, false, 70));
    const DecodedJPEG decoded = DecodeJPEG(jpeg);
    EXPECT_EQ(decoded.width, 64);
    EXPECT_EQ(decoded.height, 48);
    EXPECT_TRUE(decoded.ShowsQuadrants()) << "height " << height;
  }
}

TEST(EncodeBitmapJPEG, ScalesToTheAskedSizeAndKeepsTheAspectRatioWhenAsked) {
  const TFastDIB bmp = QuadrantPicture(64, 48);
  struct Case {
    int32_t width, height;
    bool keep;
    int expectWidth, expectHeight;
  };
  // With keep set, 64x48 into 32x32 gives 32x24. A height of -1 takes the bitmap's 48, so 32x48
  // again gives 32x24. Asking 200x100 without keep still gives 64x48, so the picture is not
  // enlarged.
  for (const Case& c : {Case{32, 32, false, 32, 32}, Case{32, 32, true, 32, 24}, Case{32, -1, true, 32, 24},
                        Case{200, 100, false, 64, 48}}) {
    TBytes jpeg;
    ASSERT_TRUE(EncodeBitmapJPEG(bmp, jpeg, c.width, c.height, c.keep, 70));
    const DecodedJPEG decoded = DecodeJPEG(jpeg);
    EXPECT_EQ(decoded.width, c.expectWidth) << c.width << "x" << c.height << " keep " << c.keep;
    EXPECT_EQ(decoded.height, c.expectHeight) << c.width << "x" << c.height << " keep " << c.keep;
    EXPECT_TRUE(decoded.ShowsQuadrants());
  }
}

TEST(EncodeBitmapJPEG, TinyPicturesGetTheirJPEG) {
  for (int side : {1, 2, 8}) {
    const TFastDIB bmp = QuadrantPicture(side, side);
    TBytes jpeg;
    ASSERT_TRUE(EncodeBitmapJPEG(bmp, jpeg, -1, -1, false, 100)) << side;
    const DecodedJPEG decoded = DecodeJPEG(jpeg);
    EXPECT_EQ(decoded.width, side);
    EXPECT_EQ(decoded.height, side);
  }
}

TEST(EncodeBitmapJPEG, WithoutTheJPEGLibraryAnswersFalseAndLeavesTheDataAlone) {
  // The binding is held for the whole test, so both calls run while the JPEG library counts as
  // absent.
  ScopedBinding absent(CodecJPEGLibrary());
  const TFastDIB bmp = QuadrantPicture(16, 16);
  TBytes data{1, 2, 3};
  EXPECT_FALSE(EncodeBitmapJPEG(bmp, data, -1, -1, false, 70));
  EXPECT_EQ(data, (TBytes{1, 2, 3}));
  TBuffer buffer;
  EXPECT_FALSE(EncodeBitmapJPEGToBuffer(bmp, buffer, -1, -1, false, 70));
  // On failure the buffer form, too, is left with nothing in it.
  EXPECT_EQ(buffer.GetSize(), 0);
}

TEST(EncodeBitmapJPEG, AnEmptyBitmapGetsNoPicture) {
  const TFastDIB empty;
  TBytes data{9};
  // Even with the aspect ratio kept, a 0x0 bitmap yields no JPEG and the data stays as given.
  EXPECT_FALSE(EncodeBitmapJPEG(empty, data, -1, -1, true, 70));
  EXPECT_EQ(data, TBytes{9});
}

TEST(EncodeBitmapJPEG, GreyPicturesAreEncodedToo) {
  TFastDIB grey(16, 16, 8);
  std::memset(grey.Bits(), 128, grey.ImageSize());
  TBytes jpeg;
  ASSERT_TRUE(EncodeBitmapJPEG(grey, jpeg, -1, -1, false, 90));
  const DecodedJPEG decoded = DecodeJPEG(jpeg);
  ASSERT_EQ(decoded.width, 16);
  // The centre pixel must come back within 4 of the 128 grey in each channel.
  EXPECT_TRUE(Near(decoded.At(8, 8), Colour{128, 128, 128}, 4));
}

}  // namespace
