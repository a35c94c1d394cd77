// A session's work on an H.264 camera stream before the engine sees it: 1080p frames
// (about 3.5 Mb/s, encoded by libx264 in the run) decoded by TDynamicVideoDecoder through
// the codec library, converted to BGR by the image-utility library and resized bilinearly
// to the 320 x 240 engine input, against libavcodec's decode of the same packets plus
// libswscale's conversion and bilinear resize, the same two steps. Single thread. Goal: at
// least 0.95x the throughput. Also measured against libswscale converting and resizing in
// one pass, which a session cannot do (the decoders hand over the whole picture in BGR),
// and the decode alone: the codec library's entry points against libavcodec's own calls.
#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <vector>

#include "bench/bench_compare.h"
#include "bench/libavcodec_decoder.h"
#include "bench/private_registry.h"
#include "platform/fast_dib.h"
#include "video/decoders/dynamic_video_decoder.h"
#include "video/libraries/codecs_library.h"
#include "video/pictures/image_helpers.h"
#include "video/tests/x26x_encoder.h"
#include "video/video_modules.h"

using namespace ostravix;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kEngineWidth = 320, kEngineHeight = 240;

// Two seconds of a camera at 25 frames per second, a key frame each second.
const std::vector<test::TTestPacket>& Stream() {
  static const std::vector<test::TTestPacket> packets = test::EncodeTestPackets(
      {"libx264", kWidth, kHeight, 50, "yuv420p", test::TTestPattern::Scene, 25, 3500000, "veryfast"});
  return packets;
}

TVideoFrame FrameOf(const test::TTestPacket& packet) {
  TVideoFrame frame;
  frame.Data = packet.Data.data();
  frame.Len = int32_t(packet.Data.size());
  frame.FrameType = packet.Key ? 300 : 301;
  return frame;
}

int BGRRowLength(int width) { return (width * 3 + 3) & ~3; }

void BM_DynamicDecoderH264DecodeResize(benchmark::State& state) {
  bench::UsePrivateRegistry();
  InitializeVideoModules();
  const auto& packets = Stream();
  TDynamicVideoDecoder decoder;
  TFastDIB decoded;
  TFastDIB input(kEngineWidth, kEngineHeight, 24);  // the engines' bottom-up input picture
  size_t next = 0;
  for (auto _ : state) {
    if (decoder.DecodeVideoFrame(FrameOf(packets[next]), &decoded) != drOK) {
      state.SkipWithError("decode failed");
      break;
    }
    next = (next + 1) % packets.size();
    ResampleBitmap(decoded, input, 1);
    benchmark::DoNotOptimize(input.Bits());
  }
}

void BM_CodecsLibraryH264Decode(benchmark::State& state) {
  InitializeVideoModules();
  const auto& packets = Stream();
  const TCodecsEntries& codecs = CodecsLibrary().Procs();
  void* codec = CreateCodecsVideoDecoder(TVideoCodecType::vcH264, DefaultVideoDecoderOptions);
  if (!codec) {
    state.SkipWithError("no codec library");
    return;
  }
  size_t next = 0;
  for (auto _ : state) {
    const auto& data = packets[next].Data;
    int32_t width = 0, height = 0, gotFrame = 0, status = 0;
    void* frame = codecs.DecodeVideoPacket(codec, data.data(), int32_t(data.size()), &width, &height, &gotFrame,
                                           &status);
    if (!frame) {
      state.SkipWithError("decode failed");
      break;
    }
    codecs.FreeAVFrame(frame);
    next = (next + 1) % packets.size();
  }
  FreeCodecsAVCodec(codec);
}

// Runs the benchmark's loop: each iteration decodes the next packet with libavcodec and
// hands the picture to `use`.
template <class Use>
void DecodeEachPacket(benchmark::State& state, Use&& use) {
  const auto& packets = Stream();
  bench::TLibavcodecDecoder decoder;
  size_t next = 0;
  for (auto _ : state) {
    const AVFrame* frame = decoder.Decode(packets[next].Data);
    if (!frame) {
      state.SkipWithError("decode failed");
      break;
    }
    next = (next + 1) % packets.size();
    use(*frame);
  }
}

// A packed BGR picture as libswscale writes it.
struct BGRPicture {
  BGRPicture(int width, int height)
      : pixels(size_t(BGRRowLength(width)) * size_t(height)), planes{pixels.data()}, rowLengths{BGRRowLength(width)} {}
  std::vector<uint8_t> pixels;
  uint8_t* planes[1];
  int rowLengths[1];
};

void BM_LibavcodecH264Decode(benchmark::State& state) {
  DecodeEachPacket(state, [](const AVFrame& frame) { benchmark::DoNotOptimize(frame.data[0]); });
}

void BM_LibavcodecSwscaleDecodeResize(benchmark::State& state) {
  SwsContext* toBGR = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, AV_PIX_FMT_BGR24,
                                     SWS_BILINEAR, nullptr, nullptr, nullptr);
  SwsContext* resize = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGR24, kEngineWidth, kEngineHeight,
                                      AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  BGRPicture bgr(kWidth, kHeight), input(kEngineWidth, kEngineHeight);
  DecodeEachPacket(state, [&](const AVFrame& frame) {
    sws_scale(toBGR, frame.data, frame.linesize, 0, kHeight, bgr.planes, bgr.rowLengths);
    sws_scale(resize, bgr.planes, bgr.rowLengths, 0, kHeight, input.planes, input.rowLengths);
    benchmark::DoNotOptimize(input.pixels.data());
  });
  sws_freeContext(resize);
  sws_freeContext(toBGR);
}

// Straight from the decoded planes to the engine's size.
void BM_LibavcodecSwscaleOnePass(benchmark::State& state) {
  SwsContext* scale = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kEngineWidth, kEngineHeight,
                                     AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  BGRPicture input(kEngineWidth, kEngineHeight);
  DecodeEachPacket(state, [&](const AVFrame& frame) {
    sws_scale(scale, frame.data, frame.linesize, 0, kHeight, input.planes, input.rowLengths);
    benchmark::DoNotOptimize(input.pixels.data());
  });
  sws_freeContext(scale);
}

}  // namespace

#define OSTRAVIX_STREAM_BENCHMARK(f) \
  BENCHMARK(f)->Unit(benchmark::kMillisecond)
OSTRAVIX_STREAM_BENCHMARK(BM_DynamicDecoderH264DecodeResize);
OSTRAVIX_STREAM_BENCHMARK(BM_LibavcodecSwscaleDecodeResize);
OSTRAVIX_STREAM_BENCHMARK(BM_LibavcodecSwscaleOnePass);
OSTRAVIX_STREAM_BENCHMARK(BM_CodecsLibraryH264Decode);
OSTRAVIX_STREAM_BENCHMARK(BM_LibavcodecH264Decode);

namespace {
using bench::CompareAtStart;
CompareAtStart c1("BM_DynamicDecoderH264DecodeResize", "BM_LibavcodecSwscaleDecodeResize", 1.0 / 0.95);
CompareAtStart c2("BM_DynamicDecoderH264DecodeResize", "BM_LibavcodecSwscaleOnePass", 1.0 / 0.95);
CompareAtStart c3("BM_CodecsLibraryH264Decode", "BM_LibavcodecH264Decode", 1.0 / 0.95);
}  // namespace
