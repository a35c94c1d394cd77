/*
 * Wraps one libjpeg decompress object so a single handle can read many JPEGs. Create installs the
 * unwinding error handler, the memory cap and the scan limit once. ReadHeader records the output
 * size and scale, and Decode re-reads the header of the data it gets and checks it against that
 * record before writing any row. Every libjpeg call runs under a setjmp in its caller, and each
 * path ends in jpeg_abort_decompress or jpeg_finish_decompress so the object is ready for the next
 * picture.
 */
#include "outside/codec_jpeg/jpeg_decoder.h"

#include <algorithm>

#include "outside/codec_jpeg.h"

namespace codec_jpeg {
namespace {

// Coefficient buffers of progressive pictures are the only large allocations libjpeg makes
// on its own; the size caps keep them below this.
constexpr long kMaxLibjpegMemory = 512L * 1024 * 1024;

// Rows passed to jpeg_read_scanlines per call, which bounds the stack array in Decode.
constexpr int kRowsPerCall = 16;

bool ValidScale(int32_t scale) { return scale == 1 || scale == 2 || scale == 4 || scale == 8; }

}  // namespace

std::unique_ptr<JpegDecoder> JpegDecoder::Create() {
  std::unique_ptr<JpegDecoder> decoder(new JpegDecoder);
  JpegDecoder* d = decoder.get();
  InstallJpegErrors(*reinterpret_cast<jpeg_common_struct*>(&d->info_), d->errors_);
  if (setjmp(d->errors_.unwind)) return nullptr;  // nothing was allocated yet
  jpeg_create_decompress(&d->info_);
  // Caps libjpeg's own allocations at kMaxLibjpegMemory.
  d->info_.mem->max_memory_to_use = kMaxLibjpegMemory;
  LimitScans(d->info_, d->errors_);
  return decoder;
}

JpegDecoder::~JpegDecoder() { jpeg_destroy_decompress(&info_); }

// False unless data's header describes a picture within the caps (its own size, whatever
// the scale: all its entropy data is read either way).
bool JpegDecoder::StartReading(const uint8_t* data, size_t length, int32_t scale) {
  jpeg_mem_src(&info_, data, static_cast<unsigned long>(length));
  if (jpeg_read_header(&info_, TRUE) != JPEG_HEADER_OK) return false;
  // Widened to 64 bits before the product so it cannot wrap.
  const uint64_t w = info_.image_width, h = info_.image_height;
  if (w == 0 || h == 0 || w > QRV_JPEG_MAX_DIMENSION || h > QRV_JPEG_MAX_DIMENSION || w * h > QRV_JPEG_MAX_PIXELS) {
    return false;
  }
  info_.scale_num = 1;
  // For example, scale 8 on a 1001 x 600 picture gives 126 x 75 once jpeg_calc_output_dimensions
  // rounds up.
  info_.scale_denom = static_cast<unsigned int>(scale);
  jpeg_calc_output_dimensions(&info_);
  return true;
}

bool JpegDecoder::ReadHeader(const uint8_t* data, size_t length, int32_t scale, int32_t& width, int32_t& height) {
  // Cleared first so that after a failed read, Decode refuses until the next successful
  // ReadHeader.
  width_ = height_ = -1;
  if (!ValidScale(scale)) return false;
  if (setjmp(errors_.unwind)) {
    jpeg_abort_decompress(&info_);
    return false;
  }
  const bool ok = StartReading(data, length, scale);
  if (ok) {
    width_ = width = static_cast<int32_t>(info_.output_width);
    height_ = height = static_cast<int32_t>(info_.output_height);
    scale_ = scale;
  }
  // The read is abandoned in every case so the object can take a new source; Decode reads the
  // header again itself.
  jpeg_abort_decompress(&info_);
  return ok;
}

bool JpegDecoder::Decode(const uint8_t* data, size_t length, uint8_t* pixels) {
  // Set only by a successful ReadHeader.
  if (width_ <= 0) return false;
  if (setjmp(errors_.unwind)) {
    jpeg_abort_decompress(&info_);
    return false;
  }
  // A size other than the one read could overrun pixels, so nothing is written.
  if (!StartReading(data, length, scale_) || int32_t(info_.output_width) != width_ ||
      int32_t(info_.output_height) != height_) {
    jpeg_abort_decompress(&info_);
    return false;
  }
  // Set after the header read, because reading the header resets the output colour space.
  info_.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info_);
  // For example, width 5 gives 15 bytes, padded to 16.
  const size_t rowLength = (static_cast<size_t>(width_) * 3 + 3) & ~size_t(3);
  JSAMPROW rows[kRowsPerCall];
  while (info_.output_scanline < info_.output_height) {
    const JDIMENSION first = info_.output_scanline;
    const int count = static_cast<int>(std::min<JDIMENSION>(kRowsPerCall, info_.output_height - first));
    for (int i = 0; i < count; ++i) rows[i] = pixels + (first + static_cast<size_t>(i)) * rowLength;
    // It may return fewer rows than asked; the loop continues from output_scanline.
    jpeg_read_scanlines(&info_, rows, static_cast<JDIMENSION>(count));
  }
  jpeg_finish_decompress(&info_);
  return true;
}

}  // namespace codec_jpeg
