/*
 * Wraps one libjpeg compress object whose destination manager writes straight into the caller's
 * buffer. Create installs the unwinding errors and the three destination callbacks, which find the
 * encoder through client_data. Encode stores the buffer and capacity, and StartOutput then hands
 * them to libjpeg. OutputFull turns a full buffer into an error, and the written length is the
 * capacity minus the space left free.
 */
#include "outside/codec_jpeg/jpeg_encoder.h"

#include <algorithm>

#include <jerror.h>

namespace codec_jpeg {
namespace {

constexpr int kRowsPerCall = 16;

// Create sets client_data to the encoder, so this cast holds for every callback.
JpegEncoder& EncoderOf(j_compress_ptr info) { return *static_cast<JpegEncoder*>(info->client_data); }

}  // namespace

std::unique_ptr<JpegEncoder> JpegEncoder::Create() {
  std::unique_ptr<JpegEncoder> encoder(new JpegEncoder);
  JpegEncoder* e = encoder.get();
  InstallJpegErrors(*reinterpret_cast<jpeg_common_struct*>(&e->info_), e->errors_);
  if (setjmp(e->errors_.unwind)) return nullptr;  // nothing was allocated yet
  jpeg_create_compress(&e->info_);
  e->info_.client_data = e;
  e->output_.init_destination = StartOutput;
  e->output_.empty_output_buffer = OutputFull;
  e->output_.term_destination = EndOutput;
  e->info_.dest = &e->output_;
  return encoder;
}

JpegEncoder::~JpegEncoder() { jpeg_destroy_compress(&info_); }

void JpegEncoder::StartOutput(j_compress_ptr info) {
  JpegEncoder& e = EncoderOf(info);
  // Runs inside jpeg_start_compress, after Encode has set dest_ and capacity_.
  e.output_.next_output_byte = e.dest_;
  e.output_.free_in_buffer = e.capacity_;
}

// The caller's buffer is all there is: a JPEG that does not fit is an error.
boolean JpegEncoder::OutputFull(j_compress_ptr info) {
  // ERREXIT reaches Unwind, which longjmps to Encode's setjmp, so Encode aborts and answers false.
  ERREXIT(info, JERR_BUFFER_SIZE);
  return FALSE;  // not reached: the error unwinds
}

void JpegEncoder::EndOutput(j_compress_ptr) {}

bool JpegEncoder::Encode(const uint8_t* pixels, int32_t width, int32_t height, int quality, uint8_t* dest,
                         size_t& size) {
  // Must be stored before jpeg_start_compress, which calls StartOutput.
  dest_ = dest;
  capacity_ = size;
  if (setjmp(errors_.unwind)) {
    jpeg_abort_compress(&info_);
    return false;
  }
  info_.image_width = static_cast<JDIMENSION>(width);
  info_.image_height = static_cast<JDIMENSION>(height);
  info_.input_components = 3;
  info_.in_color_space = JCS_EXT_BGR;
  // The defaults depend on in_color_space, so it is set first; jpeg_set_quality then replaces the
  // quantization tables.
  jpeg_set_defaults(&info_);
  jpeg_set_quality(&info_, quality, TRUE);
  jpeg_start_compress(&info_, TRUE);
  const size_t rowLength = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
  JSAMPROW rows[kRowsPerCall];
  while (info_.next_scanline < info_.image_height) {
    const JDIMENSION first = info_.next_scanline;
    const int count = static_cast<int>(std::min<JDIMENSION>(kRowsPerCall, info_.image_height - first));
    // libjpeg's row type is not const, but compression only reads the rows.
    for (int i = 0; i < count; ++i) rows[i] = const_cast<uint8_t*>(pixels) + (first + static_cast<size_t>(i)) * rowLength;
    jpeg_write_scanlines(&info_, rows, static_cast<JDIMENSION>(count));
  }
  jpeg_finish_compress(&info_);
  // For example, a capacity of 10000 with 2345 bytes left free gives a 7655-byte JPEG.
  size = capacity_ - output_.free_in_buffer;
  return true;
}

}  // namespace codec_jpeg
