/*
 * Reads the street clip through OpenCV and scales each picture bilinearly. Pictures are either
 * compressed to JPEG one at a time with a TurboJPEG handle that lives as long as the object, or
 * collected as I420 and passed to the test encoder as one H.264 stream.
 */
#include "bench/street_clip.h"

#include <opencv2/imgproc.hpp>

namespace ostravix::bench {

TStreetClipJPEGs::TStreetClipJPEGs(int Width, int Height, int Quality)
    : size_(Width, Height), quality_(Quality), video_(kStreetClip), tj_(tjInitCompress()) {}

TStreetClipJPEGs::~TStreetClipJPEGs() { tjDestroy(tj_); }

bool TStreetClipJPEGs::Next(std::vector<uint8_t>& Jpeg) {
  // frame_ and scaled_ are members, so their buffers are reused from call to call.
  if (!video_.read(frame_)) return false;
  cv::resize(frame_, scaled_, size_, 0, 0, cv::INTER_LINEAR);
  unsigned char* out = nullptr;
  unsigned long length = 0;
  // scaled_.step is the row pitch in bytes, which TurboJPEG needs.
  const bool ok = tjCompress2(tj_, scaled_.data, scaled_.cols, int(scaled_.step), scaled_.rows, TJPF_BGR, &out,
                              &length, TJSAMP_420, quality_, 0) == 0;
  // On failure Jpeg is left unchanged, and out is freed in either case.
  if (ok) Jpeg.assign(out, out + length);
  tjFree(out);
  return ok;
}

std::vector<test::TTestPacket> StreetClipH264(int Width, int Height, int Frames, int KeyInterval, int BitRate) {
  cv::VideoCapture video(kStreetClip);
  std::vector<std::vector<uint8_t>> pictures;
  cv::Mat frame, scaled, i420;
  // Stops after Frames pictures or at the clip's end, whichever comes first; if the clip is
  // missing, nothing is read.
  while (int(pictures.size()) < Frames && video.read(frame)) {
    cv::resize(frame, scaled, cv::Size(Width, Height), 0, 0, cv::INTER_LINEAR);
    cv::cvtColor(scaled, i420, cv::COLOR_BGR2YUV_I420);
    // cvtColor to I420 gives one single-channel Mat of Height * 3 / 2 rows, and all of its bytes
    // are copied.
    pictures.emplace_back(i420.data, i420.data + i420.total() * i420.elemSize());
  }
  if (pictures.empty()) return {};
  test::TTestEncoding encoding;
  encoding.Codec = "libx264";
  encoding.Width = Width;
  encoding.Height = Height;
  encoding.KeyInterval = KeyInterval;
  encoding.BitRate = BitRate;
  encoding.Preset = "veryfast";
  encoding.Pictures = &pictures;
  return test::EncodeTestPackets(encoding);
}

}  // namespace ostravix::bench
