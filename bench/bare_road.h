// One session's work on a frame done with the libraries alone, nothing of the server: the
// end-to-end benchmark's yardstick. A JPEG is decoded by TurboJPEG at the largest DCT
// scale whose picture still covers 320 x 240 and resized to it by cv::resize (bilinear);
// an H.264 access unit is decoded by libavcodec and scaled to 320 x 240 BGR by libswscale
// in one pass; then the analytics library's instance takes the picture.
#pragma once

#include <turbojpeg.h>

#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "bench/libavcodec_decoder.h"
#include "bench/library_instance.h"
#include "tools/peer/peer_frames.h"

struct SwsContext;

namespace ostravix::bench {

class TBareRoad {
public:
  TBareRoad(const std::vector<TQRVPoint>& Zone, int32_t AlarmMilliseconds) : engine_(Zone, AlarmMilliseconds) {}
  ~TBareRoad();
  TBareRoad(const TBareRoad&) = delete;
  TBareRoad& operator=(const TBareRoad&) = delete;

  // False when the frame gave no picture (an H.264 frame before its key frame).
  bool Work(const peer::TFrame& Frame);

private:
  bool DecodeJpeg(const TBytes& Data);
  bool DecodeH264(const TBytes& Data);

  tjhandle tj_ = nullptr;
  cv::Mat decoded_;
  // Parentheses: braces would pick cv::Mat's initializer-list constructor.
  cv::Mat picture_ = cv::Mat(TLibraryInstance::kHeight, TLibraryInstance::kWidth, CV_8UC3);
  std::unique_ptr<TLibavcodecDecoder> h264_;
  SwsContext* scale_ = nullptr;
  TLibraryInstance engine_;
};

}  // namespace ostravix::bench
