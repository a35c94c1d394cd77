// The camera-tampering detector: a covered camera (one foreground blob whose box fills
// more than 70 % of the picture on more than 5 runs) or a dark one (green and red means
// below 20 on more than 10 runs in a row).
//
// Runs once a second on the colour picture and the foreground mask. Runs without any
// blob leave the covered count as it is.
#pragma once

#include <opencv2/core.hpp>

#include "analytics-lib/detector_host.h"
#include "analytics-lib/qrv_analytics.h"

namespace ostravix::analytics {

class CameraTamperingDetector {
public:
  static constexpr double kCoveredShare = 0.7;
  static constexpr int kCoveredRuns = 5;  // the alarm comes on the run after this many
  static constexpr int kDarkLevel = 20;
  static constexpr int kDarkRuns = 10;

  CameraTamperingDetector(DetectorHost& host, TQRVAnalyticsCameraTamperingCallback callback)
      : host_(host), callback_(callback) {}

  void Run(const cv::Mat& colour, const cv::Mat& mask);

  int CoveredRuns() const { return covered_; }
  int DarkRuns() const { return dark_; }

private:
  void CheckCoverage(const cv::Mat& mask);
  void CheckDarkness(const cv::Mat& colour);
  void Alarm();

  DetectorHost& host_;
  TQRVAnalyticsCameraTamperingCallback callback_;
  std::vector<Blob> blobs_;
  int covered_ = 0;
  int dark_ = 0;
};

}  // namespace ostravix::analytics
