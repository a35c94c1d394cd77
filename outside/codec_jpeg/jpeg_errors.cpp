#include "outside/codec_jpeg/jpeg_errors.h"

#include <jerror.h>

namespace codec_jpeg {
namespace {

JpegErrors& ErrorsOf(j_common_ptr object) { return *reinterpret_cast<JpegErrors*>(object->err); }

[[noreturn]] void Unwind(j_common_ptr object) { std::longjmp(ErrorsOf(object).unwind, 1); }

// libjpeg goes on after lost data over made-up filler, through every row a header claims:
// the picture is refused at once instead.
void OnMessage(j_common_ptr object, int level) {
  if (level >= 0) return;  // trace messages
  const int code = object->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC) Unwind(object);
}

void Silent(j_common_ptr) {}

void CheckScanCount(j_common_ptr object) {
  if (object->is_decompressor && reinterpret_cast<j_decompress_ptr>(object)->input_scan_number > kMaxScans) {
    Unwind(object);
  }
}

}  // namespace

void InstallJpegErrors(jpeg_common_struct& object, JpegErrors& errors) {
  object.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = Unwind;
  errors.manager.emit_message = OnMessage;
  errors.manager.output_message = Silent;
}

void LimitScans(jpeg_decompress_struct& object, JpegErrors& errors) {
  errors.scanLimit.progress_monitor = CheckScanCount;
  object.progress = &errors.scanLimit;
}

}  // namespace codec_jpeg
