// The JPEG marker walk over an MxPEG frame: finds the picture (SOI to EOI) and its frame
// type in the comment segment, and the audio segment (APP13) when there is one. It checks
// the structure only; the MxPEG codec library decodes.
#pragma once

#include <cstdint>

namespace ostravix {

struct TMxPEGSimpleFrameData {
  const uint8_t* FrameData = nullptr;  // the JPEG picture inside the frame
  int32_t FrameLen = 0;
  uint16_t FrameType = 0;  // 500 key picture, 501 delta picture, 0 unknown
  const uint8_t* AudioData = nullptr;
  int32_t AudioLen = 0;
};

class TMxPEGSimpleFrameParser {
public:
  // True when the walk met SOI, a comment naming the frame type and a scan ending in EOI,
  // and no marker it does not know; Parsed then points into Data. Reads only inside
  // Data[0..Len).
  static bool ParseFrame(const uint8_t* Data, int32_t Len, TMxPEGSimpleFrameData& Parsed);
};

}  // namespace ostravix
