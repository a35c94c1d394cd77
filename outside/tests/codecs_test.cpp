/*
 * Tests the video decoder interface with streams made by EncodeTestPackets. Codec owns a decoder
 * handle and Decoded owns the frame of one DecodeVideoPacket call; both release them at scope
 * exit, and Decoded keeps the size, got-frame flag and status the call reported. Pictures are
 * checked by colour at quadrant centres or, for reordered streams, packed to I420 and compared
 * with libavcodec's reference decode. Other tests feed empty, damaged, forged and edge-of-memory
 * input and require a refusal, silence on stderr and a codec that goes on decoding.
 */
#define QRV_CODECS_DECLARE_ENTRY_POINTS
#include "outside/codecs.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocation hooks (gcc ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#endif

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/tests/guarded_pages.h"
#include "video/bitstream/tests/h265_syntax_writer.h"
#include "video/tests/reference_decoder.h"
#include "video/tests/x26x_encoder.h"

namespace {

using ostravix::test::EncodeTestPackets;
using ostravix::test::kQuadrantColours;
using ostravix::test::PackI420;
using ostravix::test::ReferenceDecode;
using ostravix::test::TTestEncoding;
using ostravix::test::TTestPacket;
using ostravix::test::TTestPattern;

// One decoding thread; the reordered and multithreaded tests vary the first field as their thread
// count.
constexpr TVideoDecoderOptions kOneThread{1, 0, 0};

struct Codec {
  // The handle may be null for a type without a decoder; copying is deleted so it is freed exactly
  // once.
  explicit Codec(int32_t type) : handle(CreateVideoDecoder(type, kOneThread)) {}
  ~Codec() { FreeAVCodec(handle); }
  Codec(const Codec&) = delete;
  Codec& operator=(const Codec&) = delete;
  void* handle;
};

// One DecodeVideoPacket; owns the frame it gave.
struct Decoded {
  // Each field starts at a value the call must overwrite (width -1, gotFrame -1, status 1), so
  // tests see what a refused call reported; the destructor frees the frame, null included.
  Decoded(void* codec, const void* data, int32_t length) {
    frame = DecodeVideoPacket(codec, data, length, &width, &height, &gotFrame, &status);
  }
  Decoded(void* codec, const std::vector<uint8_t>& data) : Decoded(codec, data.data(), int32_t(data.size())) {}
  ~Decoded() { FreeAVFrame(frame); }
  Decoded(const Decoded&) = delete;
  Decoded& operator=(const Decoded&) = delete;

  // A picture needs all three: a frame, gotFrame 1 and status 0.
  bool Picture() const { return frame != nullptr && gotFrame == 1 && status == 0; }
  // The sample of a plane at (x, y) of the picture (chroma planes at half the coordinates).
  int Sample(int plane, int x, int y) const {
    uint8_t* data = nullptr;
    int32_t rowLength = 0;
    GetAVFrameData(frame, plane, &data, &rowLength);
    // Chroma planes are 4:2:0, half size both ways: picture point (239, 179) reads chroma sample
    // (119, 89). Rows are stepped by the reported row length, not the width.
    if (plane > 0) x /= 2, y /= 2;
    return data[ptrdiff_t(y) * rowLength + x];
  }
  std::vector<uint8_t> Packed() const {
    uint8_t* planes[3] = {};
    int32_t rowLengths[3] = {};
    for (int plane = 0; plane < 3; ++plane) GetAVFrameData(frame, plane, &planes[plane], &rowLengths[plane]);
    // Copies the three planes into contiguous I420 so pictures compare with the reference decode
    // whatever row lengths the decoder uses.
    return PackI420(planes, rowLengths, width, height);
  }

  void* frame = nullptr;
  int32_t width = -1, height = -1, gotFrame = -1, status = 1;
};

// The studio-range Y, U and V of a quadrant colour.
int ExpectedSample(int quadrant, int plane) {
  // BT.601 studio-range conversion with rounding; pure red (r 255, g 0, b 0) gives Y = int(16 +
  // 65.535 + 0.5) = 82, U = 90 and V = 240.
  const double b = kQuadrantColours[quadrant][0], g = kQuadrantColours[quadrant][1], r = kQuadrantColours[quadrant][2];
  if (plane == 0) return int(16 + 0.257 * r + 0.504 * g + 0.098 * b + 0.5);
  if (plane == 1) return int(128 - 0.148 * r - 0.291 * g + 0.439 * b + 0.5);
  return int(128 + 0.439 * r - 0.368 * g - 0.071 * b + 0.5);
}

// Each quadrant's centre holds its colour in all three planes (grey pictures: neutral
// chroma).
void ExpectQuadrants(const Decoded& decoded, bool grey) {
  for (int q = 0; q < 4; ++q) {
    // q % 2 selects the right half and q / 2 the bottom half; at 320x240, q = 3 gives the centre
    // (80 + 160, 60 + 120) = (240, 180).
    const int x = decoded.width / 4 + (q % 2) * decoded.width / 2;
    const int y = decoded.height / 4 + (q / 2) * decoded.height / 2;
    for (int plane = 0; plane < 3; ++plane) {
      // Grey streams must carry exactly neutral chroma 128; colour samples may be off by 6 for
      // compression loss.
      const int expected = grey && plane > 0 ? 128 : ExpectedSample(q, plane);
      EXPECT_NEAR(decoded.Sample(plane, x, y), expected, grey && plane > 0 ? 0 : 6)
          << "quadrant " << q << " plane " << plane;
    }
  }
}

struct StreamCase {
  const char* name;
  int32_t codecType;
  TTestEncoding encoding;
  bool grey = false;
};

// Makes gtest print a case by its name instead of its raw bytes.
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

TTestEncoding Quadrants(const char* codec, int width, int height, const char* format = "yuv420p") {
  return {codec, width, height, 4, format, TTestPattern::Quadrants, 2};
}

const StreamCase kStreams[] = {
    {"MPEG4", QRV_CODEC_MPEG4, Quadrants("mpeg4", 320, 240)},
    {"H263", QRV_CODEC_H263, Quadrants("h263", 352, 288)},
    {"H264", QRV_CODEC_H264, Quadrants("libx264", 320, 240)},
    {"H265", QRV_CODEC_H265, Quadrants("libx265", 320, 240)},
    // Converted to 4:2:0 by the library.
    {"H264Yuv444", QRV_CODEC_H264, Quadrants("libx264", 320, 240, "yuv444p")},
    {"H264Yuv422", QRV_CODEC_H264, Quadrants("libx264", 320, 240, "yuv422p")},
    {"H264Grey", QRV_CODEC_H264, Quadrants("libx264", 320, 240, "gray"), true},
    {"H264TenBit", QRV_CODEC_H264, Quadrants("libx264", 320, 240, "yuv420p10le")},
    {"H265Yuv444", QRV_CODEC_H265, Quadrants("libx265", 320, 240, "yuv444p")},
    {"H264OddSize", QRV_CODEC_H264, Quadrants("libx264", 318, 238)},
};

class CodecsStream : public testing::TestWithParam<StreamCase> {};

TEST_P(CodecsStream, EveryFrameGivesItsPictureAsThree420Planes) {
  const StreamCase& c = GetParam();
  const std::vector<TTestPacket> packets = EncodeTestPackets(c.encoding);
  // Each packet is one frame and, with no B-frames in these streams, each must give its own
  // picture at once.
  ASSERT_EQ(packets.size(), size_t(c.encoding.Frames));
  Codec codec(c.codecType);
  ASSERT_NE(codec.handle, nullptr);
  for (const TTestPacket& packet : packets) {
    Decoded decoded(codec.handle, packet.Data);
    ASSERT_TRUE(decoded.Picture()) << "status " << decoded.status;
    EXPECT_EQ(decoded.width, c.encoding.Width);
    EXPECT_EQ(decoded.height, c.encoding.Height);
    uint8_t* data = nullptr;
    int32_t rowLength = 0;
    for (int plane = 0; plane < 3; ++plane) {
      GetAVFrameData(decoded.frame, plane, &data, &rowLength);
      EXPECT_NE(data, nullptr);
      // Chroma rows must hold at least half the width rounded up, e.g. 159 for the odd width 318.
      EXPECT_GE(rowLength, plane == 0 ? decoded.width : (decoded.width + 1) / 2);
    }
    // A fourth plane does not exist and is answered with null and row length 0.
    GetAVFrameData(decoded.frame, 3, &data, &rowLength);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(rowLength, 0);
    ExpectQuadrants(decoded, c.grey);
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, CodecsStream, testing::ValuesIn(kStreams),
                         [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

struct ReorderedCase {
  const char* name;
  int32_t codecType;
  const char* encoder;
  const char* referenceDecoder;  // libavcodec's name
};

void PrintTo(const ReorderedCase& c, std::ostream* os) { *os << c.name; }

// The most pictures the test streams (two B-frames in a row) hold back: H.264 and H.265
// reorder by two, MPEG-4 by one.
constexpr size_t kMaxReorderDepth = 2;

const ReorderedCase kReorderedStreams[] = {
    {"MPEG4", QRV_CODEC_MPEG4, "mpeg4", "mpeg4"},
    {"H264", QRV_CODEC_H264, "libx264", "h264"},
    {"H265", QRV_CODEC_H265, "libx265", "hevc"},
};

class CodecsReorderedStream : public testing::TestWithParam<ReorderedCase> {};

// Frames with B-frames arrive in decoding order. After the first few frames, each gives the
// next picture in display order, exactly as libavcodec's own decode of the stream has it;
// more threads hold back nothing more.
TEST_P(CodecsReorderedStream, PicturesLeaveInDisplayOrderOnePerFrame) {
  const ReorderedCase& c = GetParam();
  TTestEncoding encoding{c.encoder, 176, 144, 30, "yuv420p", TTestPattern::Scene, 10};
  encoding.BFrames = 2;
  const std::vector<TTestPacket> packets = EncodeTestPackets(encoding);
  ASSERT_EQ(packets.size(), size_t(encoding.Frames));
  const auto later = [](const TTestPacket& a, const TTestPacket& b) { return b.DisplayIndex < a.DisplayIndex; };
  // Finds a packet followed by one that comes earlier in display order, proof the encoder
  // reordered frames; otherwise the test would show nothing about reordering.
  ASSERT_NE(std::adjacent_find(packets.begin(), packets.end(), later), packets.end()) << "no B-frames were made";
  // libavcodec's own decoder for the case gives the reference pictures, one per packet, in display
  // order.
  const std::vector<std::vector<uint8_t>> reference = ReferenceDecode(c.referenceDecoder, packets);
  ASSERT_EQ(reference.size(), packets.size());

  // Repeated with 4 threads: the pictures must be the same and no more of them held back.
  for (int32_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    void* codec = CreateVideoDecoder(c.codecType, {threads, 0, 0});
    ASSERT_NE(codec, nullptr);
    std::vector<std::vector<uint8_t>> pictures;
    for (size_t i = 0; i < packets.size(); ++i) {
      Decoded decoded(codec, packets[i].Data);
      if (decoded.Picture()) {
        pictures.push_back(decoded.Packed());
      } else {
        // A frame without a picture must report it needs more data, and only before the first
        // picture; once pictures flow, every frame gives one.
        EXPECT_EQ(decoded.status, QRV_CODECS_NEED_MORE_DATA) << "frame " << i;
        EXPECT_TRUE(pictures.empty()) << "frame " << i << " gave no picture after the first";
      }
    }
    FreeAVCodec(codec);
    // At most kMaxReorderDepth pictures may still be held at the end; those given must equal the
    // reference's first pictures in order.
    ASSERT_GE(pictures.size(), packets.size() - kMaxReorderDepth);
    for (size_t i = 0; i < pictures.size(); ++i) EXPECT_TRUE(pictures[i] == reference[i]) << "picture " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Codecs, CodecsReorderedStream, testing::ValuesIn(kReorderedStreams),
                         [](const testing::TestParamInfo<ReorderedCase>& info) { return info.param.name; });

std::vector<TTestPacket> H264Packets() { return EncodeTestPackets(Quadrants("libx264", 160, 96)); }

TEST(Codecs, TypesWithoutADecoderGiveNoCodec) {
  // The CUDA types, 6 and -1 all give a null decoder.
  for (int32_t type : {QRV_CODEC_H264_CUDA, QRV_CODEC_H265_CUDA, 6, -1}) {
    EXPECT_EQ(CreateVideoDecoder(type, kOneThread), nullptr) << type;
  }
  // Both free calls are made with null and must simply return.
  FreeAVCodec(nullptr);
  FreeAVFrame(nullptr);
}

TEST(Codecs, EmptyPacketsAreRefusedAndTheCodecGoesOn) {
  const std::vector<TTestPacket> packets = H264Packets();
  Codec codec(QRV_CODEC_H264);
  {
    // The codec first decodes a real frame, so the refusals below are checked against a decoder
    // already in use.
    Decoded first(codec.handle, packets[0].Data);
    ASSERT_TRUE(first.Picture());
  }
  const uint8_t byte = 0;
  for (int32_t length : {0, -1}) {
    Decoded refused(codec.handle, &byte, length);
    EXPECT_EQ(refused.frame, nullptr);
    EXPECT_EQ(refused.gotFrame, 0);
    EXPECT_LT(refused.status, 0);
    // A bad length is reported as an error of its own, distinct from the need-more-data status.
    EXPECT_NE(refused.status, QRV_CODECS_NEED_MORE_DATA);
  }
  Decoded noData(codec.handle, nullptr, 100);
  EXPECT_EQ(noData.frame, nullptr);
  EXPECT_LT(noData.status, 0);
  Decoded noCodec(nullptr, packets[1].Data);
  EXPECT_EQ(noCodec.frame, nullptr);
  EXPECT_LT(noCodec.status, 0);
  // Had any of them reached libavcodec, it would be draining now and decode nothing more.
  Decoded next(codec.handle, packets[1].Data);
  EXPECT_TRUE(next.Picture());
}

// libavcodec's parsers read past the end of what they are handed; the caller's frame may
// end at the end of its memory.
TEST(Codecs, AFrameEndingAtTheEndOfItsMemoryIsReadOnlyWithin) {
  for (const auto& [type, encoder] : {std::pair{QRV_CODEC_H264, "libx264"}, std::pair{QRV_CODEC_H265, "libx265"}}) {
    Codec codec(type);
    for (const TTestPacket& packet : EncodeTestPackets(Quadrants(encoder, 160, 96))) {
      // The block ends right at a guard page, so reading even one byte past the packet faults the
      // test.
      uint8_t* block = ostravix::test::AllocateBeforeGuardPage(packet.Data.size());
      ASSERT_NE(block, nullptr);
      std::copy(packet.Data.begin(), packet.Data.end(), block);
      {
        Decoded decoded(codec.handle, block, int32_t(packet.Data.size()));
        EXPECT_TRUE(decoded.Picture()) << encoder;
      }
      ostravix::test::FreeBeforeGuardPage(block, packet.Data.size());
    }
  }
}

TEST(Codecs, GarbageIsRefusedSilentlyAndTheNextKeyFrameDecodes) {
  const std::vector<TTestPacket> packets = H264Packets();
  // Packet 2 must be a key frame, the point from which decoding recovers after the garbage.
  ASSERT_TRUE(packets[2].Key);
  std::vector<uint8_t> garbage(3000);
  uint32_t seed = 7;
  for (uint8_t& b : garbage) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);
  // A start code of 00 00 00 01 in front of the garbage makes the parser take it as a NAL unit.
  garbage[0] = garbage[1] = garbage[2] = 0;
  garbage[3] = 1;
  garbage[4] = 0x65;  // an IDR slice with nothing valid behind it
  Codec codec(QRV_CODEC_H264);
  // Everything written to stderr while the garbage and the cut packet are handled is captured; the
  // check below demands none.
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    Decoded decoded(codec.handle, garbage);
    EXPECT_EQ(decoded.frame, nullptr);
    EXPECT_LT(decoded.status, 0);
  }
  {
    // Only the first third of a real frame.
    Decoded cut(codec.handle, packets[0].Data.data(), int32_t(packets[0].Data.size() / 3));
    EXPECT_LT(cut.status, 0);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  Decoded key(codec.handle, packets[2].Data);
  ASSERT_TRUE(key.Picture());
  ExpectQuadrants(key, false);
}

// The largest single allocation seen since the last reset (address-sanitizer builds only).
std::atomic<size_t> largestAllocation{0};

#if defined(__SANITIZE_ADDRESS__)
void RecordAllocation(const volatile void*, size_t size) {
  size_t seen = largestAllocation.load();
  // Raises the maximum without a lock: on failure compare_exchange_weak reloads seen, and the loop
  // ends once size is no larger or the swap succeeds.
  while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
  }
}
// Frees are of no interest; only allocation sizes are tracked.
void IgnoreFree(const volatile void*) {}
#endif

bool WatchAllocations() {
#if defined(__SANITIZE_ADDRESS__)
  // The hooks are installed once per process; each call resets the maximum and reports whether
  // measuring works, always false without the address sanitizer, so the size check is then
  // skipped.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(RecordAllocation, IgnoreFree) != 0;
  largestAllocation = 0;
  return installed;
#else
  return false;
#endif
}

// A baseline-profile SPS and PPS and the start of an IDR slice of widthInMbs x heightInMbs
// macroblocks.
ostravix::test::Bytes H264Headers(uint64_t widthInMbs, uint64_t heightInMbs) {
  using namespace ostravix::test;
  TBitWriter sps;
  sps.Bits(66, 8).Bits(0, 8).Bits(40, 8).UE(0).UE(0).UE(0).UE(0).UE(1).Bit(false);
  // Picture size is written as macroblock counts minus one; 960 x 960 macroblocks of 16 pixels
  // give 15360 x 15360.
  sps.UE(widthInMbs - 1).UE(heightInMbs - 1).Bit(true).Bit(true).Bit(false).Bit(false).Trailing();
  TBitWriter pps;
  pps.UE(0).UE(0).Bit(false).Bit(false).UE(0).UE(0).UE(0).Bit(false).Bits(0, 2).SE(0).SE(0).SE(0);
  pps.Bit(false).Bit(false).Bit(false).Trailing();
  TBitWriter slice;
  slice.UE(0).UE(7).UE(0).Bits(0, 4).UE(0).Bits(0, 4).Bit(false).Bit(false).SE(0).Bits(0xA5A5A5A5, 32).Trailing();
  // The three NAL units are joined into one packet, so a single decode call meets the oversized
  // parameter set.
  return Concat({NalUnit({0x67}, sps.Get()), NalUnit({0x68}, pps.Get()), NalUnit({0x65}, slice.Get())});
}

ostravix::test::Bytes H265Headers(uint64_t width, uint64_t height) {
  using namespace ostravix::test;
  H265SpsFields sps;
  sps.width = width;
  sps.height = height;
  // Only width and height are set; the other SPS, PPS and slice fields keep their defaults.
  return Concat({H265Vps(), H265Sps(sps), H265Pps({}), H265Slice({})});
}

struct ForgedCase {
  const char* name;
  int32_t codecType;
  ostravix::test::Bytes headers;
};

// Every codec, fed its own stream with bytes damaged all over, says nothing on stderr.
TEST(Codecs, DamagedStreamsOfEveryCodecAreDecodedSilently) {
  struct Stream {
    int32_t codecType;
    TTestEncoding encoding;
    int32_t threads;
  };
  const Stream streams[] = {{QRV_CODEC_H264, Quadrants("libx264", 64, 48), 1},
                            {QRV_CODEC_H264, Quadrants("libx264", 64, 48), 2},
                            {QRV_CODEC_MPEG4, Quadrants("mpeg4", 64, 48), 1},
                            {QRV_CODEC_H263, Quadrants("h263", 128, 96), 1},
                            {QRV_CODEC_H265, Quadrants("libx265", 64, 64), 1}};
  for (const Stream& stream : streams) {
    std::vector<TTestPacket> packets = EncodeTestPackets(stream.encoding);
    void* codec = CreateVideoDecoder(stream.codecType, {stream.threads, 0, 0});
    testing::internal::CaptureStderr();
    // For damage d, every d-th byte from d % 5 on is XORed with d * 37 cut to a byte: d = 3 flips
    // bytes 3, 6, 9, … with 111, and d = 7 flips bytes 2, 9, 16, … with 3 (259 mod 256). One codec
    // sees all 39 passes in turn.
    for (int damage = 1; damage < 40; ++damage) {
      for (TTestPacket& packet : packets) {
        std::vector<uint8_t> damaged = packet.Data;
        for (size_t i = size_t(damage) % 5; i < damaged.size(); i += size_t(damage)) damaged[i] ^= uint8_t(damage * 37);
        // The result is ignored; only silence and the absence of a crash are checked.
        Decoded decoded(codec, damaged);
      }
    }
    FreeAVCodec(codec);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << stream.encoding.Codec << " " << stream.threads;
  }
}

TEST(Codecs, ParameterSetsAboveThePixelCapAreRefusedBeforeAnyTableIsSized) {
  // 15360 x 15360: within libavcodec's own limits, 3.5 times the library's cap.
  const ForgedCase cases[] = {{"H264", QRV_CODEC_H264, H264Headers(960, 960)},
                              {"H265", QRV_CODEC_H265, H265Headers(15360, 15360)}};
  for (const ForgedCase& c : cases) {
    Codec codec(c.codecType);
    const bool watching = WatchAllocations();
    // Fed twice, and the second feed, after a first refusal, must be refused as well.
    for (int i = 0; i < 2; ++i) {
      Decoded decoded(codec.handle, c.headers.data(), int32_t(c.headers.size()));
      EXPECT_EQ(decoded.frame, nullptr) << c.name;
      EXPECT_LT(decoded.status, 0) << c.name;
    }
    // Unguarded, libavcodec sizes tables of tens of megabytes for such a picture.
    if (watching) {
      // 4 << 20 bytes is 4 MiB, the most any single allocation may reach while these headers are
      // refused.
      EXPECT_LT(largestAllocation.load(), size_t{4} << 20) << c.name;
    }
  }
}

TEST(Codecs, AFrameOutlivesItsCodec) {
  for (const char* format : {"yuv420p", "yuv444p"}) {
    const std::vector<TTestPacket> packets = EncodeTestPackets(Quadrants("libx264", 160, 96, format));
    void* codec = CreateVideoDecoder(QRV_CODEC_H264, kOneThread);
    // The frame is kept past FreeAVCodec and must still hold the picture, for 4:2:0 input and for
    // 4:4:4 input converted to 4:2:0.
    auto decoded = std::make_unique<Decoded>(codec, packets[0].Data);
    ASSERT_TRUE(decoded->Picture()) << format;
    FreeAVCodec(codec);
    ExpectQuadrants(*decoded, false);
  }
}

TEST(Codecs, SeveralThreadsGiveEveryPictureAtOnce) {
  const std::vector<TTestPacket> packets = H264Packets();
  void* codec = CreateVideoDecoder(QRV_CODEC_H264, {4, 0, 0});
  ASSERT_NE(codec, nullptr);
  // The threads share the slices of a frame and hold no picture back.
  for (const TTestPacket& packet : packets) {
    Decoded decoded(codec, packet.Data);
    ASSERT_TRUE(decoded.Picture());
    ExpectQuadrants(decoded, false);
  }
  FreeAVCodec(codec);
}

TEST(Codecs, TellsItsVersion) {
  // The interface reports version 4.0.0.
  EXPECT_EQ(GetMajorVersion(), 4);
  EXPECT_EQ(GetMinorVersion(), 0);
  EXPECT_EQ(GetBugfixVersion(), 0);
}

}  // namespace
