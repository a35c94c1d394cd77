/*
 * Decides whether a picture looks like a fisheye image from the mean brightness of five small
 * squares. LooksLikeFisheye measures the four corners and the centre through MeanOfSquare, and
 * accepts only when every corner is dark and the centre is brighter than the brightest corner.
 */
#include "outside/lens_sdk/camera_type_check.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace lens_sdk {

namespace {

// The brightest mean, on the 0..255 scale of one channel, that a corner may have and still count
// as dark.
constexpr double kDarkCorner = 16.0;

double MeanOfSquare(const IMV_Buffer& b, uint32_t bytesPerPixel, uint32_t left, uint32_t top, uint32_t side) {
  uint64_t sum = 0;
  for (uint32_t y = top; y < top + side; ++y) {
    const uint8_t* p = b.Data + ptrdiff_t(y) * b.Stride + size_t(left) * bytesPerPixel;
    // Only the first three bytes of each pixel are summed, so the fourth byte of a 32-bit pixel
    // plays no part.
    for (uint32_t x = 0; x < side; ++x, p += bytesPerPixel) sum += p[0] + p[1] + p[2];
  }
  return double(sum) / (3.0 * side * side);
}

}  // namespace

bool LooksLikeFisheye(const IMV_Buffer& b, uint32_t bytesPerPixel) {
  // A 640 x 480 picture gives squares of 30 pixels; a picture whose shorter side is under 16 gets
  // one-pixel squares.
  const uint32_t side = std::max(1u, std::min(b.Width, b.Height) / 16);
  const uint32_t right = b.Width - side, bottom = b.Height - side;
  const double corners[] = {
      MeanOfSquare(b, bytesPerPixel, 0, 0, side), MeanOfSquare(b, bytesPerPixel, right, 0, side),
      MeanOfSquare(b, bytesPerPixel, 0, bottom, side), MeanOfSquare(b, bytesPerPixel, right, bottom, side)};
  // For 640 x 480 with side 30, the square starts at (305, 225) and so covers the picture's
  // middle.
  const double centre = MeanOfSquare(b, bytesPerPixel, right / 2, bottom / 2, side);
  const double brightest = *std::max_element(std::begin(corners), std::end(corners));
  // An all-black picture fails, since the centre must be strictly brighter than the corners.
  return brightest <= kDarkCorner && centre > brightest;
}

}  // namespace lens_sdk
