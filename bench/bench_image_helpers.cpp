// The image helpers as a session and an event use them, against the references measured
// in the same run:
// - ResampleBitmap of a decoded 24-bit frame to a 320 x 240 engine input of the same row
//   order (as a session sizes it), through the image-utility library loaded as the program
//   loads it, against OpenCV's cv::resize (INTER_LINEAR, one thread). Goal: at least as
//   fast.
// - EncodeBitmapJPEG of a 320 x 240 event picture through the JPEG codec library (encoder
//   made and freed per picture, as each event does), against TurboJPEG compressing the
//   same pixels. Goal: at least 0.8x the throughput.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "bench/bench_compare.h"
#include "bench/camera_picture.h"
#include "platform/fast_dib.h"
#include "video/encoders/event_pictures.h"
#include "video/pictures/image_helpers.h"
#include "video/video_modules.h"

using namespace ostravix;

namespace {

TFastDIB Picture(int width, int height) {
  TFastDIB picture(width, height, 24);
  const int rows = picture.AbsHeight();
  const auto pixels = bench::CameraPictureBGR(width, rows, picture.RowLength());
  for (int y = 0; y < rows; ++y) {
    std::memcpy(picture.PictureRow(y), pixels.data() + size_t(y) * size_t(picture.RowLength()),
                size_t(picture.RowLength()));
  }
  return picture;
}

void BM_ResampleBitmap(benchmark::State& state) {
  InitializeVideoModules();
  const TFastDIB frame = Picture(int(state.range(0)), -int(state.range(1)));
  TFastDIB input(320, -240, 24);
  for (auto _ : state) {
    ResampleBitmap(frame, input, 1);
    benchmark::DoNotOptimize(input.Bits());
  }
}

void BM_OpenCVResize(benchmark::State& state) {
  cv::setNumThreads(0);
  TFastDIB frame = Picture(int(state.range(0)), -int(state.range(1)));
  TFastDIB input(320, -240, 24);
  const cv::Mat in(frame.AbsHeight(), frame.Width(), CV_8UC3, frame.Bits(), size_t(frame.RowLength()));
  cv::Mat out(240, 320, CV_8UC3, input.Bits(), size_t(input.RowLength()));
  for (auto _ : state) {
    cv::resize(in, out, out.size(), 0, 0, cv::INTER_LINEAR);
    benchmark::DoNotOptimize(out.data);
  }
}

void BM_EncodeBitmapJPEG(benchmark::State& state) {
  InitializeVideoModules();
  const TFastDIB picture = Picture(320, 240);
  TBytes jpeg;
  for (auto _ : state) {
    if (!EncodeBitmapJPEG(picture, jpeg, -1, -1, false, 70)) state.SkipWithError("no JPEG codec library");
    benchmark::DoNotOptimize(jpeg.data());
  }
}

void BM_TurboJPEGCompress(benchmark::State& state) {
  const TFastDIB picture = Picture(320, 240);
  tjhandle handle = tjInitCompress();
  std::vector<uint8_t> out(tjBufSize(320, 240, TJSAMP_420));
  for (auto _ : state) {
    unsigned char* buffer = out.data();
    unsigned long size = out.size();
    tjCompress2(handle, picture.Bits(), 320, picture.RowLength(), 240, TJPF_BGR, &buffer, &size, TJSAMP_420, 70,
                TJFLAG_BOTTOMUP | TJFLAG_NOREALLOC);
    benchmark::DoNotOptimize(buffer);
  }
  tjDestroy(handle);
}

}  // namespace

#define OSTRAVIX_FRAME_BENCHMARK(f) \
  BENCHMARK(f)->Args({1920, 1080})->Args({768, 576})
OSTRAVIX_FRAME_BENCHMARK(BM_ResampleBitmap);
OSTRAVIX_FRAME_BENCHMARK(BM_OpenCVResize);
BENCHMARK(BM_EncodeBitmapJPEG);
BENCHMARK(BM_TurboJPEGCompress);

namespace {
using bench::CompareAtStart;
CompareAtStart c1("BM_ResampleBitmap/1920/1080", "BM_OpenCVResize/1920/1080", 1.0);
CompareAtStart c2("BM_ResampleBitmap/768/576", "BM_OpenCVResize/768/576", 1.0);
CompareAtStart c3("BM_EncodeBitmapJPEG", "BM_TurboJPEGCompress", 1.25);
}  // namespace
