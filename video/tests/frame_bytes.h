// Frames for the decoder tests: their bytes, the metadata blocks a video server puts in
// front of them, and the frame record over the bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "core/serialization/video_frame.h"

namespace ostravix::test {

using Bytes = std::vector<uint8_t>;

// Metadata blocks of one item: a frame-interlace item, and a dewarp-info item holding "ok".
inline const Bytes kInterlaceBlock = {0xD5, 0xFF, 0x5A, 0xDA, 0x00, 0x01, 0x00, 0x03, 0x01, 0x00, 0x00};
inline const Bytes kDewarpInfoBlock = {0xD5, 0xFF, 0x5A, 0xDA, 0x00, 0x01, 0x00, 0x05, 0x02, 0x00, 0x02, 'o', 'k'};

inline Bytes Concat(const Bytes& a, const Bytes& b) {
  Bytes out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// A frame over bytes, which must outlive it.
inline TVideoFrame Frame(const Bytes& bytes, uint16_t frameType) {
  TVideoFrame frame;
  frame.Data = bytes.data();
  frame.Len = int32_t(bytes.size());
  frame.FrameType = frameType;
  return frame;
}

}  // namespace ostravix::test
