// Our JPEG codec library's decode of camera-like JPEGs against libjpeg-turbo's own
// TurboJPEG decode of the same bytes into the same kind of rows. Goal: at least 0.95x.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <vector>

#include "bench/bench_compare.h"
#include "bench/camera_picture.h"
#include "outside/codec_jpeg.h"

namespace {

int RowLength(int width) { return (width * 3 + 3) & ~3; }

// A camera-like frame as a camera would send it: 4:2:0 at quality 80.
std::vector<uint8_t> CameraJpeg(int width, int height) {
  const auto pixels = ostravix::bench::CameraPictureBGR(width, height, RowLength(width));
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  tjCompress2(tj, pixels.data(), width, RowLength(width), height, TJPF_BGR, &out, &size, TJSAMP_420, 80, 0);
  std::vector<uint8_t> jpeg(out, out + size);
  tjFree(out);
  tjDestroy(tj);
  return jpeg;
}

void BM_CodecJPEGDecode(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const auto jpeg = CameraJpeg(w, h);
  std::vector<uint8_t> pixels(size_t(RowLength(w)) * h);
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
    ->Args({768, 576})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// TurboJPEG as an application would call it: header, then decode into BGR rows.
void BM_TurboJPEGDecode(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const auto jpeg = CameraJpeg(w, h);
  std::vector<uint8_t> pixels(size_t(RowLength(w)) * h);
  tjhandle tj = tjInitDecompress();
  for (auto _ : state) {
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colourspace) != 0 ||
        tjDecompress2(tj, jpeg.data(), jpeg.size(), pixels.data(), width, RowLength(width), height, TJPF_BGR, 0) != 0) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  tjDestroy(tj);
}
BENCHMARK(BM_TurboJPEGDecode)
    ->Args({1920, 1080})
    ->Args({768, 576})
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Goal 0.95x the reference's throughput: at most 1/0.95 of its time.
ostravix::bench::CompareAtStart c1("BM_CodecJPEGDecode/1920/1080", "BM_TurboJPEGDecode/1920/1080", 1.0 / 0.95);
ostravix::bench::CompareAtStart c2("BM_CodecJPEGDecode/768/576", "BM_TurboJPEGDecode/768/576", 1.0 / 0.95);

}  // namespace
