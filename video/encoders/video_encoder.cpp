/*
 * The base encoder sends its buffer and stream outputs through target adapters into one virtual
 * EncodeInto, which subclasses override to write straight into reserved memory. The video-frame
 * overload encodes into the encoder's own reused buffer. Subclasses call FitEncodingSize and then
 * ScaleToEncodingSize on each picture, so the size fixed by the first picture holds for the
 * encoder's life. A target reserves room first, then either commits the real length or abandons,
 * which restores the length it saved when the adapter was built.
 */
#include "video/encoders/video_encoder.h"

#include <algorithm>

#include "core/base/date_text.h"
#include "video/pictures/image_helpers.h"

namespace ostravix {

TVideoEncoder::TVideoEncoder(const TVideoEncodingParameters& AEncodingParameters)
    : EncodingParameters_(AEncodingParameters) {}

TEncodeResult TVideoEncoder::Encode(const TFastDIB& Bitmap, TBuffer& Buffer, uint16_t& FrameType) {
  // The adapter saves Buffer's current size here, so Abandon can restore it if the encode fails.
  TBufferEncodeTarget target(Buffer);
  return EncodeInto(Bitmap, target, FrameType);
}

TEncodeResult TVideoEncoder::Encode(const TFastDIB& Bitmap, TMemoryStream& Stream, uint16_t& FrameType) {
  TStreamEncodeTarget target(Stream);
  return EncodeInto(Bitmap, target, FrameType);
}

TEncodeResult TVideoEncoder::EncodeInto(const TFastDIB&, TEncodeTarget&, uint16_t&) { return erError; }

TEncodeResult TVideoEncoder::Encode(const TFastDIB& Bitmap, TVideoFrame& VideoFrame) {
  VideoFrame.Clear();
  // This goes through the virtual buffer overload, so a subclass that overrides it, as the native
  // JPEG encoder does, is used here too.
  const TEncodeResult result = Encode(Bitmap, FrameBuffer, VideoFrame.FrameType);
  if (result == erOK) {
    VideoFrame.Data = FrameBuffer.Data();
    VideoFrame.Len = FrameBuffer.GetSize();
    VideoFrame.Timestamp = Now().Value;
  }
  return result;
}

void TVideoEncoder::FitEncodingSize(const TFastDIB& Bitmap) {
  // The flag is set before fitting, so later pictures of another size are scaled to the first
  // picture's size rather than changing it.
  if (sizeFitted_) return;
  sizeFitted_ = true;
  int32_t& width = EncodingParameters_.Width;
  int32_t& height = EncodingParameters_.Height;
  if (width <= 0 || height <= 0) {
    width = Bitmap.Width();
    height = Bitmap.AbsHeight();
  } else if (EncodingParameters_.KeepAspectRatio) {
    TRect fitted;
    FitRectKeepAspect({.Right = Bitmap.Width(), .Bottom = Bitmap.AbsHeight()}, {.Right = width, .Bottom = height},
                      false, fitted);
    width = fitted.Width();
    height = fitted.Height();
  } else {
    // For example, 640x480 asked for with a 320x240 picture gives 320x240, so the picture is never
    // enlarged.
    width = std::min(width, Bitmap.Width());
    height = std::min(height, Bitmap.AbsHeight());
  }
}

const TFastDIB* TVideoEncoder::ScaleToEncodingSize(const TFastDIB& Bitmap) {
  // The bit count counts too: an 8-bit picture of the right size still needs converting.
  if (Bitmap.Width() == ScaledBitmap.Width() && Bitmap.Height() == ScaledBitmap.Height() &&
      Bitmap.BitCount() == ScaledBitmap.BitCount()) {
    return &Bitmap;
  }
  // A negative height asks for a top-down bitmap; the signed Height comparison above then only
  // matches top-down inputs.
  if (!ScaledBitmap.SetSize(EncodingParameters_.Width, -EncodingParameters_.Height, 24)) return nullptr;
  ResampleBitmap(Bitmap, ScaledBitmap, 1);
  return &ScaledBitmap;
}

uint8_t* TBufferEncodeTarget::Reserve(int32_t Capacity) {
  // The target grows to the full capacity here, and Commit later sets it to the encoded length.
  buffer_.SetSize(Capacity);
  return buffer_.Data();
}

uint8_t* TStreamEncodeTarget::Reserve(int32_t Capacity) {
  stream_.SetSize(Capacity);
  return stream_.Memory();
}

}  // namespace ostravix
