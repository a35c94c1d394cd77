/*
 * Weaves the two stacked fields by copying the pixel bytes of each scanline into the work bitmap
 * in interleaved order, then drawing the work bitmap back over Bitmap.
 */
#include "video/pictures/frame_interlacing.h"

#include <cstring>

namespace ostravix {

void TFrameInterlacing::Interlace(TFastDIB& Bitmap) {
  if (Bitmap.IsEmpty()) return;
  // When the work bitmap cannot take Bitmap's geometry, Bitmap is left as it was.
  if (!WorkBitmap.SetSize(Bitmap.Width(), Bitmap.Height(), Bitmap.BitCount())) return;
  const int rows = Bitmap.AbsHeight();
  const int half = rows / 2;
  // Only the pixel bytes of a row are copied, never the row padding.
  const auto pixelBytes = static_cast<size_t>(Bitmap.Width()) * static_cast<size_t>(Bitmap.BytesPerPixel());
  for (int k = 0; k < half; ++k) {
    std::memcpy(WorkBitmap.Scanline(2 * k), Bitmap.Scanline(k), pixelBytes);
    std::memcpy(WorkBitmap.Scanline(2 * k + 1), Bitmap.Scanline(half + k), pixelBytes);
  }
  // With an odd count, for example five rows, half is 2: rows 0 to 3 take scanlines 0, 2, 1, 3,
  // and row 4 takes scanline 2 again.
  if (rows % 2 != 0) std::memcpy(WorkBitmap.Scanline(rows - 1), Bitmap.Scanline(half), pixelBytes);
  WorkBitmap.Draw(Bitmap, 0, 0);
}

}  // namespace ostravix
