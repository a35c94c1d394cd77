#include "platform/jpeg_image.h"

// clang-format off
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>

namespace ostravix {

// libjpeg's error manager made safe: errors, and warnings that mean lost picture data,
// unwind to the caller's setjmp; nothing is printed.
struct TJPEGErrors {
  jpeg_error_mgr manager{};  // first, so libjpeg's error pointer is also ours
  std::jmp_buf unwind;
};

// libjpeg's compress object with a destination that writes into the image's output
// buffer, growing it.
struct TJPEGCompressor {
  jpeg_compress_struct info{};
  TJPEGErrors errors;
  jpeg_destination_mgr destination{};
  std::vector<uint8_t>* output = nullptr;
  bool created = false;
};

struct TJPEGDecompressor {
  jpeg_decompress_struct info{};
  TJPEGErrors errors;
  jpeg_progress_mgr scanLimit{};
  bool created = false;
  bool loaded = false;  // a header is read and its picture not yet decoded
};

namespace {

constexpr size_t kInitialOutput = 64 * 1024;
constexpr int kRowsPerCall = 16;
// Coefficient buffers of progressive pictures are the only large allocations libjpeg makes
// on its own; a picture needing more than this is refused.
constexpr long kMaxLibjpegMemory = 512L * 1024 * 1024;

TJPEGErrors& ErrorsOf(j_common_ptr info) { return *reinterpret_cast<TJPEGErrors*>(info->err); }

[[noreturn]] void Unwind(j_common_ptr info) { std::longjmp(ErrorsOf(info).unwind, 1); }
void Silent(j_common_ptr) {}

// libjpeg goes on after lost data over made-up filler, through every row a header claims:
// the picture is refused at once instead.
void OnMessage(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace messages
  const int code = info->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC) Unwind(info);
}

jpeg_error_mgr* InstallErrors(TJPEGErrors& errors) {
  jpeg_std_error(&errors.manager);
  errors.manager.error_exit = Unwind;
  errors.manager.output_message = Silent;
  errors.manager.emit_message = OnMessage;
  return &errors.manager;
}

void CheckScanCount(j_common_ptr info) {
  if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > TJPEGImage::kMaxScans) {
    Unwind(info);
  }
}

TJPEGCompressor* CompressorOf(j_compress_ptr info) { return static_cast<TJPEGCompressor*>(info->client_data); }

void StartOutput(j_compress_ptr info) {
  std::vector<uint8_t>& output = *CompressorOf(info)->output;
  if (output.size() < kInitialOutput) output.resize(kInitialOutput);
  info->dest->next_output_byte = output.data();
  info->dest->free_in_buffer = output.size();
}

// The buffer is full: double it and go on behind what is written.
boolean GrowOutput(j_compress_ptr info) {
  std::vector<uint8_t>& output = *CompressorOf(info)->output;
  const size_t written = output.size();
  output.resize(written * 2);
  info->dest->next_output_byte = output.data() + written;
  info->dest->free_in_buffer = output.size() - written;
  return TRUE;
}

void EndOutput(j_compress_ptr) {}

int DecodedBits(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_GRAYSCALE:
      return 8;
    case JCS_YCbCr:
    case JCS_RGB:
      return 24;
    default:
      return 0;
  }
}

// Only plain data lives in the frames of the functions below that call setjmp, so unwinding
// through them with longjmp is sound.

bool Create(TJPEGDecompressor& d) {
  d.info.err = InstallErrors(d.errors);
  if (setjmp(d.errors.unwind)) return false;  // out of memory: nothing was made
  jpeg_create_decompress(&d.info);
  d.info.mem->max_memory_to_use = kMaxLibjpegMemory;
  d.scanLimit.progress_monitor = CheckScanCount;
  d.info.progress = &d.scanLimit;
  d.created = true;
  return true;
}

bool ScaleOutput(TJPEGDecompressor& d, int denominator) {
  jpeg_decompress_struct& info = d.info;
  if (setjmp(d.errors.unwind)) return false;
  info.scale_num = 1;
  info.scale_denom = static_cast<unsigned int>(denominator);
  jpeg_calc_output_dimensions(&info);
  return true;
}

bool ReadHeader(TJPEGDecompressor& d, const void* data, size_t len) {
  jpeg_decompress_struct& info = d.info;
  if (setjmp(d.errors.unwind)) {
    jpeg_abort_decompress(&info);
    return false;
  }
  jpeg_mem_src(&info, static_cast<const unsigned char*>(data), static_cast<unsigned long>(len));
  jpeg_read_header(&info, TRUE);  // without an image it raises
  return true;
}

// Points rows at the picture's rows from `first` on, for libjpeg to write next. libjpeg
// fills each row front to back, but the next picture row of a bottom-up bitmap lies below
// the current one in memory, so the hardware's stream prefetcher starts cold on every row
// (about 3% of a 1080p decode); touching the first lines of the rows to come hides most of
// that.
void PointRows(TFastDIB& bitmap, int first, int count, JSAMPROW* rows) {
  constexpr int kRowsAhead = 4;
  constexpr int kLineSize = 64;
  for (int i = 0; i < count; ++i) rows[i] = bitmap.PictureRow(first + i);
  const int bytes = std::min(4 * kLineSize, bitmap.RowLength());
  for (int i = 1; i < count && i <= kRowsAhead; ++i) {
    for (int offset = 0; offset < bytes; offset += kLineSize) __builtin_prefetch(rows[i] + offset, 1);
  }
}

bool Decompress(TJPEGDecompressor& d, TFastDIB& bitmap) {
  jpeg_decompress_struct& info = d.info;
  if (setjmp(d.errors.unwind)) {
    jpeg_abort_decompress(&info);
    return false;
  }
  info.out_color_space = bitmap.BitCount() == 8 ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  JSAMPROW rows[kRowsPerCall];
  while (info.output_scanline < info.output_height) {
    const JDIMENSION first = info.output_scanline;
    const int count = static_cast<int>(std::min<JDIMENSION>(kRowsPerCall, info.output_height - first));
    PointRows(bitmap, static_cast<int>(first), count, rows);
    jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(count));
  }
  jpeg_finish_decompress(&info);
  return true;
}

}  // namespace

TJPEGImage::TJPEGImage() : compressor_(std::make_unique<TJPEGCompressor>()) {}

TJPEGImage::~TJPEGImage() {
  if (compressor_->created) jpeg_destroy_compress(&compressor_->info);
  if (decompressor_ && decompressor_->created) jpeg_destroy_decompress(&decompressor_->info);
}

bool TJPEGImage::Compress(const TFastDIB& Bitmap) {
  size_ = 0;
  if (Bitmap.BitCount() != 24 || Bitmap.IsEmpty()) return false;
  return Run(Bitmap);
}

bool TJPEGImage::Run(const TFastDIB& Bitmap) {
  TJPEGCompressor& c = *compressor_;
  jpeg_compress_struct& info = c.info;
  if (setjmp(c.errors.unwind)) {
    if (c.created) jpeg_abort_compress(&info);
    return false;
  }
  if (!c.created) {
    info.err = InstallErrors(c.errors);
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

TJPEGDecompressor& TJPEGImage::Decompressor() {
  if (!decompressor_) decompressor_ = std::make_unique<TJPEGDecompressor>();
  return *decompressor_;
}

void TJPEGImage::Unload() {
  if (decompressor_ && decompressor_->loaded) jpeg_abort_decompress(&decompressor_->info);
  if (decompressor_) decompressor_->loaded = false;
  width_ = height_ = pixelBits_ = 0;
}

bool TJPEGImage::LoadFromMemory(const void* Data, size_t Len) {
  Unload();
  if (Data == nullptr || Len == 0) return false;
  TJPEGDecompressor& d = Decompressor();
  if (!d.created && !Create(d)) return false;
  if (!ReadHeader(d, Data, Len)) return false;
  d.loaded = true;
  width_ = static_cast<int>(d.info.image_width);
  height_ = static_cast<int>(d.info.image_height);
  pixelBits_ = DecodedBits(d.info.jpeg_color_space);
  return true;
}

bool TJPEGImage::SetScale(int Denominator) {
  if (!decompressor_ || !decompressor_->loaded) return false;
  if (Denominator != 1 && Denominator != 2 && Denominator != 4 && Denominator != 8) return false;
  if (!ScaleOutput(*decompressor_, Denominator)) return false;
  width_ = static_cast<int>(decompressor_->info.output_width);
  height_ = static_cast<int>(decompressor_->info.output_height);
  return true;
}

bool TJPEGImage::DecodeInto(TFastDIB& Bitmap) {
  if (!decompressor_ || !decompressor_->loaded) return false;
  const bool fits = pixelBits_ != 0 && Bitmap.Width() == width_ && Bitmap.AbsHeight() == height_ &&
                    Bitmap.BitCount() == pixelBits_ && !Bitmap.IsEmpty();
  bool decoded = false;
  if (fits) {
    decompressor_->loaded = false;  // Decompress finishes or aborts it
    decoded = Decompress(*decompressor_, Bitmap);
  }
  Unload();
  return decoded;
}

}  // namespace ostravix
