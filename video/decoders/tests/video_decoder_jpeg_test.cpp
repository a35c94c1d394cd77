#include "video/decoders/video_decoder_jpeg.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/dynamic_library.h"
#include "platform/tests/jpeg_bytes.h"
#include "video/decoders/dynamic_video_decoder.h"
#include "video/libraries/codecs_library.h"
#include "video/libraries/ijl15_library.h"
#include "video/tests/frame_bytes.h"
#include "video/tests/scoped_binding.h"
#include "video/tests/temp_decoder_switches.h"
#include "video/tests/test_pictures.h"

namespace ostravix {
namespace {

using test::DecodedJPEG;
using Bytes = std::vector<uint8_t>;

// The Intel JPEG Library's stand-in, built with the tests.
constexpr const char* kIJLFixture = "VideoIJLDecode.dll";

using test::Concat;
using test::kDewarpInfoBlock;
using test::kInterlaceBlock;

TVideoFrame Frame(const Bytes& bytes, uint16_t frameType = 1) { return test::Frame(bytes, frameType); }

Bytes CmykJpeg(int width, int height) {
  Bytes pixels(size_t(width) * size_t(height) * 4, 0x40);
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  tjCompress2(handle, pixels.data(), width, 0, height, TJPF_CMYK, &out, &size, TJSAMP_444, 90, 0);
  Bytes jpeg(out, out + size);
  tjFree(out);
  tjDestroy(handle);
  return jpeg;
}

// A picture of two stacked halves whose rows all differ, so a weave shows row by row.
TFastDIB StripedPicture(int width, int height) {
  TFastDIB bmp(width, -height, 24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = bmp.PictureRow(y) + 3 * x;
      p[0] = uint8_t(y * 7), p[1] = uint8_t(y < height / 2 ? 40 : 210), p[2] = uint8_t(255 - y * 5);
    }
  }
  return bmp;
}

// Restores the bitmap size cap however a test ends.
class ScopedMaxDimension {
public:
  explicit ScopedMaxDimension(int value) : saved_(TFastDIB::MaxDimension()) { TFastDIB::SetMaxDimension(value); }
  ~ScopedMaxDimension() { TFastDIB::SetMaxDimension(saved_); }

private:
  int saved_;
};

struct DecoderKind {
  const char* name;
  TVideoDecoderType type;
  TBitmapOrientation orientation;
  int greyBits;         // bit count of a greyscale JPEG's bitmap
  bool readsMetadata;   // looks for the metadata block in front of the frame
};

void PrintTo(const DecoderKind& kind, std::ostream* os) { *os << kind.name; }

const DecoderKind kIJL15{"IJL15", vdJPEGIJL15, boBottomUp, 8, true};
const DecoderKind kIPP{"IPP", vdJPEGIPP, boTopDown, 24, true};
const DecoderKind kNative{"Native", vdJPEGNative, boBottomUp, 8, false};

class JpegDecoderTest : public testing::TestWithParam<DecoderKind> {
protected:
  void SetUp() override {
    ASSERT_TRUE(IJL15Loaded()) << "stand-in library missing";
    ResetFixtureCalls();
    decoder_ = CreateActivatedVideoDecoder(GetParam().type);
    ASSERT_NE(decoder_, nullptr);
    ASSERT_TRUE(decoder_->IsReady());
  }

  TDecodeResult Decode(const Bytes& bytes) { return decoder_->DecodeVideoFrame(Frame(bytes), &output_); }

  static int32_t FixtureCalls(const char* name) {
    auto calls = reinterpret_cast<int32_t (*)()>(GetProcAddress(IJL15Library().Handle(), name));
    return calls ? calls() : -1;
  }
  static void ResetFixtureCalls() {
    auto reset = reinterpret_cast<void (*)()>(GetProcAddress(IJL15Library().Handle(), "FixtureResetCalls"));
    if (reset) reset();
  }

  void ExpectOrientation() const { EXPECT_EQ(output_.IsTopDown(), GetParam().orientation == boTopDown); }

  test::TempDecoderSwitches switches_;
  test::ScopedBinding<TIJL15Entries> ijl_{IJL15Library(), kIJLFixture};
  std::unique_ptr<TVideoDecoder> decoder_;
  TFastDIB output_;
};

TEST_P(JpegDecoderTest, ColourJpegGivesAnUpright24BitPicture) {
  const Bytes jpeg = test::EncodeJPEG(test::QuadrantPicture(64, 48));
  ASSERT_EQ(Decode(jpeg), drOK);
  EXPECT_EQ(output_.Width(), 64);
  EXPECT_EQ(output_.AbsHeight(), 48);
  EXPECT_EQ(output_.BitCount(), 24);
  ExpectOrientation();
  for (int y : {0, 12, 35, 47}) {
    for (int x : {0, 16, 47, 63}) {
      EXPECT_TRUE(test::Near(test::PixelAt(output_, x, y), test::QuadrantColour(x, y, 64, 48), 24)) << x << "," << y;
    }
  }
}

TEST_P(JpegDecoderTest, GreyJpegGivesTheDecodersBitCount) {
  const Bytes jpeg = test::EncodeJPEG(test::GreyQuadrantPicture(40, 30));
  // A bitmap of the right size whose palette was changed: the grey ramp comes back.
  ASSERT_TRUE(output_.SetSize(40, GetParam().orientation == boTopDown ? -30 : 30, GetParam().greyBits));
  output_.Colors()[7] = {1, 2, 3, 0};
  ASSERT_EQ(Decode(jpeg), drOK);
  EXPECT_EQ(output_.BitCount(), GetParam().greyBits);
  ExpectOrientation();
  if (output_.BitCount() == 8) {
    for (int i = 0; i < 256; ++i) {
      const uint8_t v = uint8_t(i);
      EXPECT_EQ(output_.Colors()[size_t(i)], (TFColorA{v, v, v, 0})) << i;
    }
  }
  for (int y : {0, 29}) {
    for (int x : {0, 39}) EXPECT_NEAR(test::GreyAt(output_, x, y), test::QuadrantGrey(x, y, 40, 30), 6) << x << "," << y;
  }
}

TEST_P(JpegDecoderTest, BadInputFailsCleanly) {
  const Bytes jpeg = test::EncodeJPEG(test::QuadrantPicture(64, 48));
  Bytes garbage(500);
  uint32_t seed = 7;
  for (uint8_t& b : garbage) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
  const Bytes startOfImageOnly = {0xFF, 0xD8};
  const std::pair<const char*, Bytes> inputs[] = {
      {"truncated", test::CutInsideScan(jpeg, 0.5)},
      {"header only", Bytes(jpeg.begin(), jpeg.begin() + 300)},
      {"garbage", garbage},
      {"start of image only", startOfImageOnly},
      {"garbage behind a start of image", Concat(startOfImageOnly, garbage)},
      {"CMYK", CmykJpeg(16, 16)},
  };
  for (const auto& [name, bytes] : inputs) EXPECT_EQ(Decode(bytes), drFailed) << name;
  // The decoder goes on decoding good frames.
  EXPECT_EQ(Decode(jpeg), drOK);
}

TEST_P(JpegDecoderTest, FrameWithoutDataFailsWithoutCallingTheLibrary) {
  const Bytes jpeg = test::EncodeJPEG(test::QuadrantPicture(16, 16));
  TVideoFrame frame = Frame(jpeg);
  frame.Len = 0;
  EXPECT_EQ(decoder_->DecodeVideoFrame(frame, &output_), drFailed);
  frame.Len = -5;
  EXPECT_EQ(decoder_->DecodeVideoFrame(frame, &output_), drFailed);
  frame = Frame(jpeg);
  frame.Data = nullptr;
  EXPECT_EQ(decoder_->DecodeVideoFrame(frame, &output_), drFailed);
  EXPECT_EQ(decoder_->DecodeVideoFrame(Frame(jpeg), nullptr), drFailed);
  // A frame that is nothing but its metadata block leaves no data for the library.
  const Bytes blockOnly = {0xD5, 0xFF, 0x5A, 0xDA, 0, 0, 0, 0};
  EXPECT_EQ(Decode(blockOnly), drFailed);
  EXPECT_EQ(Decode(kInterlaceBlock), drFailed);
  if (GetParam().type == vdJPEGIJL15) {
    EXPECT_EQ(FixtureCalls("FixtureInitCalls"), 0);
  }
  EXPECT_TRUE(output_.IsEmpty());
}

TEST_P(JpegDecoderTest, InterlaceItemInFrontOfTheJpegWeavesThePicture) {
  const Bytes jpeg = test::EncodeJPEG(StripedPicture(24, 32));
  ASSERT_EQ(Decode(jpeg), drOK);
  TFastDIB plain(output_.Width(), output_.Height(), output_.BitCount());
  output_.Draw(plain, 0, 0);

  const TDecodeResult woven = Decode(Concat(kInterlaceBlock, jpeg));
  if (!GetParam().readsMetadata) {
    // The native decoder hands the whole buffer to libjpeg, which sees no JPEG.
    EXPECT_EQ(woven, drFailed);
    EXPECT_EQ(decoder_->FrameMetadata.Count(), 0);
    return;
  }
  ASSERT_EQ(woven, drOK);
  ASSERT_EQ(decoder_->FrameMetadata.Count(), 1);
  EXPECT_EQ(decoder_->FrameMetadata.Items(0)->GetMetadataType(), fmFrameInterlace);
  const size_t rowBytes = size_t(output_.Width()) * 3;
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(std::memcmp(output_.Scanline(2 * k), plain.Scanline(k), rowBytes), 0) << k;
    EXPECT_EQ(std::memcmp(output_.Scanline(2 * k + 1), plain.Scanline(16 + k), rowBytes), 0) << k;
  }

  // A dewarp text asks for nothing: the picture is as without a block.
  ASSERT_EQ(Decode(Concat(kDewarpInfoBlock, jpeg)), drOK);
  EXPECT_EQ(decoder_->FrameMetadata.Count(), 1);
  EXPECT_EQ(std::memcmp(output_.Bits(), plain.Bits(), plain.ImageSize()), 0);
  // A bad block is not skipped: the frame is read from its first byte, which is no JPEG.
  const Bytes badItem = {0xD5, 0xFF, 0x5A, 0xDA, 0x00, 0x01, 0x00, 0x03, 0x03, 0x00, 0x00};
  EXPECT_EQ(Decode(Concat(badItem, jpeg)), drFailed);
  EXPECT_EQ(decoder_->FrameMetadata.Count(), 0);
}

TEST_P(JpegDecoderTest, PictureOverTheSizeCapIsRefusedBeforeAllocating) {
  const Bytes jpeg = test::EncodeJPEG(test::QuadrantPicture(64, 48));
  ASSERT_TRUE(output_.SetSize(8, 8, 24));
  output_.Bits()[0] = 0x5A;
  {
    ScopedMaxDimension cap(32);
    EXPECT_EQ(Decode(jpeg), drFailed);
  }
  EXPECT_EQ(output_.Width(), 8);
  EXPECT_EQ(output_.Bits()[0], 0x5A);
  // Headers claiming more pixels than any decoder takes, behind a few hundred bytes:
  // refused before the bitmap is sized (16384 x 16384 would be 768 MB).
  for (auto [w, h] : {std::pair{16384, 16384}, {8193, 8192}, {16384, 4097}, {65000, 65000}}) {
    EXPECT_EQ(Decode(test::WithFrameSize(jpeg, uint16_t(w), uint16_t(h))), drFailed) << w << "x" << h;
    EXPECT_EQ(output_.Width(), 8) << w << "x" << h;
    EXPECT_EQ(output_.Bits()[0], 0x5A) << w << "x" << h;
  }
}

// A header at the cap is taken, but the decode ends where the data does, not after 8192
// rows of filler: the rows below stay as the sizing left them.
TEST_P(JpegDecoderTest, PatchedHeaderAtTheCapStopsWhereTheDataEnds) {
  const Bytes jpeg = test::WithFrameSize(test::EncodeJPEG(test::QuadrantPicture(64, 48)), 8192, 8192);
  EXPECT_EQ(Decode(jpeg), drFailed);
  ASSERT_EQ(output_.Width(), 8192);
  ASSERT_EQ(output_.AbsHeight(), 8192);
  const uint8_t* bottom = output_.PictureRow(8191);
  EXPECT_TRUE(std::all_of(bottom, bottom + 8192 * 3, [](uint8_t b) { return b == 0; }));
}

TEST_P(JpegDecoderTest, SameSizeFramesReuseTheBitmap) {
  const Bytes jpeg = test::EncodeJPEG(test::QuadrantPicture(64, 48));
  ASSERT_EQ(Decode(jpeg), drOK);
  const uint8_t* bits = output_.Bits();
  ASSERT_EQ(Decode(test::EncodeJPEG(test::QuadrantPicture(64, 48), 60)), drOK);
  EXPECT_EQ(output_.Bits(), bits);
}

// TurboJPEG's decode of the JPEG at Width x Height, one of its DCT scales: BGR rows of
// Width * 3 bytes, top row first.
Bytes TurboJPEGScaled(const Bytes& jpeg, int width, int height) {
  Bytes bgr(size_t(width) * size_t(height) * 3);
  tjhandle handle = tjInitDecompress();
  const bool ok = tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), bgr.data(), width, 0,
                                height, TJPF_BGR, 0) == 0;
  tjDestroy(handle);
  return ok ? bgr : Bytes();
}

struct MinimumSizeCase {
  const char* name;
  int width, height;        // the JPEG's
  int minWidth, minHeight;  // the hint
  int scaledWidth, scaledHeight;
};

TEST_P(JpegDecoderTest, MinimumPictureSizeTakesTheLargestDCTScaleThatStillReachesIt) {
  const MinimumSizeCase cases[] = {
      {"1080p for 320 x 240: 1/4", 1920, 1080, 320, 240, 480, 270},
      {"VGA for 320 x 240: 1/2", 640, 480, 320, 240, 320, 240},
      {"odd sides, rounded up at 1/8", 2553, 1913, 320, 240, 320, 240},
      {"a small odd picture at 1/8", 61, 45, 7, 5, 8, 6},
      {"smaller than the hint: full size", 200, 150, 320, 240, 200, 150},
      {"no hint", 640, 480, 0, 0, 640, 480},
  };
  // The Intel JPEG Library decoder always gives the full picture.
  const bool scales = GetParam().type != vdJPEGIJL15;
  for (const MinimumSizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes jpeg = test::EncodeJPEG(test::QuadrantPicture(c.width, c.height));
    decoder_->SetMinimumPictureSize(c.minWidth, c.minHeight);
    ASSERT_EQ(Decode(jpeg), drOK);
    const int width = scales ? c.scaledWidth : c.width, height = scales ? c.scaledHeight : c.height;
    ASSERT_EQ(output_.Width(), width);
    ASSERT_EQ(output_.AbsHeight(), height);
    ExpectOrientation();
    // libjpeg's own scaled picture, pixel for pixel.
    const Bytes expected = TurboJPEGScaled(jpeg, width, height);
    ASSERT_FALSE(expected.empty());
    for (int y = 0; y < height; ++y) {
      ASSERT_EQ(std::memcmp(output_.PictureRow(y), expected.data() + size_t(y) * size_t(width) * 3, size_t(width) * 3),
                0)
          << "row " << y;
    }
  }
}

TEST_P(JpegDecoderTest, SizeCapHoldsForThePictureInTheFrameWhateverTheScale) {
  const Bytes jpeg = test::EncodeJPEG(test::QuadrantPicture(64, 48));
  decoder_->SetMinimumPictureSize(1, 1);
  // 16384 x 16384 at 1/8 would be a small bitmap, but all its entropy data would be read.
  EXPECT_EQ(Decode(test::WithFrameSize(jpeg, 16384, 16384)), drFailed);
  EXPECT_TRUE(output_.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Decoders, JpegDecoderTest, testing::Values(kIJL15, kIPP, kNative),
                         [](const testing::TestParamInfo<DecoderKind>& info) { return info.param.name; });

class JpegDecoderIJLTest : public JpegDecoderTest {};

TEST_P(JpegDecoderIJLTest, PropertiesAreFreedOnceInitialized) {
  EXPECT_EQ(Decode(test::EncodeJPEG(test::QuadrantPicture(16, 16))), drOK);
  EXPECT_EQ(Decode(Bytes{1, 2, 3, 4, 5}), drFailed);
  EXPECT_EQ(Decode(test::WithFrameSize(test::EncodeJPEG(test::QuadrantPicture(16, 16)), 65000, 65000)), drFailed);
  EXPECT_EQ(FixtureCalls("FixtureInitCalls"), 3);
  EXPECT_EQ(FixtureCalls("FixtureFreeCalls"), 3);
}

TEST_P(JpegDecoderIJLTest, NotReadyWithoutTheLibraryOrItsSwitch) {
  test::TempDecoderSwitches::Write("VideoDecoder_JPEG_IJL15_Activated", false);
  EXPECT_FALSE(decoder_->IsReady());  // asks the switch again
  test::TempDecoderSwitches::Write("VideoDecoder_JPEG_IJL15_Activated", true);
  EXPECT_TRUE(decoder_->IsReady());
  test::ScopedBinding<TIJL15Entries> absent(IJL15Library());
  EXPECT_FALSE(decoder_->IsReady());
  EXPECT_EQ(Decode(test::EncodeJPEG(test::QuadrantPicture(16, 16))), drFailed);
}

// A library that writes its whole published record gets one, zeroed, for every frame.
TEST_P(JpegDecoderIJLTest, LibraryGetsItsWholePublishedRecordZeroed) {
  const Bytes jpeg = test::EncodeJPEG(test::QuadrantPicture(16, 16));
  EXPECT_EQ(Decode(jpeg), drOK);
  EXPECT_EQ(Decode(jpeg), drOK);
  EXPECT_EQ(FixtureCalls("FixtureZeroedInits"), 2);
}

INSTANTIATE_TEST_SUITE_P(Decoders, JpegDecoderIJLTest, testing::Values(kIJL15),
                         [](const testing::TestParamInfo<DecoderKind>& info) { return info.param.name; });

TEST(JpegDecoderIPP, NotReadyWithoutTheLibraryOrItsSwitch) {
  test::TempDecoderSwitches switches;
  {
    test::ScopedBinding<TCodecJPEGEntries> absent(CodecJPEGLibrary());
    EXPECT_FALSE(TVideoDecoderJPEGIPP().IsReady());
  }
  test::TempDecoderSwitches::Write("VideoDecoder_JPEG_IPP_Activated", false);
  EXPECT_FALSE(TVideoDecoderJPEGIPP().IsReady());
  test::TempDecoderSwitches::Write("VideoDecoder_JPEG_IPP_Activated", true);
  TVideoDecoderJPEGIPP decoder;
  ASSERT_TRUE(decoder.IsReady());
  TFastDIB output(4, 4, 24);
  // The header cannot be read: the bitmap is left as it was.
  const Bytes garbage = {0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3};
  EXPECT_EQ(decoder.DecodeVideoFrame(Frame(garbage), &output), drFailed);
  EXPECT_EQ(output.Width(), 4);
  EXPECT_EQ(output.Height(), 4);
}

// The dynamic decoder over the real classes, as a session uses it.
class DynamicJpegDecodingTest : public testing::Test {
protected:
  TDecodeResult Decode(const Bytes& bytes, uint16_t frameType = 1) {
    return decoder_.DecodeVideoFrame(Frame(bytes, frameType), &output_);
  }
  template <class T>
  bool Holds() const {
    return dynamic_cast<T*>(decoder_.Decoder()) != nullptr;
  }

  test::TempDecoderSwitches switches_;
  TDynamicVideoDecoder decoder_;
  TFastDIB output_;
  const Bytes jpeg_ = test::EncodeJPEG(test::QuadrantPicture(32, 32));
};

TEST_F(DynamicJpegDecodingTest, CodecLibraryDecodesJpegWhenTheIntelLibraryIsAbsent) {
  ASSERT_FALSE(IJL15Loaded());
  EXPECT_EQ(Decode(jpeg_), drOK);
  EXPECT_TRUE(Holds<TVideoDecoderJPEGIPP>());
  EXPECT_TRUE(output_.IsTopDown());
  // A frame with a metadata block goes the same way and is woven.
  EXPECT_EQ(Decode(Concat(kInterlaceBlock, jpeg_)), drOK);
  EXPECT_EQ(decoder_.Decoder()->FrameMetadata.Count(), 1);
}

TEST_F(DynamicJpegDecodingTest, NativeDecoderServesWhenNoLibraryIs) {
  test::ScopedBinding<TCodecJPEGEntries> absent(CodecJPEGLibrary());
  for (uint16_t type : {1, 10, 11}) {
    EXPECT_EQ(Decode(jpeg_, type), drOK);
    EXPECT_TRUE(Holds<TVideoDecoderJPEGNative>());
    EXPECT_TRUE(test::Near(test::PixelAt(output_, 0, 0), test::kRed, 24));
  }
}

TEST_F(DynamicJpegDecodingTest, SwitchedOffCodecLibraryDecoderLeavesJpegToTheNativeOne) {
  test::TempDecoderSwitches::Write("VideoDecoder_JPEG_IPP_Activated", false);
  EXPECT_EQ(Decode(jpeg_), drOK);
  EXPECT_TRUE(Holds<TVideoDecoderJPEGNative>());
}

TEST_F(DynamicJpegDecodingTest, IntelLibraryTakesTypes1And10Only) {
  test::ScopedBinding<TIJL15Entries> ijl(IJL15Library(), kIJLFixture);
  EXPECT_EQ(Decode(jpeg_, 10), drOK);
  EXPECT_TRUE(Holds<TVideoDecoderJPEGIJL15>());
  EXPECT_EQ(Decode(jpeg_, 11), drOK);
  EXPECT_TRUE(Holds<TVideoDecoderJPEGIPP>());
  EXPECT_EQ(Decode(jpeg_, 1), drOK);  // within the held decoder's set: kept
  EXPECT_TRUE(Holds<TVideoDecoderJPEGIPP>());
}

TEST_F(DynamicJpegDecodingTest, MinimumPictureSizeReachesThePresentDecoderAndEveryLaterChoice) {
  const Bytes vga = test::EncodeJPEG(test::QuadrantPicture(640, 480));
  decoder_.SetMinimumPictureSize(320, 240);  // before any decoder is chosen
  ASSERT_EQ(Decode(vga), drOK);
  EXPECT_TRUE(Holds<TVideoDecoderJPEGIPP>());
  EXPECT_EQ(output_.Width(), 320);
  EXPECT_EQ(output_.AbsHeight(), 240);
  // Another codec's frame frees the decoder; the next JPEG's decoder has the hint too.
  {
    test::ScopedBinding<TCodecsEntries> codecs(CodecsLibrary());
    EXPECT_EQ(Decode(vga, 300), drFailed);
    EXPECT_EQ(decoder_.Decoder(), nullptr);
  }
  ASSERT_EQ(Decode(vga), drOK);
  EXPECT_EQ(output_.Width(), 320);
  // Taken back from the present decoder: the full picture again.
  decoder_.SetMinimumPictureSize(0, 0);
  ASSERT_EQ(Decode(vga), drOK);
  EXPECT_EQ(output_.Width(), 640);
  EXPECT_EQ(output_.AbsHeight(), 480);
}

TEST_F(DynamicJpegDecodingTest, OtherCodecsFailWithoutTheirLibraries) {
  test::ScopedBinding<TCodecsEntries> codecs(CodecsLibrary());
  for (uint16_t type : {100, 200, 300, 400, 500}) {
    EXPECT_EQ(Decode(jpeg_, type), drFailed) << type;
    EXPECT_EQ(decoder_.Decoder(), nullptr);
  }
}

}  // namespace
}  // namespace ostravix
