/*
 * Builds padded BGR test pictures, each a cv::Mat view over its own byte buffer, and a driver that
 * feeds them to an analytics instance on a fake clock. Copying rebuilds the view over the copy's
 * bytes, so a copy never aliases its source.
 */
#include "analytics-lib/tests/synthetic_video.h"

#include <gtest/gtest.h>

namespace ostravix::analytics::testing {

Picture::Picture(int width, int height, uint8_t grey) {
  // Rows are rounded up to a multiple of 4 bytes: width 321 gives 963 bytes, padded to 964.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  bytes_.assign(stride * static_cast<size_t>(height), grey);
  mat_ = cv::Mat(height, width, CV_8UC3, bytes_.data(), stride);
}

Picture::Picture(const Picture& other) : bytes_(other.bytes_) {
  // Copying bytes_ alone would leave mat_ viewing the other picture's buffer, so the view is
  // rebuilt over this one's.
  mat_ = cv::Mat(other.mat_.rows, other.mat_.cols, CV_8UC3, bytes_.data(), other.mat_.step);
}

Picture& Picture::operator=(const Picture& other) {
  if (this != &other) {
    bytes_ = other.bytes_;
    mat_ = cv::Mat(other.mat_.rows, other.mat_.cols, CV_8UC3, bytes_.data(), other.mat_.step);
  }
  return *this;
}

Picture& Picture::Fill(cv::Rect rect, uint8_t grey) { return Fill(rect, cv::Scalar(grey, grey, grey)); }

Picture& Picture::Fill(cv::Rect rect, cv::Scalar bgr) {
  // Clipped to the picture, so rectangles reaching past an edge fill only their inside part.
  mat_(rect & cv::Rect(0, 0, mat_.cols, mat_.rows)).setTo(bgr);
  return *this;
}

Driver::Driver(void* user) : instance_(user) { clock_.Advance(2000); }

void Driver::ConfigureAndLearn(const Picture& scene) {
  instance_.SetSegmentationConfiguration(scene.Width(), scene.Height());
  ASSERT_EQ(Feed(scene, 10), AnalyticsInstance::kNotReady);  // sums
  ASSERT_EQ(Feed(scene), AnalyticsInstance::kNotReady);      // mean formed
}

int Driver::Feed(const Picture& picture, uint64_t advanceMs) {
  const int result = instance_.InputImage(picture.Bits(), picture.Height(), picture.Width());
  clock_.Advance(advanceMs);
  return result;
}

void Driver::FeedFor(const Picture& picture, uint64_t durationMs) {
  // Feeds one frame per started 40 ms: 100 ms gives frames at t = 0, 40 and 80.
  for (uint64_t t = 0; t < durationMs; t += kFrameMs) Feed(picture);
}

}  // namespace ostravix::analytics::testing
