/*
 * Each run updates two counts of consecutive runs, one for a covered picture and one for a dark
 * picture. When a count passes its limit, that count is reset and the alarm fires: the callback,
 * then the host's Relearn.
 */
#include "analytics-lib/camera_tampering_detector.h"

namespace ostravix::analytics {

void CameraTamperingDetector::Run(const cv::Mat& colour, const cv::Mat& mask) {
  CheckCoverage(mask);
  if (covered_ > kCoveredRuns) {
    covered_ = 0;
    Alarm();
  }
  CheckDarkness(colour);
  if (dark_ > kDarkRuns) {
    dark_ = 0;
    Alarm();
  }
}

void CameraTamperingDetector::CheckCoverage(const cv::Mat& mask) {
  // Takes only the first blob in the finder's order, using its convex-hull box, with a minimum
  // perimeter of (cols + rows) / 3.
  if (host_.Blobs().Find(mask, false, 3.0, 1, &blobs_) == 0) return;
  const double area = static_cast<double>(blobs_[0].box.width) * blobs_[0].box.height;
  // For 640 x 480 the box must exceed 215040 pixels.
  if (area > kCoveredShare * mask.cols * mask.rows) {
    ++covered_;
  } else {
    covered_ = 0;
  }
}

// Blue-green-red order; the blue mean is not used.
void CameraTamperingDetector::CheckDarkness(const cv::Mat& colour) {
  const cv::Scalar mean = cv::mean(colour);
  // Means are truncated, so a mean of 19.9 counts as 19 and is dark.
  const int green = static_cast<int>(mean[1]);
  const int red = static_cast<int>(mean[2]);
  if (green < kDarkLevel && red < kDarkLevel) {
    ++dark_;
  } else {
    dark_ = 0;
  }
}

void CameraTamperingDetector::Alarm() {
  if (callback_) callback_(host_.User());
  host_.Relearn();
}

}  // namespace ostravix::analytics
