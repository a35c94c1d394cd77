// Synthetic camera-like pictures for the image benchmarks: smooth gradients, a few hard
// edges and sensor noise, so that codecs and filters see realistic content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostravix::bench {

// width x height BGR pixels, rows of `rowLength` bytes (>= width * 3), top row first.
std::vector<uint8_t> CameraPictureBGR(int width, int height, int rowLength);

}  // namespace ostravix::bench
