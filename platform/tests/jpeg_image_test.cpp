#include "platform/jpeg_image.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstring>
#include <vector>

namespace ostravix {
namespace {

// A picture with a red top half and a blue bottom half, written through picture rows.
TFastDIB Halves(int width, int height) {
  TFastDIB bmp(width, height, 24);
  for (int y = 0; y < bmp.AbsHeight(); ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = bmp.PictureRow(y) + 3 * x;
      const bool top = y < bmp.AbsHeight() / 2;
      p[0] = top ? 0 : 255;
      p[2] = top ? 255 : 0;
      p[1] = 0;
    }
  }
  return bmp;
}

struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> bgr;
};

Decoded Decode(const TJPEGImage& image) {
  Decoded d;
  tjhandle h = tjInitDecompress();
  int sub = 0, cs = 0;
  if (tjDecompressHeader3(h, image.Data(), image.Size(), &d.width, &d.height, &sub, &cs) == 0) {
    d.bgr.resize(size_t(d.width) * size_t(d.height) * 3);
    tjDecompress2(h, image.Data(), image.Size(), d.bgr.data(), d.width, 0, d.height, TJPF_BGR, 0);
  }
  tjDestroy(h);
  return d;
}

TEST(JPEGImage, CompressesEitherRowOrderUpright) {
  for (int height : {32, -32}) {
    for (TJPEGPerformance performance : {jpBestQuality, jpBestSpeed}) {
      TJPEGImage image;
      image.Performance = performance;
      ASSERT_TRUE(image.Compress(Halves(40, height)));
      const Decoded d = Decode(image);
      ASSERT_EQ(d.width, 40);
      ASSERT_EQ(d.height, 32);
      const uint8_t* top = &d.bgr[(4 * 40 + 20) * 3];
      const uint8_t* bottom = &d.bgr[(28 * 40 + 20) * 3];
      EXPECT_GT(top[2], 200) << height;
      EXPECT_LT(top[0], 50) << height;
      EXPECT_GT(bottom[0], 200) << height;
      EXPECT_LT(bottom[2], 50) << height;
    }
  }
}

TEST(JPEGImage, QualityChangesTheSizeAndIsClamped) {
  const TFastDIB bmp = Halves(64, 64);
  TJPEGImage image;
  image.CompressionQuality = 5;
  ASSERT_TRUE(image.Compress(bmp));
  const size_t low = image.Size();
  image.CompressionQuality = 1000;  // taken as 100
  ASSERT_TRUE(image.Compress(bmp));
  EXPECT_GT(image.Size(), low);
  image.CompressionQuality = -3;  // taken as 1
  EXPECT_TRUE(image.Compress(bmp));
}

TEST(JPEGImage, RefusesWhatItCannotCompressAndKeepsNoJPEG) {
  TJPEGImage image;
  ASSERT_TRUE(image.Compress(Halves(8, 8)));
  EXPECT_FALSE(image.Compress(TFastDIB(8, 8, 8)));
  EXPECT_EQ(image.Data(), nullptr);
  EXPECT_EQ(image.Size(), 0u);
  EXPECT_FALSE(image.Compress(TFastDIB()));
}

TEST(JPEGImage, AnErrorOfTheLibraryIsAnAnswerAndTheImageStaysUsable) {
  TJPEGImage image;
  TFastDIB::SetMaxDimension(70000);
  TFastDIB wider;
  const bool made = wider.SetSize(66000, 1, 24);  // beyond JPEG's 65500 pixels a side
  TFastDIB::SetMaxDimension(TFastDIB::kDefaultMaxDimension);
  ASSERT_TRUE(made);
  EXPECT_FALSE(image.Compress(wider));
  EXPECT_EQ(image.Size(), 0u);
  ASSERT_TRUE(image.Compress(Halves(16, 16)));
  EXPECT_EQ(Decode(image).width, 16);
}

TEST(JPEGImage, ReusesItsBufferAcrossSizes) {
  TJPEGImage image;
  for (int side : {64, 8, 128, 1}) {
    ASSERT_TRUE(image.Compress(Halves(side, side))) << side;
    EXPECT_EQ(Decode(image).width, side);
  }
}

}  // namespace
}  // namespace ostravix
