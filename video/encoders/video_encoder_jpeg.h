// The two JPEG encoders: over the JPEG codec library (type 1, the encoder of event
// pictures) and over libjpeg-turbo (type 2, needing no outside library). Both produce
// frame type 1.
#pragma once

#include <memory>

#include "platform/jpeg_image.h"
#include "video/encoders/video_encoder.h"
#include "video/libraries/codec_jpeg_library.h"

namespace ostravix {

class TVideoEncoderJPEGIPP : public TVideoEncoder {
public:
  // Takes an encoder handle from the process-wide JPEG codec library when it is loaded.
  explicit TVideoEncoderJPEGIPP(const TVideoEncodingParameters& AEncodingParameters);
  ~TVideoEncoderJPEGIPP() override;

  static TVideoCompressionType GetCompressionType() { return vcJPEG; }

private:
  // erLibraryNotLoaded without a handle; erError when the library refuses the picture.
  TEncodeResult EncodeInto(const TFastDIB& Bitmap, TEncodeTarget& Target, uint16_t& FrameType) override;

  TCodecJPEGEntries Procs;
  void* Handle = nullptr;
};

// Room for the JPEG of a width x height picture at any quality: the worst case of 4:2:0
// JPEG (whole 16 x 16 blocks of 3 bytes a pixel) and the headers, and never less than the
// raw picture.
int32_t JPEGOutputCapacity(int width, int height);

class TVideoEncoderJPEGNative : public TVideoEncoder {
public:
  explicit TVideoEncoderJPEGNative(const TVideoEncodingParameters& AEncodingParameters);

  using TVideoEncoder::Encode;
  TEncodeResult Encode(const TFastDIB& Bitmap, TBuffer& Buffer, uint16_t& FrameType) override;
  TEncodeResult Encode(const TFastDIB& Bitmap, TMemoryStream& Stream, uint16_t& FrameType) override;

  static TVideoCompressionType GetCompressionType() { return vcJPEG; }

private:
  // Draws or resamples the picture onto the canvas of the fitted size.
  bool PaintCanvas(const TFastDIB& Bitmap);

  TJPEGImage Image;
  std::unique_ptr<TBitmap> CanvasBitmap;  // made at the first picture
  TFastDIB WorkBitmap;
  TMemoryStream Stream;
};

}  // namespace ostravix
