// One reusable libjpeg decompressor behind a decoder handle of the JPEG codec library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "outside/codec_jpeg/jpeg_errors.h"

namespace codec_jpeg {

class JpegDecoder {
public:
  // Null when libjpeg cannot set up (out of memory).
  static std::unique_ptr<JpegDecoder> Create();
  ~JpegDecoder();
  JpegDecoder(const JpegDecoder&) = delete;
  JpegDecoder& operator=(const JpegDecoder&) = delete;

  // The picture's size from its header at 1/scale (1, 2, 4 or 8), as libjpeg rounds it;
  // remembered with the scale for Decode. False for anything that is not a decodable JPEG
  // header within the size caps, or another scale.
  bool ReadHeader(const uint8_t* data, size_t length, int32_t scale, int32_t& width, int32_t& height);
  // The whole picture at the remembered scale as padded BGR rows, top row first, into
  // pixels sized for the size ReadHeader last gave; false when the data's size differs.
  bool Decode(const uint8_t* data, size_t length, uint8_t* pixels);

private:
  JpegDecoder() = default;
  // Reads the header and sets the output scale; under the caller's setjmp.
  bool StartReading(const uint8_t* data, size_t length, int32_t scale);

  jpeg_decompress_struct info_{};
  JpegErrors errors_;
  int32_t width_ = -1;
  int32_t height_ = -1;
  int32_t scale_ = 1;
};

}  // namespace codec_jpeg
