// JPEG frames arrive from cameras through peers: any bytes must be refused or decoded into
// a picture of the size the header gave, and never touch memory beyond it. The picture ends
// at a guard page, so a write past it faults even from the system's libjpeg, which no
// sanitizer sees.
#include <cstdlib>

#include "outside/codec_jpeg.h"
#include "platform/tests/guarded_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static void* decoder = JPEGCreateDecoder();
  if (decoder == nullptr || size > 1 << 20) return 0;
  int32_t width = 0, height = 0;
  if (!JPEGRead(decoder, data, int32_t(size), &width, &height)) return 0;
  if (width <= 0 || height <= 0 || width > QRV_JPEG_MAX_DIMENSION || height > QRV_JPEG_MAX_DIMENSION ||
      int64_t(width) * height > QRV_JPEG_MAX_PIXELS) {
    std::abort();
  }
  // A fresh mapping costs only the pages the decode writes: a damaged picture stops early.
  const size_t bytes = size_t((width * 3 + 3) & ~3) * size_t(height);
  uint8_t* pixels = ostravix::test::AllocateBeforeGuardPage(bytes);
  if (pixels == nullptr) return 0;
  JPEGDecode(decoder, data, int32_t(size), pixels);
  ostravix::test::FreeBeforeGuardPage(pixels, bytes);
  return 0;
}
