// OpenCV's street clip (vtest.avi, Debian's opencv-doc) as a camera would send it: each
// picture scaled to the camera's size and encoded as JPEG (libjpeg-turbo, 4:2:0) or H.264
// (libx264 through libavcodec), at run time, never committed.
#pragma once

#include <turbojpeg.h>

#include <cstdint>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <vector>

#include "video/tests/x26x_encoder.h"

namespace ostravix::bench {

inline constexpr const char* kStreetClip = "/usr/share/doc/opencv-doc/examples/data/vtest.avi";

// The clip's pictures one by one, scaled (bilinear) to width x height, as JPEG.
class TStreetClipJPEGs {
public:
  TStreetClipJPEGs(int Width, int Height, int Quality = 85);
  ~TStreetClipJPEGs();
  TStreetClipJPEGs(const TStreetClipJPEGs&) = delete;
  TStreetClipJPEGs& operator=(const TStreetClipJPEGs&) = delete;

  bool Opened() const { return video_.isOpened(); }
  // The next picture's JPEG; false at the clip's end.
  bool Next(std::vector<uint8_t>& Jpeg);

private:
  cv::Size size_;
  int quality_;
  cv::VideoCapture video_;
  tjhandle tj_;
  cv::Mat frame_, scaled_;
};

// The first Frames pictures of the clip scaled to Width x Height, as one H.264 stream
// without B-frames: a key frame (with its parameter sets) every KeyInterval pictures, at
// about BitRate bits per second of a 25 fps stream. Empty when the clip or libx264 is missing.
std::vector<test::TTestPacket> StreetClipH264(int Width, int Height, int Frames, int KeyInterval, int BitRate);

}  // namespace ostravix::bench
