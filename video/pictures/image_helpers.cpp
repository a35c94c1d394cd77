/*
 * Implements the shared picture helpers. ResampleBitmap tries three routes in turn: a plain copy
 * at equal geometry, then the image-utility library for two 24-bit bitmaps, then the bitmap's own
 * nearest or bilinear resize. The library is given each bitmap's top picture row and a signed
 * stride, negative for a bottom-up bitmap, so it walks rows in picture order. FitRectKeepAspect
 * scales by the smaller of the two ratios and rounds each size through RoundToInt32, which clamps
 * to the int32 range. The remaining functions pass straight through to TFastDIB or TBitmap.
 */
#include "video/pictures/image_helpers.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/fast_dib_resize.h"
#include "video/libraries/image_utils_library.h"

namespace ostravix {
namespace {

// The image-utility library's resize of two 24-bit pictures, both described top row
// first (a bottom-up bitmap walks upwards from its last memory row), so that the picture
// stays upright whatever the two row orders. False when the library lacks the procedure.
bool ResizeWithImageUtils(const TImageUtilsEntries& utils, const TFastDIB& source, TFastDIB& dest, int mode) {
  // Any mode other than 0 takes the linear procedure; ResampleBitmap only calls this with 0 or 1.
  const TResizeRGB24 resize = mode == 0 ? utils.ResizeRGB24Nearest : utils.ResizeRGB24Linear;
  if (!resize) return false;
  // An empty bitmap counts as done, with nothing to scale, so the fallback resize is not tried
  // either.
  if (source.IsEmpty() || dest.IsEmpty()) return true;
  const auto stride = [](const TFastDIB& b) { return b.IsTopDown() ? b.RowLength() : -b.RowLength(); };
  resize(source.PictureRow(0), stride(source), source.Width(), source.AbsHeight(), dest.PictureRow(0), stride(dest),
         dest.Width(), dest.AbsHeight());
  return true;
}

int32_t RoundToInt32(float value) {
  const float rounded = std::nearbyint(value);  // halves to even in the default rounding mode
  // The negated comparison also sends NaN to the minimum.
  if (!(rounded > float(std::numeric_limits<int32_t>::min()))) return std::numeric_limits<int32_t>::min();
  // 2^31 is exactly representable as a float, while INT32_MAX is not and rounds up to it, so every
  // value from here on clamps to the maximum.
  if (rounded >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

}  // namespace

void ResampleBitmap(const TFastDIB& Source, TFastDIB& Dest, int Mode) {
  // Absolute heights are compared, so bitmaps of opposite row order still take this copy; Draw
  // keeps the picture upright.
  if (Source.Width() == Dest.Width() && Source.AbsHeight() == Dest.AbsHeight() &&
      Source.BitCount() == Dest.BitCount()) {
    Source.Draw(Dest, 0, 0);
    return;
  }
  // The mode is checked only after the copy, so equal geometry copies even with an unknown mode.
  if (Mode != 0 && Mode != 1) return;
  const TImageUtilsLibrary& utils = ImageUtilsLibrary();
  if (utils.Loaded() && Source.BitCount() == 24 && Dest.BitCount() == 24 &&
      ResizeWithImageUtils(utils.Procs(), Source, Dest, Mode)) {
    return;
  }
  if (Mode == 0) {
    ResizeNearest(Source, Dest);
  } else {
    ResizeBilinear(Source, Dest);
  }
}

void CopyBitmapOriented(const TFastDIB& Source, TFastDIB& Dest, TBitmapOrientation Orientation) {
  if (Orientation == boBottomUp || Orientation == boTopDown) {
    // A negative height asks for a top-down bitmap.
    const int height = Orientation == boTopDown ? -Source.AbsHeight() : Source.AbsHeight();
    // Source's own geometry at 24 bits: within the size cap, as Source is.
    (void)Dest.SetSize(Source.Width(), height, 24);
  }
  Source.Draw(Dest, 0, 0);
}

void SwapRedBlue(TFastDIB& Bitmap) { Bitmap.SwapRedBlue(); }

std::unique_ptr<TBitmap> Create24BitBitmap() { return std::make_unique<TBitmap>(); }

bool CopyFromCanvas(TFastDIB& DC, int X, int Y, int Width, int Height, const TBitmap& Canvas, int SrcX, int SrcY) {
  return Canvas.CopyRect(DC, X, Y, Width, Height, SrcX, SrcY);
}

void FitRectKeepAspect(const TRect& Source, const TRect& Bounds, bool OnlyIfLarger, TRect& Result) {
  const int32_t sourceWidth = Source.Width(), sourceHeight = Source.Height();
  const int32_t boundsWidth = Bounds.Width(), boundsHeight = Bounds.Height();
  // The height test is strict. A 200x320 source in 320x320 bounds is therefore still scaled, to
  // 60,0,260,320.
  if (OnlyIfLarger && sourceWidth <= boundsWidth && sourceHeight < boundsHeight) {
    Result = Source;
    return;
  }
  if (sourceWidth == 0 || sourceHeight == 0) {
    Result = TRect();
    return;
  }
  const float xScale = float(boundsWidth) / float(sourceWidth);
  const float yScale = float(boundsHeight) / float(sourceHeight);
  float w, h;
  // Example: 640x480 into 320x320 gives xScale 0.5 and yScale 0.667. The width is the limit, so w
  // is 320 and h is 240, and Top becomes (320 - 240) / 2 = 40.
  if (yScale >= xScale) {
    w = float(boundsWidth);
    h = float(sourceHeight) * xScale;
  } else {
    w = float(sourceWidth) * yScale;
    h = float(boundsHeight);
  }
  // 64-bit sizes keep the bounds-minus-size subtraction from overflowing before it is halved.
  const int64_t width = RoundToInt32(w), height = RoundToInt32(h);
  // Integer division truncates. With a width of 1 in bounds 4 wide, Left is (4 - 1) / 2 = 1.
  Result.Left = static_cast<int32_t>((boundsWidth - width) / 2);
  Result.Top = static_cast<int32_t>((boundsHeight - height) / 2);
  Result.Right = static_cast<int32_t>(Result.Left + width);
  Result.Bottom = static_cast<int32_t>(Result.Top + height);
}

}  // namespace ostravix
