/*
 * Tests the JPEG codec interface against libjpeg-turbo's TurboJPEG API. Pictures are compressed by
 * TurboJPEG, read with JPEGRead or JPEGReadScaled, then decoded with JPEGDecode. They are checked
 * by colour at sampled spots or byte for byte against TurboJPEG's own decode. Every decode target
 * holds 24-bit BGR rows padded to four bytes and pre-filled with a sentinel, so bytes the decoder
 * never wrote stay visible. The fixture's cases forge headers and cut streams to check that bad
 * input is refused from the header or stops at the lost data, and that the handle keeps working
 * afterwards.
 */
#include "outside/codec_jpeg.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/tests/jpeg_bytes.h"

namespace {

// Fills every decode target before the call; any byte still holding it afterwards was never
// written, which is how padding and unreached rows are checked.
constexpr uint8_t kSentinel = 0xAB;

// Bytes in one padded row: three per pixel rounded up to a multiple of four, e.g. width 37 gives
// 111 rounded to 112, and width 1 gives 4.
int RowLength(int width) { return (width * 3 + 3) & ~3; }

// One pixel in memory order, blue first, matching TJPF_BGR and the decoder's output.
struct Colour {
  uint8_t b, g, r;
};

// Quadrants of a picture: red top-left, green top-right, blue bottom-left, white
// bottom-right; rows padded as the codec expects.
std::vector<uint8_t> Quadrants(int width, int height) {
  // Listed as b, g, r, so {0, 0, 255} is red and {255, 0, 0} is blue; padding bytes stay 0.
  const Colour colours[4] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}};
  std::vector<uint8_t> pixels(size_t(RowLength(width)) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The index is 2 for the bottom half plus 1 for the right half; for width 37 the right half
      // starts at column 18 (37 / 2).
      const Colour& c = colours[(y >= height / 2) * 2 + (x >= width / 2)];
      uint8_t* p = &pixels[size_t(y) * RowLength(width) + 3 * x];
      p[0] = c.b, p[1] = c.g, p[2] = c.r;
    }
  }
  return pixels;
}

// A JPEG made by libjpeg-turbo's own compressor, the reference the decoder must read.
std::vector<uint8_t> ReferenceJpeg(const uint8_t* pixels, int width, int pitch, int height, int format, int subsampling,
                                   int flags = 0) {
  // Out starts null and size 0, so TurboJPEG allocates the output itself at quality 95; it is
  // copied into a vector so the TurboJPEG buffer can be released with tjFree at once.
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(tjCompress2(tj, pixels, width, pitch, height, format, &out, &size, subsampling, 95, flags), 0);
  std::vector<uint8_t> jpeg(out, out + size);
  tjFree(out);
  tjDestroy(tj);
  return jpeg;
}

// Lets unique_ptr free a codec handle on every exit path, including a failed ASSERT that returns
// early from a test.
struct DecoderDeleter {
  void operator()(void* h) const { JPEGFreeDecoder(h); }
};
struct EncoderDeleter {
  void operator()(void* h) const { JPEGFreeEncoder(h); }
};
using Decoder = std::unique_ptr<void, DecoderDeleter>;
using Encoder = std::unique_ptr<void, EncoderDeleter>;

// Reads and decodes a JPEG into padded rows pre-filled with the sentinel.
bool Decode(void* decoder, const std::vector<uint8_t>& jpeg, int& width, int& height, std::vector<uint8_t>& pixels) {
  // The header read must come first: it reports the size the buffer is allocated from, and
  // JPEGDecode is refused without it. The buffer is allocated even when the decode then fails, so
  // callers can see how far it got.
  if (!JPEGRead(decoder, jpeg.data(), int32_t(jpeg.size()), &width, &height)) return false;
  pixels.assign(size_t(RowLength(width)) * height, kSentinel);
  return JPEGDecode(decoder, jpeg.data(), int32_t(jpeg.size()), pixels.data());
}

// Decodes a JPEG with a fresh decoder, expecting success at width x height; empty on failure.
std::vector<uint8_t> DecodeExpecting(const std::vector<uint8_t>& jpeg, int w, int h) {
  Decoder decoder(JPEGCreateDecoder());
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
  // A wrong size counts as failure too, so callers need only check for an empty result before
  // sampling pixels.
  if (!Decode(decoder.get(), jpeg, width, height, pixels) || width != w || height != h) {
    ADD_FAILURE() << "decoding failed or gave " << width << "x" << height << " for " << w << "x" << h;
    pixels.clear();
  }
  return pixels;
}

void ExpectColourNear(const std::vector<uint8_t>& pixels, int width, int x, int y, Colour c) {
  // A tolerance of 12 per channel leaves room for lossy compression; callers sample spots a few
  // pixels inside each quadrant, away from the colour edges.
  const uint8_t* p = &pixels[size_t(y) * RowLength(width) + 3 * x];
  EXPECT_NEAR(p[0], c.b, 12) << x << "," << y;
  EXPECT_NEAR(p[1], c.g, 12) << x << "," << y;
  EXPECT_NEAR(p[2], c.r, 12) << x << "," << y;
}

TEST(CodecJPEG, DecodesAColourPictureUprightIntoPaddedBgrRows) {
  const int w = 37, h = 22;  // 111 pixel bytes, 1 padding byte a row
  const auto source = Quadrants(w, h);
  // Pitch RowLength(w) tells TurboJPEG the source rows carry the same padding the decoder uses.
  const auto jpeg = ReferenceJpeg(source.data(), w, RowLength(w), h, TJPF_BGR, TJSAMP_444);
  const auto pixels = DecodeExpecting(jpeg, w, h);
  ASSERT_FALSE(pixels.empty());
  ExpectColourNear(pixels, w, 4, 3, {0, 0, 255});
  ExpectColourNear(pixels, w, w - 4, 3, {0, 255, 0});
  ExpectColourNear(pixels, w, 4, h - 3, {255, 0, 0});
  ExpectColourNear(pixels, w, w - 4, h - 3, {255, 255, 255});
  // Byte 111 is the single padding byte of each 112-byte row; it must keep the sentinel, so the
  // decoder writes pixel bytes only.
  for (int y = 0; y < h; ++y) EXPECT_EQ(pixels[size_t(y) * RowLength(w) + 111], kSentinel) << "padding of row " << y;
}

TEST(CodecJPEG, DecodesAGreyPictureAsTwentyFourBitGrey) {
  const int w = 16, h = 8;
  std::vector<uint8_t> grey(size_t(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) grey[size_t(y) * w + x] = uint8_t(x < w / 2 ? 40 : 200);
  }
  // One byte per pixel with pitch w and TJSAMP_GRAY gives a one-component JPEG; the left half is
  // 40 and the right half 200.
  const auto jpeg = ReferenceJpeg(grey.data(), w, w, h, TJPF_GRAY, TJSAMP_GRAY);
  const auto pixels = DecodeExpecting(jpeg, w, h);
  ASSERT_FALSE(pixels.empty());
  ExpectColourNear(pixels, w, 1, 1, {40, 40, 40});
  ExpectColourNear(pixels, w, w - 2, h - 2, {200, 200, 200});
  // Pixel 5 of row 0 starts at byte 15; its three channels must be equal, since grey is widened to
  // three identical bytes.
  const uint8_t* p = &pixels[3 * 5];
  EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]);
}

TEST(CodecJPEG, EncodesPicturesThatDecodeBack) {
  for (auto [w, h] : {std::pair{8, 8}, std::pair{33, 17}, std::pair{1, 1}}) {
    const auto source = Quadrants(w, h);
    Encoder encoder(JPEGCreateEncoder());
    // The capacity is the raw picture size plus 4096; size goes in as that capacity and comes back
    // as the bytes written, which the vector is trimmed to.
    std::vector<uint8_t> jpeg(4096 + size_t(RowLength(w)) * h);
    int32_t size = int32_t(jpeg.size());
    ASSERT_TRUE(JPEGEncode(encoder.get(), source.data(), w, h, QRV_JPEG_FORMAT_BGR24, 90, jpeg.data(), &size)) << w;
    ASSERT_GT(size, 0);
    jpeg.resize(size_t(size));
    // 0xFF 0xD8 is the JPEG start-of-image marker.
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);

    const auto pixels = DecodeExpecting(jpeg, w, h);
    // Of the three sizes only 33x17 passes w >= 16, so 8x8 and 1x1 are checked only for decoding
    // back at their own size.
    if (w >= 16 && !pixels.empty()) {
      ExpectColourNear(pixels, w, 2, 2, {0, 0, 255});
      ExpectColourNear(pixels, w, w - 3, h - 3, {255, 255, 255});
    }
  }
}

TEST(CodecJPEG, AnEncoderIsReusableAfterARefusal) {
  const auto source = Quadrants(64, 64);
  Encoder encoder(JPEGCreateEncoder());
  std::vector<uint8_t> jpeg(65536);
  int32_t size = 100;  // far too small for the picture
  EXPECT_FALSE(JPEGEncode(encoder.get(), source.data(), 64, 64, QRV_JPEG_FORMAT_BGR24, 70, jpeg.data(), &size));
  // A refused encode leaves size at the caller's capacity rather than a partial length, and the
  // same encoder then succeeds once given room.
  EXPECT_EQ(size, 100);
  size = int32_t(jpeg.size());
  EXPECT_TRUE(JPEGEncode(encoder.get(), source.data(), 64, 64, QRV_JPEG_FORMAT_BGR24, 70, jpeg.data(), &size));
}

TEST(CodecJPEG, EncodeRefusesBadArguments) {
  const auto source = Quadrants(8, 8);
  Encoder encoder(JPEGCreateEncoder());
  std::vector<uint8_t> jpeg(4096);
  struct Case {
    int w, h, format;
    int32_t size;
  };
  // Each case breaks one argument: zero width, negative height, format 2, an output capacity of 0,
  // and a width one past QRV_JPEG_MAX_DIMENSION.
  const Case cases[] = {{0, 8, 1, 4096}, {8, -1, 1, 4096}, {8, 8, 2, 4096}, {8, 8, 1, 0}, {QRV_JPEG_MAX_DIMENSION + 1, 1, 1, 4096}};
  for (const Case& c : cases) {
    int32_t size = c.size;
    EXPECT_FALSE(JPEGEncode(encoder.get(), source.data(), c.w, c.h, c.format, 70, jpeg.data(), &size)) << c.w;
  }
  int32_t size = 4096;
  // A null encoder, null source and null size pointer are each refused.
  EXPECT_FALSE(JPEGEncode(nullptr, source.data(), 8, 8, 1, 70, jpeg.data(), &size));
  EXPECT_FALSE(JPEGEncode(encoder.get(), nullptr, 8, 8, 1, 70, jpeg.data(), &size));
  EXPECT_FALSE(JPEGEncode(encoder.get(), source.data(), 8, 8, 1, 70, jpeg.data(), nullptr));
}

// TurboJPEG's decode at one of its scaled sizes, in padded rows: the reference.
std::vector<uint8_t> TurboScaled(const std::vector<uint8_t>& jpeg, int width, int height) {
  // Pre-filled with the sentinel like the codec's buffers, so the padding must match as well.
  std::vector<uint8_t> pixels(size_t(RowLength(width)) * height, kSentinel);
  tjhandle tj = tjInitDecompress();
  // Given a width and height below the picture's, TurboJPEG decodes at its matching scaled size;
  // that output is the reference for the scaled reads.
  EXPECT_EQ(tjDecompress2(tj, jpeg.data(), jpeg.size(), pixels.data(), width, RowLength(width), height, TJPF_BGR, 0), 0);
  tjDestroy(tj);
  return pixels;
}

TEST(CodecJPEG, ScaledReadsDecodeAtTheDCTScaleWithSidesRoundedUp) {
  struct Case {
    int width, height, scale, scaledWidth, scaledHeight;
  };
  // Scaled sides are rounded up: 61 / 2 = 30.5 gives 31, 45 / 8 = 5.6 gives 6, and 7x3 at 1/8
  // still gives 1x1. Scale 1 is the full size.
  const Case cases[] = {{64, 48, 1, 64, 48}, {64, 48, 2, 32, 24}, {64, 48, 4, 16, 12}, {64, 48, 8, 8, 6},
                        {61, 45, 2, 31, 23}, {61, 45, 4, 16, 12}, {61, 45, 8, 8, 6},   {7, 3, 8, 1, 1}};
  // One decoder serves all cases, so each JPEGReadScaled must replace the size left by the one
  // before.
  Decoder decoder(JPEGCreateDecoder());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at 1/" << c.scale);
    const auto source = Quadrants(c.width, c.height);
    const auto jpeg = ReferenceJpeg(source.data(), c.width, RowLength(c.width), c.height, TJPF_BGR, TJSAMP_420);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(JPEGReadScaled(decoder.get(), jpeg.data(), int32_t(jpeg.size()), c.scale, &width, &height));
    ASSERT_EQ(width, c.scaledWidth);
    ASSERT_EQ(height, c.scaledHeight);
    std::vector<uint8_t> pixels(size_t(RowLength(width)) * height, kSentinel);
    ASSERT_TRUE(JPEGDecode(decoder.get(), jpeg.data(), int32_t(jpeg.size()), pixels.data()));
    // Equality covers padding too, since both buffers start as sentinel and neither decoder may
    // write it.
    EXPECT_EQ(pixels, TurboScaled(jpeg, width, height));
  }
}

TEST(CodecJPEG, ScaledReadRefusesOtherScalesAndJPEGReadGoesBackToTheFullSize) {
  const auto source = Quadrants(64, 48);
  const auto jpeg = ReferenceJpeg(source.data(), 64, RowLength(64), 48, TJPF_BGR, TJSAMP_444);
  Decoder decoder(JPEGCreateDecoder());
  int32_t width = -1, height = -1;
  // The cases above accept 1, 2, 4 and 8; zero, a negative scale, 3 and 16 are refused.
  for (int32_t scale : {0, -2, 3, 16}) {
    EXPECT_FALSE(JPEGReadScaled(decoder.get(), jpeg.data(), int32_t(jpeg.size()), scale, &width, &height)) << scale;
  }
  EXPECT_FALSE(JPEGReadScaled(nullptr, jpeg.data(), int32_t(jpeg.size()), 2, &width, &height));
  EXPECT_FALSE(JPEGReadScaled(decoder.get(), jpeg.data(), int32_t(jpeg.size()), 2, nullptr, &height));
  // A refused read leaves nothing to decode.
  std::vector<uint8_t> pixels(size_t(RowLength(64)) * 48, kSentinel);
  EXPECT_FALSE(JPEGDecode(decoder.get(), jpeg.data(), int32_t(jpeg.size()), pixels.data()));

  // After a 1/4 read, a plain JPEGRead sets the decoder back to the full 64x48, and the decode
  // then matches TurboJPEG's full-size output.
  ASSERT_TRUE(JPEGReadScaled(decoder.get(), jpeg.data(), int32_t(jpeg.size()), 4, &width, &height));
  ASSERT_TRUE(JPEGRead(decoder.get(), jpeg.data(), int32_t(jpeg.size()), &width, &height));
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 48);
  ASSERT_TRUE(JPEGDecode(decoder.get(), jpeg.data(), int32_t(jpeg.size()), pixels.data()));
  EXPECT_EQ(pixels, TurboScaled(jpeg, 64, 48));
}

// Each test gets a fresh 64x48 4:2:0 picture and decoder; width_ and height_ start at -7 so a
// refused call that writes them is noticed.
class CodecJPEGBadInput : public ::testing::Test {
protected:
  void SetUp() override {
    source_ = Quadrants(64, 48);
    jpeg_ = ReferenceJpeg(source_.data(), 64, RowLength(64), 48, TJPF_BGR, TJSAMP_420);
  }

  // Copies the reference JPEG with the frame size in its header replaced by width x height.
  std::vector<uint8_t> WithSize(uint16_t width, uint16_t height) const {
    return ostravix::test::WithFrameSize(jpeg_, width, height);
  }

  std::vector<uint8_t> source_, jpeg_;
  Decoder decoder_{JPEGCreateDecoder()};
  int32_t width_ = -7, height_ = -7;
};

// libjpeg would go on over made-up filler through every row the header claims; the decode
// ends at the first lost data instead, leaving the rows below it unwritten.
TEST_F(CodecJPEGBadInput, TruncatedPicturesFailToDecodeAndStopAtTheLostData) {
  // The stream is cut inside its scan data; the second copy also ends with 0xFF 0xD9, the
  // end-of-image marker, so its end looks regular.
  const std::vector<uint8_t> cut = ostravix::test::CutInsideScan(jpeg_, 0.3);
  std::vector<uint8_t> closed = cut;  // an end marker inside the picture data
  closed.insert(closed.end(), {0xFF, 0xD9});
  std::vector<uint8_t> pixels;
  for (const auto& [name, bytes] : {std::pair{"cut", cut}, std::pair{"cut and closed", closed}}) {
    EXPECT_FALSE(Decode(decoder_.get(), bytes, width_, height_, pixels)) << name;
    // The header was read, so all 48 rows were reported and allocated; only the last row's
    // sentinel shows the decode stopped short.
    ASSERT_EQ(height_, 48) << name;
    const auto lastRow = pixels.end() - RowLength(64);
    EXPECT_TRUE(std::all_of(lastRow, pixels.end(), [](uint8_t b) { return b == kSentinel; })) << name;
  }
  // The same handle goes on decoding whole pictures.
  EXPECT_TRUE(Decode(decoder_.get(), jpeg_, width_, height_, pixels));
}

// A few hundred bytes whose header claims the largest picture the library takes: the
// decode ends where the data does, not after 8192 rows of filler.
TEST_F(CodecJPEGBadInput, PatchedHeaderAtTheSizeCapStopsWhereTheDataEnds) {
  // At 8192x8192 the buffer is 24576 x 8192 bytes, about 201 MB of sentinel; its last row must
  // stay untouched.
  const auto jpeg = WithSize(8192, 8192);
  std::vector<uint8_t> pixels;
  EXPECT_FALSE(Decode(decoder_.get(), jpeg, width_, height_, pixels));
  ASSERT_EQ(width_, 8192);
  const auto lastRow = pixels.end() - RowLength(8192);
  EXPECT_TRUE(std::all_of(lastRow, pixels.end(), [](uint8_t b) { return b == kSentinel; }));
}

TEST_F(CodecJPEGBadInput, GarbageAndEmptyInputAreRefused) {
  std::vector<uint8_t> garbage(1000);
  uint32_t seed = 1;
  // A linear congruential sequence gives the same garbage on every run; the top byte of each state
  // is kept.
  for (auto& b : garbage) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
  EXPECT_FALSE(JPEGRead(decoder_.get(), garbage.data(), int32_t(garbage.size()), &width_, &height_));
  // Only the first two bytes, the start-of-image marker, with no frame header after them.
  std::vector<uint8_t> headerOnly(jpeg_.begin(), jpeg_.begin() + 2);
  EXPECT_FALSE(JPEGRead(decoder_.get(), headerOnly.data(), 2, &width_, &height_));
  // Zero, negative and INT32_MIN lengths are refused without the data being read.
  for (int32_t length : {0, -1, INT32_MIN}) {
    EXPECT_FALSE(JPEGRead(decoder_.get(), jpeg_.data(), length, &width_, &height_));
  }
  EXPECT_FALSE(JPEGRead(nullptr, jpeg_.data(), int32_t(jpeg_.size()), &width_, &height_));
  EXPECT_FALSE(JPEGRead(decoder_.get(), nullptr, 10, &width_, &height_));
  EXPECT_FALSE(JPEGRead(decoder_.get(), jpeg_.data(), int32_t(jpeg_.size()), nullptr, &height_));
  EXPECT_EQ(width_, -7);  // nothing reported for refused input
}

TEST_F(CodecJPEGBadInput, PicturesOverTheSizeCapsAreRefusedFromTheHeader) {
  // Either side over the cap, or both at 9000, is refused by JPEGRead from the header alone.
  for (auto [w, h] : {std::pair{QRV_JPEG_MAX_DIMENSION + 1, 16}, std::pair{16, QRV_JPEG_MAX_DIMENSION + 1}, std::pair{9000, 9000}}) {
    const auto jpeg = WithSize(uint16_t(w), uint16_t(h));
    EXPECT_FALSE(JPEGRead(decoder_.get(), jpeg.data(), int32_t(jpeg.size()), &width_, &height_)) << w << "x" << h;
  }
}

TEST_F(CodecJPEGBadInput, SizeCapsHoldForThePictureWhateverTheScale) {
  const auto jpeg = WithSize(9000, 9000);
  // At 1/8 this picture would be 1125x1125, yet it is still refused: the cap applies to the full
  // picture.
  EXPECT_FALSE(JPEGReadScaled(decoder_.get(), jpeg.data(), int32_t(jpeg.size()), 8, &width_, &height_));
}

TEST_F(CodecJPEGBadInput, DecodeWritesOnlyAPictureOfTheSizeReadBefore) {
  std::vector<uint8_t> pixels(size_t(RowLength(64)) * 48, kSentinel);
  EXPECT_FALSE(JPEGDecode(decoder_.get(), jpeg_.data(), int32_t(jpeg_.size()), pixels.data()));  // no JPEGRead yet
  const auto smaller = WithSize(32, 24);
  ASSERT_TRUE(JPEGRead(decoder_.get(), smaller.data(), int32_t(smaller.size()), &width_, &height_));
  // The 64x48 stream does not match the 32x24 size read, so the decode is refused and no byte of
  // the 64x48 buffer is written.
  EXPECT_FALSE(JPEGDecode(decoder_.get(), jpeg_.data(), int32_t(jpeg_.size()), pixels.data()));
  for (uint8_t b : pixels) ASSERT_EQ(b, kSentinel);
  // A zero length is refused even after a successful read.
  EXPECT_FALSE(JPEGDecode(decoder_.get(), jpeg_.data(), 0, pixels.data()));
  // Read at 1/2, then handed a picture whose half is another size.
  ASSERT_TRUE(JPEGReadScaled(decoder_.get(), smaller.data(), int32_t(smaller.size()), 2, &width_, &height_));
  // The smaller picture at 1/2 is 16x12 while jpeg_ at 1/2 is 32x24, so the decode is refused and
  // the buffer stays all sentinel.
  EXPECT_FALSE(JPEGDecode(decoder_.get(), jpeg_.data(), int32_t(jpeg_.size()), pixels.data()));
  for (uint8_t b : pixels) ASSERT_EQ(b, kSentinel);
}

}  // namespace
