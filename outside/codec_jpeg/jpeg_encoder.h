// One reusable libjpeg compressor behind an encoder handle of the JPEG codec library. It
// writes straight into the caller's buffer and fails when the buffer is full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "outside/codec_jpeg/jpeg_errors.h"

namespace codec_jpeg {

class JpegEncoder {
public:
  // Null when libjpeg cannot set up (out of memory).
  static std::unique_ptr<JpegEncoder> Create();
  ~JpegEncoder();
  JpegEncoder(const JpegEncoder&) = delete;
  JpegEncoder& operator=(const JpegEncoder&) = delete;

  // Padded BGR rows, top row first; quality 1..100. `size` is dest's capacity on entry and
  // the JPEG's length on success.
  bool Encode(const uint8_t* pixels, int32_t width, int32_t height, int quality, uint8_t* dest, size_t& size);

private:
  JpegEncoder() = default;

  static void StartOutput(j_compress_ptr info);
  static boolean OutputFull(j_compress_ptr info);
  static void EndOutput(j_compress_ptr info);

  jpeg_compress_struct info_{};
  JpegErrors errors_;
  jpeg_destination_mgr output_{};
  uint8_t* dest_ = nullptr;
  size_t capacity_ = 0;
};

}  // namespace codec_jpeg
