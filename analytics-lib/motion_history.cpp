#include "analytics-lib/motion_history.h"

#include <opencv2/imgproc.hpp>

namespace ostravix::analytics {
namespace {

// Longer than zero but shorter than any gap between two steps: only the current
// silhouette survives an update.
constexpr double kHistoryDuration = 1e-7;

}  // namespace

// Where the silhouette is set the history takes the timestamp; elsewhere anything older
// than the duration is forgotten.
void MotionHistory::UpdateHistory(const cv::Mat& silhouette, double timestamp) {
  cv::compare(history_, static_cast<float>(timestamp - kHistoryDuration), scratch_, cv::CMP_LT);
  history_.setTo(0.0f, scratch_);
  history_.setTo(static_cast<float>(timestamp), silhouette);
}

// output = history x 255 + (1 - timestamp) x 255, saturated: 255 where this step set the
// pixel, 0 elsewhere once the timestamp is past a second. Pixels stamped now are written
// as 255 outright, which the formula gives while the float stamp still holds the
// timestamp to within 1/510 s and which keeps motion visible after months of up-time.
void MotionHistory::RenderHistory(double timestamp) {
  history_.convertTo(output_, CV_8U, 255.0, (1.0 - timestamp) * 255.0);
  cv::compare(history_, static_cast<float>(timestamp), scratch_, cv::CMP_EQ);
  output_.setTo(255, scratch_);
}

void MotionHistory::Reset(cv::Size size) {
  // Made with create and setTo rather than Mat::zeros, whose expression machinery is set
  // up lazily by OpenCV without a barrier, racing when two instances start at once.
  for (auto& slot : ring_) {
    slot.create(size, CV_8UC1);
    slot.setTo(0);
  }
  history_.create(size, CV_32FC1);
  history_.setTo(0.0f);
  newest_ = 0;
}

// The picture is turned by 180 degrees for this step; every stage is per pixel, so the
// work is done unturned and only the output is turned.
void MotionHistory::Step(const cv::Mat& colour, cv::Mat& output, int threshold, double timestampSeconds) {
  if (history_.size() != colour.size()) Reset(colour.size());
  cv::cvtColor(colour, ring_[newest_], cv::COLOR_BGR2GRAY);
  const int previous = newest_;
  newest_ = (newest_ + 1) % static_cast<int>(ring_.size());
  cv::Mat& silhouette = ring_[newest_];
  cv::absdiff(ring_[previous], silhouette, silhouette);
  cv::threshold(silhouette, silhouette, threshold, 1, cv::THRESH_BINARY);
  UpdateHistory(silhouette, timestampSeconds);
  RenderHistory(timestampSeconds);
  cv::flip(output_, output, -1);
}

}  // namespace ostravix::analytics
