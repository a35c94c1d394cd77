/*
 * Draws a fixed synthetic street scene into BGR rows, with noise from a fixed seed so that every
 * run gets the same pixels. CameraJPEG compresses that picture with TurboJPEG. TurboJPEGDecode
 * reads a JPEG's header first, then decodes it into padded BGR rows.
 */
#include "bench/camera_picture.h"

#include <turbojpeg.h>

namespace ostravix::bench {

std::vector<uint8_t> CameraPictureBGR(int width, int height, int rowLength) {
  std::vector<uint8_t> pixels(static_cast<size_t>(rowLength) * height, 0);
  uint32_t noise = 12345;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = pixels.data() + static_cast<size_t>(y) * rowLength;
    for (int x = 0; x < width; ++x) {
      // A linear congruential step from the fixed seed; its top 4 bits give n in -8..7, so noise
      // >> 28 of 3 gives n = -5.
      noise = noise * 1664525u + 1013904223u;
      const int n = static_cast<int>(noise >> 28) - 8;
      // Sky gradient above a "road" with lane stripes and a dark "car" block.
      int b = 180 - y * 80 / height, g = 150 - y * 60 / height, r = 110 + x * 40 / width;
      // The lower half drops the gradient for a checker of 64 x 48 cells, alternately grey 90 and
      // 110.
      if (y > height / 2) b = g = r = 90 + ((x / 64 + y / 48) % 2) * 20;
      if (y > height * 3 / 5 && y < height * 4 / 5 && x > width / 3 && x < width / 2) b = 40, g = 30, r = 150;
      const int v[3] = {b + n, g + n, r + n};
      // Each channel is clamped into 0..255 before it is narrowed, so the noise cannot wrap a
      // value around.
      for (int c = 0; c < 3; ++c) row[x * 3 + c] = static_cast<uint8_t>(v[c] < 0 ? 0 : v[c] > 255 ? 255 : v[c]);
    }
  }
  return pixels;
}

std::vector<uint8_t> CameraJPEG(int width, int height) {
  const auto pixels = CameraPictureBGR(width, height, BGRRowLength(width));
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // The pitch BGRRowLength(width) matches the padded rows. TurboJPEG allocates out, which is
  // copied into the vector and then released with tjFree.
  tjCompress2(tj, pixels.data(), width, BGRRowLength(width), height, TJPF_BGR, &out, &size, TJSAMP_420, 80, 0);
  std::vector<uint8_t> jpeg(out, out + size);
  tjFree(out);
  tjDestroy(tj);
  return jpeg;
}

bool TurboJPEGDecode(void* tjDecompressor, const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& pixels, int& width,
                     int& height) {
  int subsampling = 0, colourspace = 0;
  // The header call fills width and height before the decode uses them; decoding writes into
  // pixels without resizing it, and the && skips the decode when the header fails.
  return tjDecompressHeader3(tjDecompressor, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colourspace) ==
             0 &&
         tjDecompress2(tjDecompressor, jpeg.data(), jpeg.size(), pixels.data(), width, BGRRowLength(width), height,
                       TJPF_BGR, 0) == 0;
}

}  // namespace ostravix::bench
