// TJPEGImage: JPEG compression of a bitmap and decompression into one, over
// libjpeg(-turbo), in place of the original platform's JPEG image class. libjpeg's errors
// unwind to this class and become a false answer: nothing is printed and the process never
// exits. One object per user thread; its libjpeg state and output buffer are reused from
// picture to picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/fast_dib.h"

namespace ostravix {

enum TJPEGPerformance { jpBestQuality, jpBestSpeed };

struct TJPEGCompressor;    // libjpeg's state, kept out of this header
struct TJPEGDecompressor;

class TJPEGImage {
public:
  // A progressive picture with more scans than this is refused: every scan repeats work
  // over the whole picture, so a crafted file with thousands of them would hold a thread.
  static constexpr int kMaxScans = 500;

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

  // Reads the header of the JPEG in Data[0..Len), which is read in place: it must stay
  // unchanged until DecodeInto. Only the header is looked at; nothing is allocated for the
  // picture. False for data that holds no readable JPEG header.
  bool LoadFromMemory(const void* Data, size_t Len);
  // Has the loaded picture decode at 1/Denominator of its size (1, 2, 4 or 8: libjpeg's
  // DCT scaling, which skips most of the inverse transform and the colour work), so that
  // Width() and Height() become the scaled size, as libjpeg rounds it. False, changing
  // nothing, for another denominator or when nothing is loaded. Loading resets it to 1.
  bool SetScale(int Denominator);
  // The loaded picture's size at its scale; 0 when nothing is loaded.
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The bit count the loaded picture decodes to: 8 for a greyscale JPEG, 24 for a colour
  // one, 0 for one that cannot become either (CMYK) or when nothing is loaded.
  int PixelBits() const { return pixelBits_; }
  // Decodes the loaded picture straight into the rows of Bitmap, which must already be
  // Width() x Height() (either row order) at PixelBits() bits. False, with the rows written
  // by then left as they are, for a bitmap of another geometry, damaged or missing entropy
  // data (the decode stops at the first lost data), or a picture that would need more
  // memory than libjpeg is allowed. The picture is unloaded afterwards in every case.
  bool DecodeInto(TFastDIB& Bitmap);

private:
  // Runs the compression; false when libjpeg raised an error.
  bool Run(const TFastDIB& Bitmap);
  TJPEGDecompressor& Decompressor();
  void Unload();

  std::unique_ptr<TJPEGCompressor> compressor_;
  std::vector<uint8_t> output_;
  size_t size_ = 0;

  std::unique_ptr<TJPEGDecompressor> decompressor_;  // made at the first load
  int width_ = 0;
  int height_ = 0;
  int pixelBits_ = 0;
};

}  // namespace ostravix
