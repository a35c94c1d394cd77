// Small synthetic pictures and a fake-clock driver for the analytics tests.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

#include "analytics-lib/analytics_clock.h"
#include "analytics-lib/analytics_instance.h"

namespace ostravix::analytics::testing {

// A 24-bit BGR picture as the engine passes it: rows padded to 4 bytes, in buffer order
// (row 0 is the bottom row of the scene).
class Picture {
public:
  Picture(int width, int height, uint8_t grey);
  Picture(const Picture& other);
  Picture& operator=(const Picture& other);

  // Fills x..x+w-1, rows y..y+h-1 (buffer rows) with one grey level or colour.
  Picture& Fill(cv::Rect rect, uint8_t grey);
  Picture& Fill(cv::Rect rect, cv::Scalar bgr);

  const void* Bits() const { return bytes_.data(); }
  int Width() const { return mat_.cols; }
  int Height() const { return mat_.rows; }
  cv::Mat& Mat() { return mat_; }

private:
  std::vector<uint8_t> bytes_;
  cv::Mat mat_;  // view of bytes_
};

// One instance on a fake clock, installed 2 s before the first picture so that motion
// timestamps are past the first second; each Feed advances the clock by the frame
// interval after the picture.
class Driver {
public:
  static constexpr uint64_t kFrameMs = 40;

  explicit Driver(void* user = nullptr);

  // Configures 320 x 240 segmentation and learns a uniform scene; the next Feed is ready.
  void ConfigureAndLearn(const Picture& scene);
  int Feed(const Picture& picture, uint64_t advanceMs = kFrameMs);
  // Feeds the same picture for durationMs of frames.
  void FeedFor(const Picture& picture, uint64_t durationMs);

  AnalyticsInstance& Instance() { return instance_; }
  FakeAnalyticsClock& Clock() { return clock_; }

private:
  FakeAnalyticsClock clock_{10000};
  ScopedAnalyticsClock scoped_{clock_};
  AnalyticsInstance instance_;
};

}  // namespace ostravix::analytics::testing
