// Synthetic camera-like pictures for the image benchmarks: smooth gradients, a few hard
// edges and sensor noise, so that codecs and filters see realistic content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostravix::bench {

// width x height BGR pixels, rows of `rowLength` bytes (>= width * 3), top row first.
std::vector<uint8_t> CameraPictureBGR(int width, int height, int rowLength);

// Bytes of a 24-bit row padded to a multiple of 4, as the decoders write them.
constexpr int BGRRowLength(int width) { return (width * 3 + 3) & ~3; }

// The camera picture as a camera would send it: a JPEG, 4:2:0 at quality 80 (TurboJPEG).
std::vector<uint8_t> CameraJPEG(int width, int height);

// TurboJPEG as an application would call it, the reference of the decoders: header, then
// decode into BGR rows of BGRRowLength(width) in pixels (large enough). False on failure.
bool TurboJPEGDecode(void* tjDecompressor, const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& pixels, int& width,
                     int& height);

}  // namespace ostravix::bench
