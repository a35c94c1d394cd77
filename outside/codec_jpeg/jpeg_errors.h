// libjpeg's error handling made safe for a library: errors, and warnings that mean lost
// picture data, unwind to the caller's setjmp instead of ending the process (or decoding
// on over filler); nothing is printed.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace codec_jpeg {

struct JpegErrors {
  jpeg_error_mgr manager;  // first, so the libjpeg pointer is also ours
  std::jmp_buf unwind;
  jpeg_progress_mgr scanLimit{};  // per object: libjpeg writes its counters into it
};

// Installs the error handling into a compress or decompress object before it is created.
void InstallJpegErrors(jpeg_common_struct& object, JpegErrors& errors);

// A progressive picture with more scans than this is refused: every scan repeats work over
// the whole picture, so a crafted file with thousands of scans would hold a thread for long.
constexpr int kMaxScans = 500;

// Installs the scan limit on a decompress object whose errors are `errors`.
void LimitScans(jpeg_decompress_struct& object, JpegErrors& errors);

}  // namespace codec_jpeg
