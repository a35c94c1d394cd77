// A session's work on one camera JPEG before the engine sees it: TDynamicVideoDecoder's
// decode and the bilinear resize to the 320 x 240 engine input, against TurboJPEG's decode
// of the same bytes plus OpenCV's cv::resize (INTER_LINEAR, one thread). Goal: at most
// 1.02x the time (the decode is the same libjpeg-turbo work). The decode goes through the
// JPEG codec library, loaded as the program loads it, and, with that decoder switched off,
// through the native decoder.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "bench/bench_compare.h"
#include "bench/camera_picture.h"
#include "bench/private_registry.h"
#include "core/config/config.h"
#include "platform/fast_dib.h"
#include "video/decoders/decoder_activation.h"
#include "video/decoders/dynamic_video_decoder.h"
#include "video/pictures/image_helpers.h"
#include "video/video_modules.h"

using namespace ostravix;

namespace {

using bench::BGRRowLength;
using bench::CameraJPEG;
using bench::TurboJPEGDecode;
using bench::UsePrivateRegistry;

void DecodeAndResize(benchmark::State& state, bool codecLibrary) {
  UsePrivateRegistry();
  InitializeVideoModules();
  {
    TConfig config;
    if (config.Open(kVideoDecoderSwitchesKey, true)) config.WriteBoolean("VideoDecoder_JPEG_IPP_Activated", codecLibrary);
  }
  const auto jpeg = CameraJPEG(int(state.range(0)), int(state.range(1)));
  TVideoFrame frame;
  frame.Data = jpeg.data();
  frame.Len = int32_t(jpeg.size());
  frame.FrameType = 1;
  TDynamicVideoDecoder decoder;
  TFastDIB decoded;
  TFastDIB input(320, 240, 24);  // the engines' bottom-up input picture
  for (auto _ : state) {
    if (decoder.DecodeVideoFrame(frame, &decoded) != drOK) {
      state.SkipWithError("decode failed");
      break;
    }
    ResampleBitmap(decoded, input, 1);
    benchmark::DoNotOptimize(input.Bits());
  }
}

void BM_DynamicDecoderDecodeResize(benchmark::State& state) { DecodeAndResize(state, true); }
void BM_DynamicDecoderNativeDecodeResize(benchmark::State& state) { DecodeAndResize(state, false); }

void BM_TurboJPEGDecodeOpenCVResize(benchmark::State& state) {
  cv::setNumThreads(0);
  const int w = int(state.range(0)), h = int(state.range(1));
  const auto jpeg = CameraJPEG(w, h);
  std::vector<uint8_t> pixels(size_t(BGRRowLength(w)) * size_t(h));
  cv::Mat out(240, 320, CV_8UC3);
  tjhandle tj = tjInitDecompress();
  for (auto _ : state) {
    int width = 0, height = 0;
    if (!TurboJPEGDecode(tj, jpeg, pixels, width, height)) {
      state.SkipWithError("decode failed");
      break;
    }
    const cv::Mat in(height, width, CV_8UC3, pixels.data(), size_t(BGRRowLength(width)));
    cv::resize(in, out, out.size(), 0, 0, cv::INTER_LINEAR);
    benchmark::DoNotOptimize(out.data);
  }
  tjDestroy(tj);
}

}  // namespace

#define OSTRAVIX_FRAME_BENCHMARK(f) \
  BENCHMARK(f)->Args({1920, 1080})->Args({768, 576})
OSTRAVIX_FRAME_BENCHMARK(BM_DynamicDecoderDecodeResize);
OSTRAVIX_FRAME_BENCHMARK(BM_DynamicDecoderNativeDecodeResize);
OSTRAVIX_FRAME_BENCHMARK(BM_TurboJPEGDecodeOpenCVResize);

namespace {
using bench::CompareAtStart;
CompareAtStart c1("BM_DynamicDecoderDecodeResize/1920/1080", "BM_TurboJPEGDecodeOpenCVResize/1920/1080", 1.02);
CompareAtStart c2("BM_DynamicDecoderDecodeResize/768/576", "BM_TurboJPEGDecodeOpenCVResize/768/576", 1.02);
CompareAtStart c3("BM_DynamicDecoderNativeDecodeResize/1920/1080", "BM_TurboJPEGDecodeOpenCVResize/1920/1080", 1.02);
CompareAtStart c4("BM_DynamicDecoderNativeDecodeResize/768/576", "BM_TurboJPEGDecodeOpenCVResize/768/576", 1.02);
}  // namespace
