// Damaged JPEGs for the decoder tests, made from good ones byte by byte: a frame header
// that claims another size, a picture cut inside its compressed data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostravix::test {

// The JPEG with the height and width of its frame header (baseline, extended or
// progressive) replaced; unchanged when it has none.
inline std::vector<uint8_t> WithFrameSize(std::vector<uint8_t> jpeg, uint16_t width, uint16_t height) {
  for (size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC2) {
      jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
      jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
      break;
    }
  }
  return jpeg;
}

// The JPEG cut `fraction` (0 to 1) of the way into the compressed data of its first scan,
// so the header reads and the picture data runs out; unchanged when it has no scan.
inline std::vector<uint8_t> CutInsideScan(const std::vector<uint8_t>& jpeg, double fraction) {
  for (size_t i = 0; i + 3 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
      const size_t start = i + 2 + (size_t(jpeg[i + 2]) << 8 | jpeg[i + 3]);
      const size_t end = jpeg.size() - 2;  // the end-of-image marker
      if (start >= end) break;
      return std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(start + size_t(double(end - start) * fraction)));
    }
  }
  return jpeg;
}

}  // namespace ostravix::test
