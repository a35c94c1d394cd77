// H.265 NAL unit types and the header of a NAL given from its start code (00 00 01).
#pragma once

#include <cstdint>

namespace ostravix {

constexpr int kH265NalVPS = 32;
constexpr int kH265NalSPS = 33;
constexpr int kH265NalPPS = 34;
constexpr int kH265NalPrefixSEI = 39;
constexpr int kH265NalSuffixSEI = 40;
// The start code and the 2-byte NAL header: where the payload begins.
constexpr int kH265PayloadOffset = 5;

// Slice segment NAL types: the VCL types a picture is made of.
constexpr bool IsH265SliceType(int Type) { return (Type >= 0 && Type <= 9) || (Type >= 16 && Type <= 21); }

// The NAL unit type of a NAL given from its start code; -1 when it has no payload.
inline int H265NalType(const uint8_t* Nal, int Len) {
  if (Nal == nullptr || Len < kH265PayloadOffset) return -1;
  return (Nal[3] >> 1) & 63;
}

}  // namespace ostravix
