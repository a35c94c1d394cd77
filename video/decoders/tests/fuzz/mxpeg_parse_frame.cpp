// An MxPEG frame comes from a camera through the sending video server: any bytes must give
// an answer, read nothing outside the frame, and a picture found must be one: from an SOI
// to an EOI inside the frame, of a known frame type, with any audio segment inside too.
#include <cstdlib>

#include "video/decoders/mxpeg_frame_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  if (size > 1 << 20) return 0;
  const int32_t len = static_cast<int32_t>(size);
  TMxPEGSimpleFrameData parsed;
  const bool found = TMxPEGSimpleFrameParser::ParseFrame(data, len, parsed);
  const uint8_t* end = data + size;
  if (parsed.AudioData != nullptr) {
    if (parsed.AudioData < data || parsed.AudioLen < 0 || parsed.AudioData + parsed.AudioLen > end) std::abort();
  }
  if (!found) return 0;
  if (parsed.FrameType != 500 && parsed.FrameType != 501) std::abort();
  if (parsed.FrameData < data || parsed.FrameLen < 4 || parsed.FrameData + parsed.FrameLen > end) std::abort();
  const uint8_t* last = parsed.FrameData + parsed.FrameLen;
  if (parsed.FrameData[0] != 0xFF || parsed.FrameData[1] != 0xD8 || last[-2] != 0xFF || last[-1] != 0xD9) std::abort();
  return 0;
}
