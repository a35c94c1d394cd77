// TJPEGImage: JPEG compression of a bitmap over libjpeg(-turbo), in place of the original
// platform's JPEG image class. libjpeg's errors unwind to this class and become a false
// answer: nothing is printed and the process never exits. One object per user thread; its
// compressor and output buffer are reused from picture to picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/fast_dib.h"

namespace ostravix {

enum TJPEGPerformance { jpBestQuality, jpBestSpeed };

struct TJPEGCompressor;  // libjpeg's state, kept out of this header

class TJPEGImage {
public:
  TJPEGImage();
  ~TJPEGImage();
  TJPEGImage(const TJPEGImage&) = delete;
  TJPEGImage& operator=(const TJPEGImage&) = delete;

  int CompressionQuality = 90;  // 1 to 100; values outside are clamped
  TJPEGPerformance Performance = jpBestQuality;  // jpBestSpeed: the fast integer DCT

  // Compresses the picture of a 24-bit bitmap of either row order, top row first, with
  // libjpeg's default 4:2:0 chroma. False, keeping no JPEG, for another bit count, an empty
  // bitmap or a failure of the library.
  bool Compress(const TFastDIB& Bitmap);

  // The JPEG of the last successful Compress; empty otherwise.
  const uint8_t* Data() const { return size_ ? output_.data() : nullptr; }
  size_t Size() const { return size_; }

private:
  // Runs the compression; false when libjpeg raised an error.
  bool Run(const TFastDIB& Bitmap);

  std::unique_ptr<TJPEGCompressor> compressor_;
  std::vector<uint8_t> output_;
  size_t size_ = 0;
};

}  // namespace ostravix
