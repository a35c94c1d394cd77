// Frames from cameras reach the codec library as they came: any bytes, in any order, for
// any of its codecs. Each call must answer a picture of a sane size whose planes can be
// read whole, or no picture with a negative status; never a crash, a read past a plane or
// a leak.
//
// Input: a head byte, then packets. The head's low two bits pick the codec type (H.264,
// MPEG-4, H.263, H.265), bit 2 asks for two decoding threads. Each packet is a 2-byte
// little-endian length and its bytes (cut at the input's end).
#include <cstdint>
#include <cstddef>
#include <cstdlib>

#define QRV_CODECS_DECLARE_ENTRY_POINTS
#include "outside/codecs.h"

namespace {

constexpr int kMaxPackets = 32;

void Check(bool condition) {
  if (!condition) std::abort();
}

// Reads every sample of the three 4:2:0 planes.
unsigned ReadPlanes(void* frame, int32_t width, int32_t height) {
  unsigned sum = 0;
  for (int32_t plane = 0; plane < 3; ++plane) {
    uint8_t* data = nullptr;
    int32_t rowLength = 0;
    GetAVFrameData(frame, plane, &data, &rowLength);
    const int32_t w = plane == 0 ? width : (width + 1) / 2, h = plane == 0 ? height : (height + 1) / 2;
    Check(data != nullptr && rowLength >= w);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) sum += data[std::ptrdiff_t(y) * rowLength + x];
    }
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1 << 20)) return 0;
  void* codec = CreateVideoDecoder(data[0] & 3, {(data[0] & 4) ? 2 : 1, 0, 0});
  Check(codec != nullptr);
  size_t pos = 1;
  volatile unsigned sink = 0;
  for (int n = 0; n < kMaxPackets && pos + 2 <= size; ++n) {
    size_t length = size_t(data[pos]) | size_t(data[pos + 1]) << 8;
    pos += 2;
    if (length > size - pos) length = size - pos;
    int32_t width = -1, height = -1, gotFrame = -1, status = 1;
    void* frame = DecodeVideoPacket(codec, data + pos, int32_t(length), &width, &height, &gotFrame, &status);
    pos += length;
    if (frame) {
      Check(gotFrame == 1 && status == 0);
      Check(width > 0 && height > 0 && int64_t(width) * height <= QRV_CODECS_MAX_PIXELS);
      sink = sink + ReadPlanes(frame, width, height);
      FreeAVFrame(frame);
    } else {
      Check(gotFrame == 0 && status < 0);
    }
  }
  FreeAVCodec(codec);
  return 0;
}
