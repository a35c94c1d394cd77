#include "analytics-lib/background_model.h"

#include <opencv2/imgproc.hpp>

#include "analytics-lib/analytics_clock.h"

namespace ostravix::analytics {

BackgroundModel::BackgroundModel(int width, int height)
    : width_(width), height_(height) {}

BackgroundResult BackgroundModel::Step(const cv::Mat& grey, cv::Mat& mask) {
  const uint64_t now = NowMs();
  if (!started_) {
    started_ = true;
    learningStart_ = now;
    // Made at the first picture, not with the session: a session that is never fed holds
    // and frees none of it, and its making costs the server's thread nothing.
    mean_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0.0f);
  }
  if (phase_ == Phase::Accumulating) {
    const int64_t elapsed = static_cast<int64_t>(now - learningStart_);
    if (elapsed < kLearningWindowMs) {
      Accumulate(grey);
      return BackgroundResult::Accumulating;
    }
    // No picture fell between 5 and 1005 ms (or one came at exactly 5 ms): the sums are
    // divided here rather than used as sums, which would mark everything foreground.
    FormMean();
    if (elapsed > kLearningWindowMs && elapsed < kMeanWindowEndMs) return BackgroundResult::MeanFormed;
  }
  Foreground(grey, mask, now);
  return BackgroundResult::Ready;
}

void BackgroundModel::Accumulate(const cv::Mat& grey) {
  size_t i = 0;
  for (int y = 0; y < height_; ++y) {
    const uint8_t* g = grey.ptr<uint8_t>(y);
    for (int x = 0; x < width_; ++x) mean_[i++] += g[x];
  }
  ++accumulated_;
}

void BackgroundModel::FormMean() {
  if (accumulated_ > 0) {
    for (float& m : mean_) m /= static_cast<float>(accumulated_);
  }
  phase_ = Phase::Formed;
  RoundMean();
}

// Rounding adds 0.5 and truncates; the mean stays within 0..255, so 8 bits hold it.
void BackgroundModel::RoundMean() {
  roundedMean_.create(height_, width_, CV_8UC1);
  size_t i = 0;
  for (int y = 0; y < height_; ++y) {
    uint8_t* r = roundedMean_.ptr<uint8_t>(y);
    for (int x = 0; x < width_; ++x) r[x] = cv::saturate_cast<uint8_t>(static_cast<int>(mean_[i++] + 0.5f));
  }
}

bool BackgroundModel::UpdateThisStep(uint64_t now) {
  if (adapting_) return true;
  const int64_t sinceRelearn = static_cast<int64_t>(now - relearnStart_);
  if (relearnActive_ && sinceRelearn < kRelearnWindowMs) return true;
  if (sinceRelearn > kRelearnWindowMs) relearnActive_ = false;
  return false;
}

void BackgroundModel::Foreground(const cv::Mat& grey, cv::Mat& mask, uint64_t now) {
  if (UpdateThisStep(now)) {
    // The factors are the single-precision values of 0.99 and 0.01.
    const float keep = 0.99f, take = 0.01f;
    size_t i = 0;
    for (int y = 0; y < height_; ++y) {
      const uint8_t* g = grey.ptr<uint8_t>(y);
      for (int x = 0; x < width_; ++x, ++i) mean_[i] = mean_[i] * keep + static_cast<float>(g[x]) * take;
    }
    RoundMean();
  }
  cv::absdiff(roundedMean_, grey, mask);
  cv::threshold(mask, mask, kThreshold, 255, cv::THRESH_BINARY);
}

void BackgroundModel::Relearn() {
  adapting_ = true;
  relearnStart_ = NowMs();
  relearnActive_ = true;
}

void BackgroundModel::MotionStep(const cv::Mat& colour, cv::Mat& output, int threshold) {
  motion_.Step(colour, output, threshold, static_cast<double>(MsSinceLibraryStart()) / 1000.0);
}

}  // namespace ostravix::analytics
