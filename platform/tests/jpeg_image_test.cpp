/*
 * Checks TJPEGImage in both directions. Compress turns a 24-bit TFastDIB into JPEG bytes held by
 * the image. Decoding takes LoadFromMemory, an optional SetScale, a bitmap sized to Width, Height
 * and PixelBits, then DecodeInto. TurboJPEG is the reference on both sides: Decode reads what
 * Compress made, and Jpeg builds inputs whose decoded pixels are compared with TurboJPEG's own.
 * The tests show that a decode, successful or refused, leaves nothing loaded, so each decode needs
 * a fresh load; damaged, truncated or over-long inputs must be refused.
 */
#include "platform/jpeg_image.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

#include "platform/tests/jpeg_bytes.h"

namespace ostravix {
namespace {

// A picture with a red top half and a blue bottom half, written through picture rows.
TFastDIB Halves(int width, int height) {
  TFastDIB bmp(width, height, 24);
  for (int y = 0; y < bmp.AbsHeight(); ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = bmp.PictureRow(y) + 3 * x;
      const bool top = y < bmp.AbsHeight() / 2;
      // Bytes are blue, green, red: the top half gets red's 255 in byte 2, the bottom half blue's
      // 255 in byte 0, and green stays 0.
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

// Decodes the image's bytes with TurboJPEG into tightly packed top-down rows; on an unreadable
// header it returns width and height 0 and no pixels.
Decoded Decode(const TJPEGImage& image) {
  Decoded d;
  tjhandle h = tjInitDecompress();
  int sub = 0, cs = 0;
  if (tjDecompressHeader3(h, image.Data(), image.Size(), &d.width, &d.height, &sub, &cs) == 0) {
    d.bgr.resize(size_t(d.width) * size_t(d.height) * 3);
    // Pitch 0 makes TurboJPEG use width times three bytes a row, matching the packed vector.
    tjDecompress2(h, image.Data(), image.Size(), d.bgr.data(), d.width, 0, d.height, TJPF_BGR, 0);
  }
  tjDestroy(h);
  return d;
}

TEST(JPEGImage, CompressesEitherRowOrderUpright) {
  // Both row orders and both performance settings must give the same upright 40 x 32 picture.
  for (int height : {32, -32}) {
    for (TJPEGPerformance performance : {jpBestQuality, jpBestSpeed}) {
      TJPEGImage image;
      image.Performance = performance;
      ASSERT_TRUE(image.Compress(Halves(40, height)));
      const Decoded d = Decode(image);
      ASSERT_EQ(d.width, 40);
      ASSERT_EQ(d.height, 32);
      // The samples lie at column 20, rows 4 and 28, well away from the colour change at row 16;
      // the loose thresholds allow for lossy coding.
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
  // A 64 x 64 two-colour picture must come out larger at the clamped 100 than at quality 5.
  EXPECT_GT(image.Size(), low);
  image.CompressionQuality = -3;  // taken as 1
  EXPECT_TRUE(image.Compress(bmp));
}

TEST(JPEGImage, RefusesWhatItCannotCompressAndKeepsNoJPEG) {
  TJPEGImage image;
  ASSERT_TRUE(image.Compress(Halves(8, 8)));
  // An 8-bit bitmap is refused, and the refusal also discards the JPEG from the earlier success.
  EXPECT_FALSE(image.Compress(TFastDIB(8, 8, 8)));
  EXPECT_EQ(image.Data(), nullptr);
  EXPECT_EQ(image.Size(), 0u);
  EXPECT_FALSE(image.Compress(TFastDIB()));
}

TEST(JPEGImage, AnErrorOfTheLibraryIsAnAnswerAndTheImageStaysUsable) {
  TJPEGImage image;
  // The cap is raised only for this SetSize and put back before the ASSERT, so a failure cannot
  // leave later tests with the raised cap.
  TFastDIB::SetMaxDimension(70000);
  TFastDIB wider;
  const bool made = wider.SetSize(66000, 1, 24);  // beyond JPEG's 65500 pixels a side
  TFastDIB::SetMaxDimension(TFastDIB::kDefaultMaxDimension);
  ASSERT_TRUE(made);
  // The library's refusal shows as false and an empty image, and the next Compress must work as
  // usual.
  EXPECT_FALSE(image.Compress(wider));
  EXPECT_EQ(image.Size(), 0u);
  ASSERT_TRUE(image.Compress(Halves(16, 16)));
  EXPECT_EQ(Decode(image).width, 16);
}

TEST(JPEGImage, ReusesItsBufferAcrossSizes) {
  TJPEGImage image;
  // The sizes shrink and grow in turn, so each compress must fit its output whatever the previous
  // one left.
  for (int side : {64, 8, 128, 1}) {
    ASSERT_TRUE(image.Compress(Halves(side, side))) << side;
    EXPECT_EQ(Decode(image).width, side);
  }
}

// A JPEG of the bitmap by TurboJPEG; progressive on request.
std::vector<uint8_t> Jpeg(const TFastDIB& bmp, bool progressive = false) {
  tjhandle h = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const bool grey = bmp.BitCount() == 8;
  // TJFLAG_BOTTOMUP tells TurboJPEG that memory row 0 is the picture's bottom, so bottom-up
  // bitmaps encode upright; the pitch is RowLength to skip row padding.
  const int flags = (bmp.IsTopDown() ? 0 : TJFLAG_BOTTOMUP) | (progressive ? TJFLAG_PROGRESSIVE : 0);
  tjCompress2(h, bmp.Bits(), bmp.Width(), bmp.RowLength(), bmp.AbsHeight(), grey ? TJPF_GRAY : TJPF_BGR, &out, &size,
              grey ? TJSAMP_GRAY : TJSAMP_420, 90, flags);
  std::vector<uint8_t> jpeg(out, out + size);
  tjFree(out);
  tjDestroy(h);
  return jpeg;
}

bool LoadAndDecode(TJPEGImage& image, const std::vector<uint8_t>& jpeg, TFastDIB& out, int height) {
  if (!image.LoadFromMemory(jpeg.data(), jpeg.size())) return false;
  // The sign of height picks the output's row order, while width, absolute height and bit depth
  // come from the loaded image.
  if (!out.SetSize(image.Width(), height < 0 ? -image.Height() : image.Height(), image.PixelBits())) return false;
  return image.DecodeInto(out);
}

TEST(JPEGImage, DecodesUprightIntoEitherRowOrder) {
  TJPEGImage image;
  for (bool progressive : {false, true}) {
    for (int height : {32, -32}) {
      const auto jpeg = Jpeg(Halves(40, 32), progressive);
      TFastDIB out;
      ASSERT_TRUE(LoadAndDecode(image, jpeg, out, height)) << progressive << height;
      ASSERT_EQ(out.BitCount(), 24);
      // Row 4 is in the red top half and row 28 in the blue bottom half, whichever row order the
      // bitmap uses.
      EXPECT_GT(out.PictureRow(4)[20 * 3 + 2], 200);
      EXPECT_GT(out.PictureRow(28)[20 * 3 + 0], 200);
      // Because the decode unloads, each pass of the loop loads again into the same image object.
      EXPECT_EQ(image.Width(), 0);  // unloaded after the decode
    }
  }
}

TEST(JPEGImage, GreyJpegDecodesTo8Bits) {
  TFastDIB grey(16, -8, 8);
  // The source is top-down grey, with rows 0 to 3 at 30 and rows 4 to 7 at 220; the decode below
  // goes into a bottom-up bitmap.
  for (int y = 0; y < 8; ++y) std::memset(grey.PictureRow(y), y < 4 ? 30 : 220, 16);
  TJPEGImage image;
  const auto jpeg = Jpeg(grey);
  ASSERT_TRUE(image.LoadFromMemory(jpeg.data(), jpeg.size()));
  EXPECT_EQ(image.PixelBits(), 8);
  TFastDIB out(16, 8, 8);
  ASSERT_TRUE(image.DecodeInto(out));
  // A tolerance of 4 allows for lossy coding of the two flat bands.
  EXPECT_NEAR(out.PictureRow(0)[3], 30, 4);
  EXPECT_NEAR(out.PictureRow(7)[3], 220, 4);
}

// Byte for byte TurboJPEG's picture, at every scale and in either row order.
TEST(JPEGImage, ScaledDecodeGivesLibjpegsScaledPicture) {
  TJPEGImage image;
  for (bool progressive : {false, true}) {
    const auto jpeg = Jpeg(Halves(61, 45), progressive);
    // Each scale divides both sides and rounds up: 61 x 45 gives 31 x 23 at 1/2, 16 x 12 at 1/4
    // and 8 x 6 at 1/8.
    for (auto [scale, w, h] : {std::tuple{1, 61, 45}, {2, 31, 23}, {4, 16, 12}, {8, 8, 6}}) {
      std::vector<uint8_t> expected(size_t(w) * size_t(h) * 3);
      tjhandle t = tjInitDecompress();
      // Asking TurboJPEG for exactly w x h makes it decode at the matching scale, which gives the
      // reference rows.
      ASSERT_EQ(tjDecompress2(t, jpeg.data(), jpeg.size(), expected.data(), w, 0, h, TJPF_BGR, 0), 0);
      tjDestroy(t);
      for (int order : {-1, 1}) {
        SCOPED_TRACE(testing::Message() << "1/" << scale << (progressive ? " progressive" : "")
                                        << (order < 0 ? " top-down" : " bottom-up"));
        // The image is loaded again for each order because the previous decode unloaded it, and
        // SetScale applies to that load only.
        ASSERT_TRUE(image.LoadFromMemory(jpeg.data(), jpeg.size()));
        ASSERT_TRUE(image.SetScale(scale));
        ASSERT_EQ(image.Width(), w);
        ASSERT_EQ(image.Height(), h);
        TFastDIB out(w, order * h, 24);
        ASSERT_TRUE(image.DecodeInto(out));
        for (int y = 0; y < h; ++y) {
          // Only w * 3 bytes a row are compared, which leaves the bitmap's padding out; picture
          // row y must equal reference row y.
          ASSERT_EQ(std::memcmp(out.PictureRow(y), expected.data() + size_t(y) * size_t(w) * 3, size_t(w) * 3), 0)
              << y;
        }
      }
    }
  }
}

TEST(JPEGImage, SetScaleTakesOnlyLibjpegsScalesOfALoadedPicture) {
  const auto jpeg = Jpeg(Halves(64, 48));
  TJPEGImage image;
  EXPECT_FALSE(image.SetScale(2));  // nothing loaded
  ASSERT_TRUE(image.LoadFromMemory(jpeg.data(), jpeg.size()));
  // Only 1, 2, 4 and 8 succeed in the test above, and a refused scale leaves the full width in
  // place.
  for (int scale : {0, 3, 16, -2}) EXPECT_FALSE(image.SetScale(scale)) << scale;
  EXPECT_EQ(image.Width(), 64);
  ASSERT_TRUE(image.SetScale(4));
  // Scale 4 gives 64 / 4 = 16.
  EXPECT_EQ(image.Width(), 16);
  TFastDIB full(64, 48, 24);
  EXPECT_FALSE(image.DecodeInto(full));  // the bitmap must have the scaled size
  // A new load starts at the full size again.
  EXPECT_TRUE(LoadAndDecode(image, jpeg, full, 48));
}

TEST(JPEGImage, DecodeRefusesABitmapOfAnotherGeometry) {
  const auto jpeg = Jpeg(Halves(16, 16));
  TJPEGImage image;
  // Each case is off by one in height, in width, or in bit depth from the 16 x 16 colour picture.
  for (auto [w, h, bits] : {std::tuple{16, 15, 24}, {15, 16, 24}, {16, 16, 8}}) {
    ASSERT_TRUE(image.LoadFromMemory(jpeg.data(), jpeg.size()));
    TFastDIB out(w, h, bits);
    EXPECT_FALSE(image.DecodeInto(out));
  }
  TFastDIB out(16, 16, 24);
  // The last pass loaded and was refused, so a refused DecodeInto also drops the loaded picture.
  EXPECT_FALSE(image.DecodeInto(out));  // nothing loaded
  EXPECT_TRUE(LoadAndDecode(image, jpeg, out, 16));
}

TEST(JPEGImage, DamagedOrMissingDataIsRefused) {
  const auto jpeg = Jpeg(Halves(64, 64));
  TJPEGImage image;
  TFastDIB out;
  // Two thirds of the bytes keep the header, so the failure may come at load or at decode;
  // LoadAndDecode reports either one as false.
  const std::vector<uint8_t> truncated(jpeg.begin(), jpeg.begin() + long(jpeg.size() * 2 / 3));
  EXPECT_FALSE(LoadAndDecode(image, truncated, out, 64));
  const std::vector<uint8_t> garbage(200, 0xAB);
  EXPECT_FALSE(image.LoadFromMemory(garbage.data(), garbage.size()));
  // An empty buffer and a null pointer are both refused.
  EXPECT_FALSE(image.LoadFromMemory(jpeg.data(), 0));
  EXPECT_FALSE(image.LoadFromMemory(nullptr, 10));
  // A loaded picture that is never decoded is dropped by the next load.
  ASSERT_TRUE(image.LoadFromMemory(jpeg.data(), jpeg.size()));
  EXPECT_TRUE(LoadAndDecode(image, jpeg, out, 64));
}

// libjpeg would go on over made-up filler through every row the header claims; the decode
// ends at the first lost data instead, leaving the rows below it unwritten.
TEST(JPEGImage, DecodingStopsAtTheFirstLostData) {
  // Every byte is set to this value first, so a row that still holds it in full was never written.
  constexpr uint8_t kUnwritten = 0x5A;
  const auto jpeg = Jpeg(Halves(64, 64));
  // The scan is cut 30% of the way in, so the lower rows have no data at all.
  const std::vector<uint8_t> cut = test::CutInsideScan(jpeg, 0.3);
  std::vector<uint8_t> closed = cut;  // an end marker inside the picture data
  // An end-of-image marker makes the input look complete; the decode must still fail.
  closed.insert(closed.end(), {0xFF, 0xD9});
  for (const auto& [name, bytes] : {std::pair{"cut", cut}, std::pair{"cut and closed", closed}}) {
    TJPEGImage image;
    ASSERT_TRUE(image.LoadFromMemory(bytes.data(), bytes.size())) << name;
    TFastDIB out(64, -64, 24);
    std::memset(out.Bits(), kUnwritten, out.ImageSize());
    EXPECT_FALSE(image.DecodeInto(out)) << name;
    // The bitmap is top-down, so picture row 63 is the last row in memory, which the cut data
    // cannot reach.
    const uint8_t* bottom = out.PictureRow(63);
    EXPECT_TRUE(std::all_of(bottom, bottom + 64 * 3, [](uint8_t b) { return b == kUnwritten; })) << name;
  }
}

// The progressive JPEG with its last scan repeated until it holds `scans` scans.
std::vector<uint8_t> WithRepeatedLastScan(const std::vector<uint8_t>& jpeg, int scans) {
  // Records where the last start-of-scan marker is and how many there are; the final two bytes are
  // taken as the end-of-image marker.
  size_t lastScan = 0;
  int count = 0;
  for (size_t i = 0; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) lastScan = i, ++count;
  }
  const size_t end = jpeg.size() - 2;  // EOI
  std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + long(end));
  // Copies from the last scan's marker up to the end marker once for each scan still missing: with
  // c scans found, that is scans - c copies, and none when c already reaches scans.
  for (int i = count; i < scans; ++i) out.insert(out.end(), jpeg.begin() + long(lastScan), jpeg.begin() + long(end));
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

TEST(JPEGImage, PictureWithTooManyScansIsRefused) {
  const auto jpeg = Jpeg(Halves(16, 16), true);
  TJPEGImage image;
  TFastDIB out;
  // Exactly kMaxScans scans decode, and one more is refused, at load or at decode.
  EXPECT_TRUE(LoadAndDecode(image, WithRepeatedLastScan(jpeg, TJPEGImage::kMaxScans), out, 16));
  EXPECT_FALSE(LoadAndDecode(image, WithRepeatedLastScan(jpeg, TJPEGImage::kMaxScans + 1), out, 16));
}

}  // namespace
}  // namespace ostravix
