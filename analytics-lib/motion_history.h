// The motion image: pixels that differ from the grey picture three steps earlier, kept in
// a motion history that forgets everything older than the current step.
#pragma once

#include <opencv2/core.hpp>

#include <array>

namespace ostravix::analytics {

class MotionHistory {
public:
  // Writes the motion image of the colour picture to output (8-bit, turned by 180 degrees
  // against the picture): 255 where this step's difference is above threshold, 0
  // elsewhere once timestampSeconds is past 1. The ring is re-made on a size change.
  void Step(const cv::Mat& colour, cv::Mat& output, int threshold, double timestampSeconds);

private:
  void Reset(cv::Size size);
  void UpdateHistory(const cv::Mat& silhouette, double timestamp);
  void RenderHistory(double timestamp);

  std::array<cv::Mat, 4> ring_;  // grey pictures; the slot after the newest holds the difference
  int newest_ = 0;
  cv::Mat history_;  // 32-bit float timestamps
  cv::Mat output_;
  cv::Mat scratch_;
};

}  // namespace ostravix::analytics
