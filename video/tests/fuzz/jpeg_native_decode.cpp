// JPEG frames arrive from cameras through peers: the native decoder must answer any bytes
// with a picture of the size the header gave or with drFailed, never touching memory
// beyond the bitmap.
#include <cstdlib>

#include "video/video_decoder_jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  if (size > 1 << 20) return 0;
  // Keep the fuzzer's memory bounded: larger headers are refused as over the cap.
  TFastDIB::SetMaxDimension(2048);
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
