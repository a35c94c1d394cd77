// Our JPEG codec library's decode of camera-like JPEGs against libjpeg-turbo's own
// TurboJPEG decode of the same bytes into the same kind of rows. Goal: at least 0.95x.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <vector>

#include "bench/bench_compare.h"
#include "bench/camera_picture.h"
#include "outside/codec_jpeg.h"

namespace {

using ostravix::bench::BGRRowLength;
using ostravix::bench::CameraJPEG;
using ostravix::bench::TurboJPEGDecode;

void BM_CodecJPEGDecode(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const auto jpeg = CameraJPEG(w, h);
  std::vector<uint8_t> pixels(size_t(BGRRowLength(w)) * h);
  void* decoder = JPEGCreateDecoder();
  for (auto _ : state) {
    int32_t width = 0, height = 0;
    if (!JPEGRead(decoder, jpeg.data(), int32_t(jpeg.size()), &width, &height) ||
        !JPEGDecode(decoder, jpeg.data(), int32_t(jpeg.size()), pixels.data())) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  JPEGFreeDecoder(decoder);
}
BENCHMARK(BM_CodecJPEGDecode)
    ->Args({1920, 1080})
    ->Args({768, 576});

void BM_TurboJPEGDecode(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const auto jpeg = CameraJPEG(w, h);
  std::vector<uint8_t> pixels(size_t(BGRRowLength(w)) * h);
  tjhandle tj = tjInitDecompress();
  for (auto _ : state) {
    int width = 0, height = 0;
    if (!TurboJPEGDecode(tj, jpeg, pixels, width, height)) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  tjDestroy(tj);
}
BENCHMARK(BM_TurboJPEGDecode)
    ->Args({1920, 1080})
    ->Args({768, 576});

// Goal 0.95x the reference's throughput: at most 1/0.95 of its time.
ostravix::bench::CompareAtStart c1("BM_CodecJPEGDecode/1920/1080", "BM_TurboJPEGDecode/1920/1080", 1.0 / 0.95);
ostravix::bench::CompareAtStart c2("BM_CodecJPEGDecode/768/576", "BM_TurboJPEGDecode/768/576", 1.0 / 0.95);

}  // namespace
