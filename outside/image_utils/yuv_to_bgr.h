// YUV 4:2:0 to 24-bit conversions (ITU-R BT.601 studio range) in 16-bit fixed point, with
// a vector path on processors with SSSE3. Arguments are checked by the callers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace image_utils {

// Where the chroma of a picture lives: two planes (U, V) or one plane of U, V pairs.
struct ChromaPlanes {
  const uint8_t* u;  // first U sample of row 0 (for pairs: the pair plane)
  const uint8_t* v;  // first V sample of row 0 (for pairs: unused)
  ptrdiff_t uRowLength, vRowLength;
  bool interleaved;
};

struct Yuv420Picture {
  const uint8_t* y;
  ptrdiff_t yRowLength;
  ChromaPlanes chroma;
  int width, height;
};

// Writes width x height pixels of 3 bytes to dest (rows dest + k * destRowLength); red
// first when rgb is set, else blue first.
void ConvertYuv420(const Yuv420Picture& picture, uint8_t* dest, ptrdiff_t destRowLength, bool rgb);

}  // namespace image_utils
