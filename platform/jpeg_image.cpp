#include "platform/jpeg_image.h"

// clang-format off
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <algorithm>

namespace ostravix {

// libjpeg's compress object with an error manager that unwinds to Run and a destination
// that writes into the image's output buffer, growing it.
struct TJPEGCompressor {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  std::jmp_buf unwind;
  jpeg_destination_mgr destination{};
  std::vector<uint8_t>* output = nullptr;
  bool created = false;
};

namespace {

constexpr size_t kInitialOutput = 64 * 1024;

TJPEGCompressor* CompressorOf(j_common_ptr info) {
  return static_cast<TJPEGCompressor*>(info->client_data);
}

[[noreturn]] void Unwind(j_common_ptr info) { std::longjmp(CompressorOf(info)->unwind, 1); }
void Silent(j_common_ptr) {}
void SilentMessage(j_common_ptr, int) {}

void StartOutput(j_compress_ptr info) {
  std::vector<uint8_t>& output = *CompressorOf(reinterpret_cast<j_common_ptr>(info))->output;
  if (output.size() < kInitialOutput) output.resize(kInitialOutput);
  info->dest->next_output_byte = output.data();
  info->dest->free_in_buffer = output.size();
}

// The buffer is full: double it and go on behind what is written.
boolean GrowOutput(j_compress_ptr info) {
  std::vector<uint8_t>& output = *CompressorOf(reinterpret_cast<j_common_ptr>(info))->output;
  const size_t written = output.size();
  output.resize(written * 2);
  info->dest->next_output_byte = output.data() + written;
  info->dest->free_in_buffer = output.size() - written;
  return TRUE;
}

void EndOutput(j_compress_ptr) {}

}  // namespace

TJPEGImage::TJPEGImage() : compressor_(std::make_unique<TJPEGCompressor>()) {}

TJPEGImage::~TJPEGImage() {
  if (compressor_->created) jpeg_destroy_compress(&compressor_->info);
}

bool TJPEGImage::Compress(const TFastDIB& Bitmap) {
  size_ = 0;
  if (Bitmap.BitCount() != 24 || Bitmap.IsEmpty()) return false;
  return Run(Bitmap);
}

// Only plain data lives in this frame, so unwinding through it with longjmp is sound.
bool TJPEGImage::Run(const TFastDIB& Bitmap) {
  TJPEGCompressor& c = *compressor_;
  jpeg_compress_struct& info = c.info;
  if (setjmp(c.unwind)) {
    if (c.created) jpeg_abort_compress(&info);
    return false;
  }
  if (!c.created) {
    info.err = jpeg_std_error(&c.errors);
    c.errors.error_exit = Unwind;
    c.errors.output_message = Silent;
    c.errors.emit_message = SilentMessage;
    info.client_data = &c;
    jpeg_create_compress(&info);
    c.created = true;
    c.destination.init_destination = StartOutput;
    c.destination.empty_output_buffer = GrowOutput;
    c.destination.term_destination = EndOutput;
    info.dest = &c.destination;
  }
  c.output = &output_;
  info.image_width = static_cast<JDIMENSION>(Bitmap.Width());
  info.image_height = static_cast<JDIMENSION>(Bitmap.AbsHeight());
  info.input_components = 3;
  info.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, std::clamp(CompressionQuality, 1, 100), TRUE);
  info.dct_method = Performance == jpBestSpeed ? JDCT_IFAST : JDCT_ISLOW;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg's row type is not const, but compression only reads the rows.
    JSAMPROW row = const_cast<uint8_t*>(Bitmap.PictureRow(static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  size_ = output_.size() - info.dest->free_in_buffer;
  return true;
}

}  // namespace ostravix
