// The two JPEG decoders of the program, our JPEG codec library and the platform's JPEG
// image class (the native decoder), on camera-like JPEGs, each against libjpeg-turbo's own
// TurboJPEG decode of the same bytes into the same kind of rows, at full size and at each
// DCT scale (the third argument: 1/1, 1/2, 1/4, 1/8), with the same decode parameters.
// All three run over the same libjpeg-turbo, so the goal is the same work: at most 1.02x
// the reference's time.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <string>
#include <vector>

#include "bench/bench_compare.h"
#include "bench/camera_picture.h"
#include "outside/codec_jpeg.h"
#include "platform/fast_dib.h"
#include "platform/jpeg_image.h"

namespace {

using ostravix::bench::BGRRowLength;
using ostravix::bench::CameraJPEG;

struct Picture {
  explicit Picture(const benchmark::State& state)
      : width(int(state.range(0))), height(int(state.range(1))), scale(int(state.range(2))),
        jpeg(CameraJPEG(width, height)) {}
  const int width, height, scale;
  const std::vector<uint8_t> jpeg;
};

void BM_CodecJPEGDecode(benchmark::State& state) {
  const Picture p(state);
  std::vector<uint8_t> pixels(size_t(BGRRowLength(p.width)) * p.height);
  void* decoder = JPEGCreateDecoder();
  const int32_t length = int32_t(p.jpeg.size());
  for (auto _ : state) {
    // As the program's decoder asks: the full size first, then the scaled one.
    int32_t width = 0, height = 0;
    if (!JPEGRead(decoder, p.jpeg.data(), length, &width, &height) ||
        (p.scale > 1 && !JPEGReadScaled(decoder, p.jpeg.data(), length, p.scale, &width, &height)) ||
        !JPEGDecode(decoder, p.jpeg.data(), length, pixels.data())) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  JPEGFreeDecoder(decoder);
}

void BM_NativeJPEGDecode(benchmark::State& state) {
  const Picture p(state);
  ostravix::TJPEGImage image;
  ostravix::TFastDIB bitmap;
  for (auto _ : state) {
    if (!image.LoadFromMemory(p.jpeg.data(), p.jpeg.size()) || (p.scale > 1 && !image.SetScale(p.scale)) ||
        !bitmap.SetSize(image.Width(), image.Height(), 24) || !image.DecodeInto(bitmap)) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(bitmap.Bits());
  }
}

void BM_TurboJPEGDecode(benchmark::State& state) {
  const Picture p(state);
  std::vector<uint8_t> pixels(size_t(BGRRowLength(p.width)) * p.height);
  tjhandle tj = tjInitDecompress();
  for (auto _ : state) {
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(tj, p.jpeg.data(), p.jpeg.size(), &width, &height, &subsampling, &colourspace) != 0) {
      state.SkipWithError("decode failed");
      break;
    }
    // TurboJPEG picks the DCT scale whose size fits the one asked for.
    width = (width + p.scale - 1) / p.scale;
    height = (height + p.scale - 1) / p.scale;
    if (tjDecompress2(tj, p.jpeg.data(), p.jpeg.size(), pixels.data(), width, BGRRowLength(width), height, TJPF_BGR,
                      0) != 0) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  tjDestroy(tj);
}

#define OSTRAVIX_JPEG_BENCHMARK(f) \
  BENCHMARK(f)->ArgsProduct({{1920}, {1080}, {1, 2, 4, 8}})->Args({768, 576, 1})->Args({768, 576, 2})
OSTRAVIX_JPEG_BENCHMARK(BM_CodecJPEGDecode);
OSTRAVIX_JPEG_BENCHMARK(BM_NativeJPEGDecode);
OSTRAVIX_JPEG_BENCHMARK(BM_TurboJPEGDecode);

const bool compared = [] {
  for (const char* size : {"1920/1080/1", "1920/1080/2", "1920/1080/4", "1920/1080/8", "768/576/1", "768/576/2"}) {
    const std::string reference = std::string("BM_TurboJPEGDecode/") + size;
    ostravix::bench::Compare(std::string("BM_CodecJPEGDecode/") + size, reference, 1.02);
    ostravix::bench::Compare(std::string("BM_NativeJPEGDecode/") + size, reference, 1.02);
  }
  return true;
}();

}  // namespace
