// Picture operations shared by the sessions, the engines and the encoders: the resize of
// each decoded frame to an engine's input size, copies into a chosen row order, the
// red/blue swap, and the aspect-ratio fit. The JPEG pictures of events are made in
// video/encoders/event_pictures.h.
//
// Bitmaps are compared and copied in picture coordinates (row 0 at the top), so a picture
// stays upright between bitmaps of either row order.
#pragma once

#include <memory>

#include "core/serialization/geometry.h"
#include "platform/fast_dib.h"
#include "video/pictures/video_types.h"

namespace ostravix {

// Scales Source onto Dest at Dest's current size (the caller sizes Dest first); Mode 0 is
// nearest neighbour, 1 bilinear, any other mode does nothing. At equal width, absolute
// height and bit count the picture is copied as it is, whatever the mode. Between two
// 24-bit bitmaps the image-utility library does the work when it is loaded; otherwise, and
// for 8-bit pictures, the bitmap's own resize.
void ResampleBitmap(const TFastDIB& Source, TFastDIB& Dest, int Mode);

// Sizes Dest to Source's width and height at 24 bits in the given row order (any other
// value keeps Dest's size), then draws Source onto it.
void CopyBitmapOriented(const TFastDIB& Source, TFastDIB& Dest, TBitmapOrientation Orientation);

// Exchanges bytes 0 and 2 of every pixel of a 24-bit bitmap, leaving the row padding
// alone; other bit counts are left as they are.
void SwapRedBlue(TFastDIB& Bitmap);

// A new, empty 24-bit bitmap; the caller owns it.
std::unique_ptr<TBitmap> Create24BitBitmap();

// Copies the Width x Height block at (SrcX, SrcY) of Canvas to (X, Y) of DC, a plain
// source copy clipped to both. False for a negative width or height.
bool CopyFromCanvas(TFastDIB& DC, int X, int Y, int Width, int Height, const TBitmap& Canvas, int SrcX, int SrcY);

// The largest rectangle of Source's aspect ratio that fits Bounds, centred in a rectangle
// of Bounds' size placed at (0, 0) (Bounds' own left and top are not added). Computed in
// single precision, sizes rounded half to even. With OnlyIfLarger, a Source no wider than
// Bounds and less high is given back as it is. A Source without width or height gives an
// empty rectangle at (0, 0).
void FitRectKeepAspect(const TRect& Source, const TRect& Bounds, bool OnlyIfLarger, TRect& Result);

}  // namespace ostravix
