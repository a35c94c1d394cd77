/*
 * Encodes a bitmap to JPEG through the encoder of type 1, sized from the arguments or from the
 * bitmap and optionally fitted to keep the aspect ratio; the byte-array form is built on the
 * buffer form.
 */
#include "video/encoders/event_pictures.h"

#include <memory>

#include "video/encoders/video_encoder.h"
#include "video/pictures/image_helpers.h"

namespace ostravix {

bool EncodeBitmapJPEGToBuffer(const TFastDIB& Bitmap, TBuffer& Buffer, int32_t Width, int32_t Height,
                              bool KeepAspectRatio, int32_t Quality) {
  TVideoEncodingParameters parameters = DefaultVideoEncodingParameters;
  parameters.Width = Width > 0 ? Width : Bitmap.Width();
  // AbsHeight is used because a top-down bitmap carries a negative height.
  parameters.Height = Height > 0 ? Height : Bitmap.AbsHeight();
  if (KeepAspectRatio) {
    TRect fitted;
    // The bitmap's own size is fitted into the asked one, so 64x48 asked into 32x32 becomes 32x24.
    FitRectKeepAspect({.Right = Bitmap.Width(), .Bottom = Bitmap.AbsHeight()},
                      {.Right = parameters.Width, .Bottom = parameters.Height}, false, fitted);
    parameters.Width = fitted.Width();
    parameters.Height = fitted.Height();
  }
  parameters.Quality = Quality;
  // Any exception from creating or running the encoder turns into false.
  try {
    const std::unique_ptr<TVideoEncoder> encoder = CreateVideoEncoderOfType(1, parameters);
    uint16_t frameType = 0;
    return encoder && encoder->Encode(Bitmap, Buffer, frameType) == erOK;
  } catch (...) {
    return false;
  }
}

bool EncodeBitmapJPEG(const TFastDIB& Bitmap, TBytes& Data, int32_t Width, int32_t Height, bool KeepAspectRatio,
                      int32_t Quality) {
  TBuffer buffer;
  if (!EncodeBitmapJPEGToBuffer(Bitmap, buffer, Width, Height, KeepAspectRatio, Quality)) return false;
  // Data is assigned only after success, so a failure leaves it unchanged.
  Data = buffer.GetBytes();
  return true;
}

}  // namespace ostravix
