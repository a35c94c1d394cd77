// The exported entry points of libQRV32CodecJPEG.so: argument checks, then the decoder
// and encoder classes. Everything else in the library is hidden.
#pragma GCC visibility push(default)
#include "outside/codec_jpeg.h"
#pragma GCC visibility pop

#include <algorithm>
#include <new>

#include "outside/codec_jpeg/jpeg_decoder.h"
#include "outside/codec_jpeg/jpeg_encoder.h"

using codec_jpeg::JpegDecoder;
using codec_jpeg::JpegEncoder;

namespace {

// The same caps the decoder applies to headers. 16384 x 4096 is exactly 8192 * 8192 pixels and
// passes, while 16384 x 4097 fails; the product is taken in 64 bits so it cannot wrap.
bool ValidPictureSize(int32_t width, int32_t height) {
  return width > 0 && height > 0 && width <= QRV_JPEG_MAX_DIMENSION && height <= QRV_JPEG_MAX_DIMENSION &&
         int64_t(width) * height <= QRV_JPEG_MAX_PIXELS;
}

}  // namespace

extern "C" {

// Create yields null when setup fails; release hands ownership to the caller, who returns it only
// through JPEGFreeDecoder.
void* JPEGCreateDecoder(void) { return JpegDecoder::Create().release(); }

// Deleting null does nothing, so a null handle is accepted.
void JPEGFreeDecoder(void* decoder) { delete static_cast<JpegDecoder*>(decoder); }

int32_t JPEGReadScaled(void* decoder, const void* data, int32_t length, int32_t scale, int32_t* width,
                       int32_t* height) {
  // A length of 0 or less is refused before the size_t conversion, which would turn a negative
  // length into a huge one.
  if (decoder == nullptr || data == nullptr || length <= 0 || width == nullptr || height == nullptr) return 0;
  return static_cast<JpegDecoder*>(decoder)->ReadHeader(static_cast<const uint8_t*>(data), size_t(length), scale,
                                                        *width, *height);
}

int32_t JPEGRead(void* decoder, const void* data, int32_t length, int32_t* width, int32_t* height) {
  // Scale 1 keeps the picture's own size.
  return JPEGReadScaled(decoder, data, length, 1, width, height);
}

int32_t JPEGDecode(void* decoder, const void* data, int32_t length, void* pixels) {
  if (decoder == nullptr || data == nullptr || length <= 0 || pixels == nullptr) return 0;
  return static_cast<JpegDecoder*>(decoder)->Decode(static_cast<const uint8_t*>(data), size_t(length),
                                                    static_cast<uint8_t*>(pixels));
}

void* JPEGCreateEncoder(void) { return JpegEncoder::Create().release(); }

void JPEGFreeEncoder(void* encoder) { delete static_cast<JpegEncoder*>(encoder); }

int32_t JPEGEncode(void* encoder, const void* pixels, int32_t width, int32_t height, int32_t format, int32_t quality,
                   void* dest, int32_t* size) {
  // *size is checked before its size_t conversion, and the size caps are applied here because
  // JpegEncoder::Encode does not check them itself.
  if (encoder == nullptr || pixels == nullptr || dest == nullptr || size == nullptr || *size <= 0 ||
      format != QRV_JPEG_FORMAT_BGR24 || !ValidPictureSize(width, height)) {
    return 0;
  }
  size_t length = size_t(*size);
  if (!static_cast<JpegEncoder*>(encoder)->Encode(static_cast<const uint8_t*>(pixels), width, height,
                                                  std::clamp(quality, 1, 100), static_cast<uint8_t*>(dest), length)) {
    // On failure *size keeps the caller's capacity.
    return 0;
  }
  *size = static_cast<int32_t>(length);
  return 1;
}

int32_t GetMajorVersion(void) { return QRV_CODEC_JPEG_MAJOR_VERSION; }
int32_t GetMinorVersion(void) { return QRV_CODEC_JPEG_MINOR_VERSION; }
int32_t GetBugfixVersion(void) { return QRV_CODEC_JPEG_BUGFIX_VERSION; }

}  // extern "C"
