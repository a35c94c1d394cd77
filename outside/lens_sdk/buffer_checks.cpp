/*
 * Checks caller picture descriptors by turning each into the half-open address range its rows
 * cover, then testing sides, stride and that range, or whether two such ranges overlap; Span
 * assumes Height is at least 1.
 */
#include "outside/lens_sdk/buffer_checks.h"

#include <cstdlib>

namespace lens_sdk {

namespace {

// The addresses [first, last) a picture covers; false when they wrap around.
bool Span(const IMV_Buffer& b, uint32_t bytesPerPixel, uint64_t& first, uint64_t& last) {
  // Example: Height 3, Stride -16, Width 4 at 3 bytes and Data 1000 give lastRow -32, so the range
  // is [968, 1012).
  const int64_t lastRow = int64_t(b.Height - 1) * b.Stride;  // at most 2^45 in size
  const uint64_t data = reinterpret_cast<uintptr_t>(b.Data);
  const uint64_t below = lastRow < 0 ? uint64_t(-lastRow) : 0;
  const uint64_t above = (lastRow > 0 ? uint64_t(lastRow) : 0) + uint64_t(b.Width) * bytesPerPixel;
  if (data < below || above > UINTPTR_MAX - data) return false;
  first = data - below;
  last = data + above;
  return true;
}

}  // namespace

uint32_t BytesPerPixel(uint32_t bits) {
  switch (bits) {
    case 24:
      return 3;
    case 32:
      return 4;
    default:
      return 0;
  }
}

bool ValidBuffer(const IMV_Buffer& b, uint32_t bytesPerPixel) {
  uint64_t first = 0, last = 0;
  // Short-circuiting keeps Span from seeing Height 0, where Height - 1 would wrap.
  return b.Data != nullptr && b.Width >= 1 && b.Width <= IMV_MAX_SIDE && b.Height >= 1 && b.Height <= IMV_MAX_SIDE &&
         std::llabs(int64_t(b.Stride)) >= int64_t(b.Width) * bytesPerPixel && Span(b, bytesPerPixel, first, last);
}

bool BuffersApart(const IMV_Buffer& a, const IMV_Buffer& b, uint32_t bytesPerPixel) {
  uint64_t firstA = 0, lastA = 0, firstB = 0, lastB = 0;
  if (!Span(a, bytesPerPixel, firstA, lastA) || !Span(b, bytesPerPixel, firstB, lastB)) return false;
  // The ranges are half-open, so pictures that merely touch count as apart.
  return lastA <= firstB || lastB <= firstA;
}

}  // namespace lens_sdk
