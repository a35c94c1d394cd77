// JPEG frames arrive from cameras through peers: any bytes must be refused or decoded into
// a picture of the size the header gave, and never touch memory beyond it.
#include <cstdlib>
#include <vector>

#include "outside/codec_jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static void* decoder = JPEGCreateDecoder();
  if (decoder == nullptr || size > 1 << 20) return 0;
  int32_t width = 0, height = 0;
  if (!JPEGRead(decoder, data, int32_t(size), &width, &height)) return 0;
  if (width <= 0 || height <= 0 || width > QRV_JPEG_MAX_DIMENSION || height > QRV_JPEG_MAX_DIMENSION) std::abort();
  // Keep the fuzzer's memory bounded: larger headers are still read, just not decoded.
  if (int64_t(width) * height > 4096 * 4096) return 0;
  std::vector<uint8_t> pixels(size_t((width * 3 + 3) & ~3) * size_t(height));
  JPEGDecode(decoder, data, int32_t(size), pixels.data());
  return 0;
}
