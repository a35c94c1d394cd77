// Where the H.264 decoders hand a frame to their library: at its first start code.
#pragma once

#include <cstdint>

namespace ostravix {

// The offset of the first 00 00 01 at an offset from 0 to Len - 5 (so at least two bytes
// follow it); -1 when there is none.
inline int32_t FindFrameStartCode(const uint8_t* Data, int32_t Len) {
  for (int32_t i = 0; i <= Len - 5; ++i) {
    if (Data[i + 2] > 1) {
      i += 2;  // no start code can begin at i, i + 1 or i + 2
      continue;
    }
    if (Data[i] == 0 && Data[i + 1] == 0 && Data[i + 2] == 1) return i;
  }
  return -1;
}

}  // namespace ostravix
