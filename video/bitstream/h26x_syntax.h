// Small steps shared by the H.264 and H.265 parameter-set parsers: range-checked
// Exp-Golomb reads (a value outside the range fails the parse with
// EBitstreamInvalidValue) and the sample aspect ratios both standards share (Table E-1).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "video/bitstream/bitstream_reader.h"

namespace ostravix {

inline void Require(bool Condition) {
  if (!Condition) throw EBitstreamInvalidValue();
}

// Passes over syntax elements by reading them: unlike SkipBits, which jumps over whole
// bytes as they are, this drops the emulation-prevention bytes inside them.
inline void SkipSyntax(TBitstreamReader& Reader, uint64_t Bits) {
  while (Bits > 0) {
    const int n = int(std::min<uint64_t>(Bits, TBitstreamReader::kMaxBits));
    Reader.GetBits(n);
    Bits -= uint64_t(n);
  }
}

// ue(v) within [Min, Max] (Min >= 0).
inline int64_t ReadUE(TBitstreamReader& Reader, int64_t Min, int64_t Max) {
  const uint64_t value = Reader.GetUE();
  Require(value >= uint64_t(Min) && value <= uint64_t(Max));
  return int64_t(value);
}

// se(v) within [Min, Max].
inline int64_t ReadSE(TBitstreamReader& Reader, int64_t Min, int64_t Max) {
  const int64_t value = Reader.GetSE();
  Require(value >= Min && value <= Max);
  return value;
}

// Table E-1, aspect_ratio_idc 0 to 16; 0 (unspecified) is taken as 1:1.
constexpr int kSampleAspectRatioCount = 17;
constexpr uint16_t kSampleAspectRatios[kSampleAspectRatioCount][2] = {
    {1, 1},   {1, 1},  {12, 11}, {10, 11}, {16, 11},  {40, 33}, {24, 11}, {20, 11}, {32, 11},
    {80, 33}, {18, 11}, {15, 11}, {64, 33}, {160, 99}, {4, 3},   {3, 2},   {2, 1}};
constexpr uint8_t kExtendedSar = 255;

// Offset of the first 00 00 01 at an offset from From to Len - 5 whose next byte (the NAL
// header) Accept takes; -1 when there is none. Looks for the 01 with memchr.
template <class TAccept>
int FindStartCode(const uint8_t* Data, int Len, int From, TAccept&& Accept) {
  if (Data == nullptr) return -1;
  for (int i = std::max(From, 0); i <= Len - 5;) {
    const void* one = std::memchr(Data + i + 2, 1, size_t(Len - 5 - i) + 1);
    if (one == nullptr) return -1;
    const int at = int(static_cast<const uint8_t*>(one) - Data) - 2;
    if (Data[at] == 0 && Data[at + 1] == 0 && Accept(Data[at + 3])) return at;
    i = at + 1;
  }
  return -1;
}

}  // namespace ostravix
