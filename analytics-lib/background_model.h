// The background model: learns the empty scene from the first pictures, then marks every
// grey pixel more than 30 levels from the learned mean as foreground. After a Relearn the
// mean adapts for 5 s, and beyond that for as long as the segmentation search keeps
// finding blobs.
//
// Learning, by time since the first step: pictures within 5 ms are summed; the first
// picture after that and before 1005 ms divides the sums (the mean is formed); every
// later step is ready. The phase only moves forward.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

#include "analytics-lib/motion_history.h"

namespace ostravix::analytics {

enum class BackgroundResult { Accumulating = 0, MeanFormed = 1, Ready = 2, NotConfigured = 3 };

class BackgroundModel {
public:
  static constexpr int kThreshold = 30;
  static constexpr int64_t kLearningWindowMs = 5;
  static constexpr int64_t kMeanWindowEndMs = 1005;
  static constexpr int64_t kRelearnWindowMs = 5000;

  BackgroundModel(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }

  // grey: 8-bit, Width x Height. Writes mask (255 foreground, 0 background) when ready.
  BackgroundResult Step(const cv::Mat& grey, cv::Mat& mask);

  // Lets the background absorb the scene: adapt now, and for at least 5000 ms.
  void Relearn();
  // The segmentation search found no blob: adapting stops (the relearn window goes on).
  void StopAdapting() { adapting_ = false; }
  bool Adapting() const { return adapting_; }

  // The motion image of the colour picture, with timestamps from the library's clock.
  void MotionStep(const cv::Mat& colour, cv::Mat& output, int threshold);

  // The learned mean; for tests.
  const std::vector<float>& Mean() const { return mean_; }

private:
  enum class Phase { Accumulating, Formed };

  void Accumulate(const cv::Mat& grey);
  void FormMean();
  void Foreground(const cv::Mat& grey, cv::Mat& mask, uint64_t now);
  bool UpdateThisStep(uint64_t now);
  void RoundMean();

  int width_;
  int height_;
  std::vector<float> mean_;
  cv::Mat roundedMean_;  // the mean rounded to 8 bits, re-made whenever the mean moves
  int accumulated_ = 0;
  bool started_ = false;
  uint64_t learningStart_ = 0;
  Phase phase_ = Phase::Accumulating;
  bool adapting_ = false;
  bool relearnActive_ = false;
  uint64_t relearnStart_ = 0;
  MotionHistory motion_;
};

}  // namespace ostravix::analytics
