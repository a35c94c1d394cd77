// The face detector: while there is motion, searches the upright picture for frontal
// faces and reports each as a box extended to take in the head (a third of the face's
// width above, a fifth below).
//
// Runs at most every 600 ms on the colour picture and a copy of the motion image; the
// motion gate is one blob of at least (width + height) / 4 pixels of contour.
#pragma once

#include <opencv2/core.hpp>

#include <memory>

#include "analytics-lib/detector_host.h"
#include "analytics-lib/face_finder.h"
#include "analytics-lib/qrv_analytics.h"

namespace ostravix::analytics {

class FaceDetector {
public:
  FaceDetector(DetectorHost& host, TQRVAnalyticsFaceCallback callback, std::unique_ptr<FaceFinder> finder)
      : host_(host), callback_(callback), finder_(std::move(finder)) {}

  void Run(const cv::Mat& colour, const cv::Mat& motion);

private:
  void Report(const cv::Rect& face, int pictureHeight);

  DetectorHost& host_;
  TQRVAnalyticsFaceCallback callback_;
  std::unique_ptr<FaceFinder> finder_;
  cv::Mat upright_;
};

}  // namespace ostravix::analytics
