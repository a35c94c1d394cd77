// JPEG frames arrive from cameras through peers: the native decoder must answer any bytes
// with a picture of the size the header gave or with drFailed, never touching memory
// beyond the bitmap. The bitmap ends at a guard page, so a write past it faults even from
// the system's libjpeg, which no sanitizer sees.
#include <cstdlib>

#include "platform/tests/guarded_pages.h"
#include "video/decoders/video_decoder_jpeg.h"

namespace {

constexpr ostravix::TPixelAllocator kGuardedPixels{ostravix::test::AllocateBeforeGuardPage,
                                                   ostravix::test::FreeBeforeGuardPage};

bool Setup() {
  ostravix::TFastDIB::SetPixelAllocator(&kGuardedPixels);
  // Keep the fuzzer's memory bounded: larger headers are refused as over the cap.
  ostravix::TFastDIB::SetMaxDimension(2048);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  if (size > 1 << 20) return 0;
  static const bool ready = Setup();
  (void)ready;
  static TVideoDecoderJPEGNative decoder;
  static TFastDIB output;
  TVideoFrame frame;
  frame.Data = data;
  frame.Len = static_cast<int32_t>(size);
  frame.FrameType = 1;
  if (decoder.DecodeVideoFrame(frame, &output) == drOK) {
    if (output.IsEmpty() || output.IsTopDown() || (output.BitCount() != 8 && output.BitCount() != 24)) std::abort();
  }
  return 0;
}
