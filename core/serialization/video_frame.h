// One compressed video frame in transit, and the frame type codes that say what it holds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/serialization/enum_names.h"

namespace ostravix {

// What a frame type code's family decodes with. No code maps to vcJPEG2000.
// Field lists carry it by value name; the ordinals (0 to 7) are part of the protocol.
QRV_ENUM(TVideoCompressionType, uint8_t, vcNone, vcJPEG, vcJPEG2000, vcMPEG4, vcH263, vcH264, vcH265, vcMxPEG);
static_assert(vcMxPEG == 7);

struct TVideoFrame {
  const uint8_t* Data = nullptr;  // the compressed bytes; not owned
  int32_t Len = 0;
  double Timestamp = -1;  // a date-time; -1 when the frame carries none
  uint16_t FrameType = 0;

  void Clear() { *this = TVideoFrame(); }
  std::span<const uint8_t> Bytes() const {
    return Data != nullptr && Len > 0 ? std::span<const uint8_t>(Data, static_cast<size_t>(Len))
                                      : std::span<const uint8_t>();
  }
};

// Codes 1, 10, 11: JPEG; 100-103: MPEG-4; 200-205: H.263; 300-302: H.264; 400-402: H.265;
// 500-501: MxPEG; anything else vcNone.
TVideoCompressionType VideoFrameCompressionType(uint16_t frameType);

// Intra frames: every JPEG code, and the first code of each other family.
bool IsKeyFrameType(uint16_t frameType);

// The frame type codes a decoder accepts.
using TVideoFrameTypeSet = std::vector<uint16_t>;
bool IsFrameTypeInSet(const TVideoFrameTypeSet& set, uint16_t frameType);

}  // namespace ostravix
