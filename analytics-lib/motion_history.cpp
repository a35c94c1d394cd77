#include "analytics-lib/motion_history.h"

#include <opencv2/imgproc.hpp>

namespace ostravix::analytics {
namespace {

// Longer than zero but shorter than any gap between two steps: only the current
// silhouette survives an update.
constexpr double kHistoryDuration = 1e-7;

void UpdateHistory(const cv::Mat& silhouette, cv::Mat& history, double timestamp) {
  const float stamp = static_cast<float>(timestamp);
  const float oldest = static_cast<float>(timestamp - kHistoryDuration);
  for (int y = 0; y < history.rows; ++y) {
    const uint8_t* s = silhouette.ptr<uint8_t>(y);
    float* h = history.ptr<float>(y);
    for (int x = 0; x < history.cols; ++x) {
      if (s[x]) {
        h[x] = stamp;
      } else if (h[x] < oldest) {
        h[x] = 0.0f;
      }
    }
  }
}

// output = history x 255 + (1 - timestamp) x 255, saturated: 255 where this step set the
// pixel, 0 elsewhere once the timestamp is past a second. Pixels stamped now are written
// as 255 outright, which the formula gives while the float stamp still holds the
// timestamp to within 1/510 s and which keeps motion visible after months of up-time.
void RenderHistory(const cv::Mat& history, cv::Mat& output, double timestamp) {
  const float stamp = static_cast<float>(timestamp);
  const double offset = (1.0 - timestamp) * 255.0;
  output.create(history.size(), CV_8UC1);
  for (int y = 0; y < history.rows; ++y) {
    const float* h = history.ptr<float>(y);
    uint8_t* o = output.ptr<uint8_t>(y);
    for (int x = 0; x < history.cols; ++x) {
      o[x] = h[x] == stamp ? 255 : cv::saturate_cast<uint8_t>(double(h[x]) * 255.0 + offset);
    }
  }
}

}  // namespace

void MotionHistory::Reset(cv::Size size) {
  for (auto& slot : ring_) slot = cv::Mat::zeros(size, CV_8UC1);
  history_ = cv::Mat::zeros(size, CV_32FC1);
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
  UpdateHistory(silhouette, history_, timestampSeconds);
  RenderHistory(history_, output_, timestampSeconds);
  cv::flip(output_, output, -1);
}

}  // namespace ostravix::analytics
