/*
 * Tests the FFmpeg-based video decoders in two groups. With the real codec library, one group
 * covers round trips through the test encoders for each codec, and display-order output for
 * streams with B-frames, compared row by row with libavcodec's own decode. It also covers the
 * weave from a metadata block, activation switches, a missing codec library, and each class's
 * codec, frame types and files. Over the fake libraries, the other group covers codec creation
 * with cached options, how each library answer maps to a TDecodeResult and a frame free, size
 * limits, and frames without a usable start code. It ends with the decode-rate meter under a fake
 * tick clock.
 */
#include "video/decoders/video_decoder_ffmpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/tick_clock.h"
#include "video/decoders/dynamic_video_decoder.h"
#include "video/tests/codecs_fakes.h"
#include "video/tests/reference_decoder.h"
#include "video/tests/scoped_binding.h"
#include "video/tests/temp_decoder_switches.h"
#include "video/tests/x26x_encoder.h"

namespace ostravix {
namespace {

using test::EncodeTestPackets;
using test::FakeCodecs;
using test::FakeImageUtils;
using test::FakeLibraries;
using test::TTestEncoding;
using test::TTestPacket;
using test::TTestPattern;
using Bytes = std::vector<uint8_t>;

// Points into the vector without copying, so the bytes must outlive every use of the frame.
TVideoFrame Frame(const Bytes& bytes, uint16_t frameType) {
  TVideoFrame frame;
  frame.Data = bytes.data();
  frame.Len = int32_t(bytes.size());
  frame.FrameType = frameType;
  return frame;
}

// Each quadrant's centre holds the colour the encoder painted there.
void ExpectQuadrants(const TFastDIB& bitmap) {
  // Samples the centre of each quadrant: x is w/4 or 3w/4 and y is h/4 or 3h/4, so at 320 x 240
  // quadrant 3 is read at (240, 180).
  const int w = bitmap.Width(), h = bitmap.AbsHeight();
  for (int q = 0; q < 4; ++q) {
    const int x = w / 4 + (q % 2) * w / 2, y = h / 4 + (q / 2) * h / 2;
    const uint8_t* pixel = bitmap.PictureRow(y) + 3 * x;
    for (int c = 0; c < 3; ++c) {
      // A tolerance of 12 per channel leaves room for lossy coding.
      EXPECT_NEAR(pixel[c], test::kQuadrantColours[q][c], 12) << "quadrant " << q << " channel " << c;
    }
  }
}

// keyType is the frame type sent with key packets; every other packet is sent as keyType + 1.
struct RoundTrip {
  const char* name;
  TTestEncoding encoding;
  uint16_t keyType;
  TVideoDecoderType decoderType;
};

void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

TTestEncoding Quadrants(const char* codec, int width, int height, const char* format = "yuv420p") {
  return {codec, width, height, 5, format, TTestPattern::Quadrants, 3};
}

// The yuv444p row checks that a non-4:2:0 chroma layout also decodes to the same bitmap.
const RoundTrip kRoundTrips[] = {
    {"MPEG4", Quadrants("mpeg4", 320, 240), 100, vdMPEG4FFMPEG},
    {"H263", Quadrants("h263", 352, 288), 200, vdH263FFMPEG},
    {"H264", Quadrants("libx264", 320, 240), 300, vdH264FFMPEG},
    {"H265", Quadrants("libx265", 320, 240), 400, vdH265FFMPEG},
    {"H264Yuv444", Quadrants("libx264", 320, 240, "yuv444p"), 300, vdH264FFMPEG},
};

class FFMPEGRoundTrip : public testing::TestWithParam<RoundTrip> {
protected:
  test::TempDecoderSwitches switches_;
};

TEST_P(FFMPEGRoundTrip, EveryFrameDecodesToATopDownBitmapOfItsPicture) {
  const RoundTrip& c = GetParam();
  const std::vector<TTestPacket> packets = EncodeTestPackets(c.encoding);
  ASSERT_EQ(packets.size(), size_t(c.encoding.Frames));
  TDynamicVideoDecoder decoder;
  TFastDIB output;
  for (const TTestPacket& packet : packets) {
    const uint16_t type = packet.Key ? c.keyType : uint16_t(c.keyType + 1);
    ASSERT_EQ(decoder.DecodeVideoFrame(Frame(packet.Data, type), &output), drOK);
    ASSERT_NE(decoder.Decoder(), nullptr);
    EXPECT_EQ(GetVideoDecoderClass(c.decoderType)->GetDecoderType(), c.decoderType);
    // These decoders answer each frame with its own picture and report no latency.
    EXPECT_EQ(decoder.GetFrameDecodingLatency(), 0);
    EXPECT_EQ(output.BitCount(), 24);
    EXPECT_EQ(output.Width(), c.encoding.Width);
    // A negative height is a top-down bitmap of the encoded size.
    EXPECT_EQ(output.Height(), -c.encoding.Height);
    ExpectQuadrants(output);
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, FFMPEGRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

// A picture of packed 8-bit I420 in 24-bit BGR rows without padding, as the image-utility
// library converts it.
Bytes ConvertedPicture(const Bytes& i420, int width, int height) {
  // Chroma planes round up, so an odd width of 5 gives chroma rows of 3.
  const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
  // The three planes lie back to back: Y of width x height, then U, then V, each chromaWidth x
  // chromaHeight.
  const uint8_t* planes[3] = {i420.data(), i420.data() + width * height,
                              i420.data() + width * height + chromaWidth * chromaHeight};
  const int32_t rowLengths[3] = {width, chromaWidth, chromaWidth};
  Bytes bgr(size_t(width) * 3 * size_t(height));
  // A zero return means the conversion failed.
  EXPECT_NE(ImageUtilsLibrary().Procs().ConvertYUV420ToBGR(planes, rowLengths, bgr.data(), 3 * width, width, height), 0);
  return bgr;
}

struct ReorderedStream {
  const char* name;
  const char* encoder;
  const char* referenceDecoder;  // libavcodec's name
  uint16_t keyType;
};

void PrintTo(const ReorderedStream& c, std::ostream* os) { *os << c.name; }

const ReorderedStream kReorderedStreams[] = {
    {"MPEG4", "mpeg4", "mpeg4", 100}, {"H264", "libx264", "h264", 300}, {"H265", "libx265", "hevc", 400}};

class FFMPEGReorderedStream : public testing::TestWithParam<ReorderedStream> {
protected:
  test::TempDecoderSwitches switches_;
};

// A session's frames with B-frames, in decoding order: the first answer drNotEnoughData
// (also a key frame, which costs the decoder nothing), every later one the next picture of
// libavcodec's own display-order decode.
TEST_P(FFMPEGReorderedStream, BitmapsFollowInDisplayOrder) {
  const ReorderedStream& c = GetParam();
  TTestEncoding encoding{c.encoder, 176, 144, 24, "yuv420p", TTestPattern::Scene, 8};
  encoding.BFrames = 2;
  const std::vector<TTestPacket> packets = EncodeTestPackets(encoding);
  const std::vector<Bytes> reference = test::ReferenceDecode(c.referenceDecoder, packets);
  ASSERT_EQ(reference.size(), size_t(encoding.Frames));
  TDynamicVideoDecoder decoder;
  TFastDIB output;
  const TVideoDecoder* chosen = nullptr;
  size_t pictures = 0;
  for (size_t i = 0; i < packets.size(); ++i) {
    const uint16_t type = packets[i].Key ? c.keyType : uint16_t(c.keyType + 1);
    const TDecodeResult result = decoder.DecodeVideoFrame(Frame(packets[i].Data, type), &output);
    // The decoder picked for the first frame must stay the same for the whole stream.
    if (i == 0) chosen = decoder.Decoder();
    EXPECT_EQ(decoder.Decoder(), chosen) << "frame " << i;
    // Only frames before the first picture may give no picture, and only as drNotEnoughData.
    if (result != drOK) {
      EXPECT_EQ(result, drNotEnoughData) << "frame " << i;
      EXPECT_EQ(pictures, 0u) << "frame " << i << " gave no picture after the first";
      continue;
    }
    ASSERT_EQ(output.Width(), encoding.Width);
    ASSERT_EQ(output.Height(), -encoding.Height);
    // The reference goes through the same image-utility conversion, so rows must match byte for
    // byte.
    const Bytes expected = ConvertedPicture(reference[pictures], encoding.Width, encoding.Height);
    const size_t row = size_t(encoding.Width) * 3;
    for (int y = 0; y < encoding.Height; ++y) {
      ASSERT_TRUE(std::equal(expected.begin() + ptrdiff_t(row * size_t(y)), expected.begin() + ptrdiff_t(row * size_t(y + 1)),
                             output.PictureRow(y)))
          << "picture " << pictures << " row " << y;
    }
    ++pictures;
  }
  // At most two frames may pass without a picture.
  EXPECT_GE(pictures, packets.size() - 2);
}

INSTANTIATE_TEST_SUITE_P(Codecs, FFMPEGReorderedStream, testing::ValuesIn(kReorderedStreams),
                         [](const testing::TestParamInfo<ReorderedStream>& info) { return info.param.name; });

class FFMPEGDecoder : public testing::Test {
protected:
  test::TempDecoderSwitches switches_;
};

TEST_F(FFMPEGDecoder, TheMetadataBlockIsSkippedAndItsWeaveApplied) {
  const std::vector<TTestPacket> packets = EncodeTestPackets(Quadrants("libx264", 160, 96));
  // A frame-interlace item: the picture's halves are taken for two stacked fields.
  Bytes frame = {0xD5, 0xFF, 0x5A, 0xDA, 0x00, 0x01, 0x00, 0x03, 0x01, 0x00, 0x00};
  // The encoded key packet follows the metadata block in the same frame.
  frame.insert(frame.end(), packets[0].Data.begin(), packets[0].Data.end());
  TVideoDecoderH264FFMPEG decoder;
  ASSERT_TRUE(decoder.IsReady());
  TFastDIB output;
  ASSERT_EQ(decoder.DecodeVideoFrame(Frame(frame, 300), &output), drOK);
  // The block's single item is kept on the decoder after the frame.
  EXPECT_EQ(decoder.FrameMetadata.Count(), 1);
  // Woven, the left column alternates between the top and the bottom field's colour.
  for (int y : {20, 21, 60, 61}) {
    const uint8_t* pixel = output.PictureRow(y) + 3 * 20;
    // Even rows must carry quadrant 0's colour and odd rows quadrant 2's: the top field above the
    // bottom field, woven line by line.
    const int quadrant = y % 2 == 0 ? 0 : 2;
    EXPECT_NEAR(pixel[0], test::kQuadrantColours[quadrant][0], 12) << y;
    EXPECT_NEAR(pixel[2], test::kQuadrantColours[quadrant][2], 12) << y;
  }
}

TEST_F(FFMPEGDecoder, ASwitchedOffClassIsPassedOver) {
  // With the class switched off, the dynamic decoder finds no class for type 300: drFailed and no
  // decoder held.
  test::TempDecoderSwitches::Write("VideoDecoder_H264_FFMPEG_Activated", false);
  const std::vector<TTestPacket> packets = EncodeTestPackets(Quadrants("libx264", 160, 96));
  TDynamicVideoDecoder decoder;
  TFastDIB output;
  EXPECT_EQ(decoder.DecodeVideoFrame(Frame(packets[0].Data, 300), &output), drFailed);
  EXPECT_EQ(decoder.Decoder(), nullptr);
  TVideoDecoderH264FFMPEG direct;
  EXPECT_FALSE(direct.IsReady());
}

TEST_F(FFMPEGDecoder, WithoutTheCodecLibraryNoDecoderIsReady) {
  // The codec library stays unbound while absent lives.
  test::ScopedBinding<TCodecsEntries> absent(CodecsLibrary());
  TVideoDecoderH263FFMPEG h263;
  TVideoDecoderMPEG4FFMPEG mpeg4;
  TVideoDecoderH264FFMPEG h264;
  TVideoDecoderH265FFMPEG h265;
  for (TVideoDecoder* decoder : std::initializer_list<TVideoDecoder*>{&h263, &mpeg4, &h264, &h265}) {
    EXPECT_FALSE(decoder->IsReady());
  }
}

TEST(FFMPEGDecoderClasses, AnswerForTheirCodec) {
  struct Row {
    TVideoDecoderType type;
    TVideoCompressionType compression;
    uint16_t first, last;
  };
  // Each row is a class, its codec and its frame type range; the Cuda classes share the FFmpeg
  // ones' codecs and frame types.
  for (const Row& row : {Row{vdH263FFMPEG, vcH263, 200, 205}, Row{vdMPEG4FFMPEG, vcMPEG4, 100, 103},
                         Row{vdH264FFMPEG, vcH264, 300, 302}, Row{vdH265FFMPEG, vcH265, 400, 402},
                         Row{vdH264Cuda, vcH264, 300, 302}, Row{vdH265Cuda, vcH265, 400, 402}}) {
    const TVideoDecoderClass* decoderClass = GetVideoDecoderClass(row.type);
    ASSERT_NE(decoderClass, nullptr) << int(row.type);
    EXPECT_EQ(decoderClass->GetDecoderType(), row.type);
    EXPECT_EQ(decoderClass->GetCompressionType(), row.compression);
    EXPECT_EQ(decoderClass->GetBitmapOrientation(), boTopDown);
    const TVideoFrameTypes frames = decoderClass->GetSupportedFrames();
    ASSERT_EQ(frames.size(), size_t(row.last - row.first + 1));
    EXPECT_EQ(frames.front(), row.first);
    EXPECT_EQ(frames.back(), row.last);
    // Every class lists the same two files, in this order.
    EXPECT_EQ(decoderClass->GetDecoderFiles(), (TStringArray{"QRV32Codecs.dll", "QRV32ImageUtils.dll"}));
  }
  // The GPU classes stay off with their master switch.
  EXPECT_FALSE(GetVideoDecoderClass(vdH264Cuda)->GetDecoderActivated());
  EXPECT_FALSE(GetVideoDecoderClass(vdH265Cuda)->GetDecoderActivated());
}

// Decoders over the fake libraries.
class FFMPEGDecoderFakes : public testing::Test {
protected:
  // Activated, the fake libraries, and no third member.
  TFFMPEGDecoderSetup FakeSetup() { return {test::Activated, FakeLibraries(), nullptr}; }

  // A 4-byte start code followed by four bytes, enough room after it to reach the library.
  Bytes h264_ = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x00};
  TFastDIB output_;
};

TEST_F(FFMPEGDecoderFakes, TheCodecIsMadeWithTheCachedOptionsAndFreed) {
  {
    TVideoDecoderH265FFMPEG decoder(FakeSetup());
    ASSERT_TRUE(decoder.IsReady());
    // Making the decoder creates exactly one codec, with the type value the H265 class passes.
    ASSERT_EQ(FakeCodecs::codecTypes, std::vector<int32_t>{3});
    EXPECT_EQ(FakeCodecs::options[0].Threads, VideoDecoderThreadCount);
    EXPECT_EQ(FakeCodecs::options[0].HardwareFlag, 0);
    EXPECT_EQ(FakeCodecs::options[0].GPUIndex, 0);
    // Cached at the first call, whatever later calls ask.
    EXPECT_EQ(decoder.GetDecoderOptions(5).GPUIndex, 0);
    EXPECT_EQ(FakeCodecs::liveCodecs.size(), 1u);
  }
  // The codec made with the decoder is freed when the decoder is destroyed.
  EXPECT_TRUE(FakeCodecs::liveCodecs.empty());
  // Without the activation entry the decoder is not ready, and no codec is ever created.
  TVideoDecoderH263FFMPEG off({nullptr, FakeLibraries(), nullptr});
  EXPECT_FALSE(off.IsReady());
  EXPECT_EQ(FakeCodecs::creates, 0);
}

// status, gotFrame and giveFrame script the fake codec's answer; convertOK and imageUtils script
// the conversion; result and frameFrees are what must follow.
struct PacketCase {
  const char* name;
  int32_t status;
  bool gotFrame;
  bool giveFrame;
  bool convertOK;
  bool imageUtils;
  TDecodeResult result;
  int frameFrees;
};

void PrintTo(const PacketCase& c, std::ostream* os) { *os << c.name; }

// Only a picture that is both got and converted gives drOK; each frame handed back is freed once,
// whatever the result.
const PacketCase kPackets[] = {
    {"NeedsMoreData", -11, false, false, true, true, drNotEnoughData, 0},
    {"NoPictureWithoutError", 0, false, false, true, true, drFailed, 0},
    {"NoPictureButAFrame", 0, false, true, true, true, drFailed, 1},
    {"Error", -1094995529, false, false, true, true, drFailed, 0},
    {"ErrorWithAFrame", -22, true, true, true, true, drFailed, 1},
    {"Picture", 0, true, true, true, true, drOK, 1},
    {"ConversionFails", 0, true, true, false, true, drFailed, 1},
    {"NoImageUtilities", 0, true, true, true, false, drFailed, 1},
};

class FFMPEGDecodePacket : public FFMPEGDecoderFakes, public testing::WithParamInterface<PacketCase> {};

TEST_P(FFMPEGDecodePacket, AnswersByTheLibrarysAnswerAndAlwaysFreesTheFrame) {
  const PacketCase& c = GetParam();
  TFFMPEGDecoderSetup setup = FakeSetup();
  setup.Libraries.ImageUtilsLoaded = c.imageUtils;
  TVideoDecoderH264FFMPEG decoder(setup);
  FakeCodecs::status = c.status;
  FakeCodecs::gotFrame = c.gotFrame;
  FakeCodecs::giveFrame = c.giveFrame;
  FakeImageUtils::convertOK = c.convertOK;
  EXPECT_EQ(decoder.DecodeVideoFrame(Frame(h264_, 300), &output_), c.result);
  // Each case reaches the library exactly once, whatever it answers.
  EXPECT_EQ(FakeCodecs::decodes, 1);
  EXPECT_EQ(FakeCodecs::frameFrees, c.frameFrees);
  if (c.result == drOK) {
    EXPECT_EQ(output_.Width(), FakeCodecs::width);
    EXPECT_EQ(output_.Height(), -FakeCodecs::height);
    EXPECT_EQ(FakeImageUtils::planarConversions, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, FFMPEGDecodePacket, testing::ValuesIn(kPackets),
                         [](const testing::TestParamInfo<PacketCase>& info) { return info.param.name; });

TEST_F(FFMPEGDecoderFakes, APictureOfNoSizeOrAboveTheCapFails) {
  TVideoDecoderMPEG4FFMPEG decoder(FakeSetup());
  // A zero width, a negative height, or a width of 8193 fails each time; every frame is still
  // freed (3 in all), and none is converted.
  for (auto [w, h] : {std::pair{0, 48}, std::pair{64, -2}, std::pair{8193, 8192}}) {
    FakeCodecs::width = w, FakeCodecs::height = h;
    EXPECT_EQ(decoder.DecodeVideoFrame(Frame(h264_, 100), &output_), drFailed) << w << "x" << h;
  }
  EXPECT_EQ(FakeCodecs::frameFrees, 3);
  EXPECT_EQ(FakeImageUtils::planarConversions, 0);
}

TEST_F(FFMPEGDecoderFakes, FramesWithoutAPlaceToStartNeverReachTheLibrary) {
  TVideoDecoderH264FFMPEG h264(FakeSetup());
  TVideoDecoderH265FFMPEG h265({test::Activated, test::FakeLibraries(), nullptr});
  // The only 00 00 01 sits at Len - 4: too close to the end.
  const Bytes late = {9, 9, 9, 9, 0, 0, 1, 0x65};
  EXPECT_EQ(h264.DecodeVideoFrame(Frame(late, 300), &output_), drFailed);
  EXPECT_EQ(h265.DecodeVideoFrame(Frame(late, 400), &output_), drFailed);
  const Bytes none = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(h264.DecodeVideoFrame(Frame(none, 300), &output_), drFailed);
  // An empty frame fails before the library, and so does a null output bitmap on the next line.
  EXPECT_EQ(h264.DecodeVideoFrame(Frame({}, 300), &output_), drFailed);
  EXPECT_EQ(h264.DecodeVideoFrame(Frame(h264_, 300), nullptr), drFailed);
  EXPECT_EQ(FakeCodecs::decodes, 0);
  // One byte earlier it is found.
  const Bytes early = {9, 9, 9, 0, 0, 1, 0x65, 0};
  EXPECT_EQ(h264.DecodeVideoFrame(Frame(early, 300), &output_), drOK);
  EXPECT_EQ(FakeCodecs::decodes, 1);
}

// The rate stays 0 until a window of at least a second has closed; the next two windows report
// 2000 and then 500, and Start sets it back to 0.
TEST(FFMPEGDecodeRate, MeasuresPixelsPerSecondOverWindowsOfASecond) {
  FakeTickClock clock(5000);
  ScopedTickClock scoped(clock);
  TDecodeRateMeter meter;
  meter.Start();
  meter.AddPixels(1000);
  clock.Advance(999);
  meter.AddPixels(1000);
  EXPECT_EQ(meter.PixelRate(), 0);
  clock.Advance(1001);  // 2000 ms since the start
  meter.AddPixels(2000);
  EXPECT_EQ(meter.PixelRate(), 2000);
  clock.Advance(1000);
  meter.AddPixels(500);
  EXPECT_EQ(meter.PixelRate(), 500);
  meter.Start();
  EXPECT_EQ(meter.PixelRate(), 0);
}

}  // namespace
}  // namespace ostravix
