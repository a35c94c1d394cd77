#include "analytics-lib/motion_history.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostravix::analytics {
namespace {

constexpr int kW = 64, kH = 48;

cv::Mat Scene(uint8_t grey) { return cv::Mat(kH, kW, CV_8UC3, cv::Scalar(grey, grey, grey)); }

// Feeds the scenes one step apart, one second after the start and beyond.
cv::Mat Steps(MotionHistory& motion, const std::vector<cv::Mat>& scenes, double firstSeconds = 5.0,
            double stepSeconds = 0.04) {
  cv::Mat output;
  double t = firstSeconds;
  for (const cv::Mat& scene : scenes) {
    motion.Step(scene, output, 30, t);
    t += stepSeconds;
  }
  return output;
}

TEST(MotionHistoryTest, MarksExactlyWhereABlockChangedAgainstThreeStepsEarlier) {
  MotionHistory motion;
  cv::Mat changed = Scene(100);
  changed(cv::Rect(10, 5, 8, 6)).setTo(cv::Scalar(200, 200, 200));
  // Steps: 100, 100, 100, 100 (settles the ring), then the changed picture.
  const cv::Mat output = Steps(motion, {Scene(100), Scene(100), Scene(100), Scene(100), changed});
  // The output is turned by 180 degrees against the picture.
  cv::Mat expected = cv::Mat::zeros(kH, kW, CV_8UC1);
  expected(cv::Rect(kW - 18, kH - 11, 8, 6)).setTo(255);
  EXPECT_EQ(cv::countNonZero(output != expected), 0);
}

TEST(MotionHistoryTest, ComparesWithThePictureThreeStepsBackNotTheLastOne) {
  MotionHistory motion;
  cv::Mat changed = Scene(100);
  changed(cv::Rect(0, 0, 4, 4)).setTo(cv::Scalar(200, 200, 200));
  // The change appeared two steps ago and stayed: still different from three steps back.
  cv::Mat output = Steps(motion, {Scene(100), Scene(100), Scene(100), changed, changed, changed});
  EXPECT_EQ(cv::countNonZero(output), 16);
  // Three steps after the change, the picture three steps back already held it.
  MotionHistory settled;
  output = Steps(settled, {Scene(100), Scene(100), Scene(100), changed, changed, changed, changed});
  EXPECT_EQ(cv::countNonZero(output), 0);
}

TEST(MotionHistoryTest, DifferenceOfThirtyIsNoMotion) {
  MotionHistory motion;
  cv::Mat output = Steps(motion, {Scene(100), Scene(100), Scene(100), Scene(100), Scene(130)});
  EXPECT_EQ(cv::countNonZero(output), 0);
  MotionHistory moved;
  output = Steps(moved, {Scene(100), Scene(100), Scene(100), Scene(100), Scene(131)});
  EXPECT_EQ(cv::countNonZero(output), kW * kH);
}

TEST(MotionHistoryTest, TheFirstThreeStepsCompareWithBlackPictures) {
  MotionHistory motion;
  EXPECT_EQ(cv::countNonZero(Steps(motion, {Scene(100)})), kW * kH);
  MotionHistory dark;
  EXPECT_EQ(cv::countNonZero(Steps(dark, {Scene(20)})), 0);
}

TEST(MotionHistoryTest, WithinTheFirstSecondStillPixelsAreNotZero) {
  MotionHistory motion;
  const cv::Mat output = Steps(motion, {Scene(10), Scene(10), Scene(10), Scene(10)}, 0.5);
  // (1 - 0.62) x 255 at the fourth step's timestamp of 0.62 s.
  EXPECT_EQ(output.at<uint8_t>(0, 0), 97);
}

TEST(MotionHistoryTest, SizeChangeStartsAFreshRing) {
  MotionHistory motion;
  Steps(motion, {Scene(100), Scene(100), Scene(100), Scene(100)});
  cv::Mat output;
  motion.Step(cv::Mat(10, 20, CV_8UC3, cv::Scalar(100, 100, 100)), output, 30, 6.0);
  EXPECT_EQ(output.size(), cv::Size(20, 10));
  EXPECT_EQ(cv::countNonZero(output), 200);  // against a black ring
}

TEST(MotionHistoryTest, MotionStaysVisibleAfterMonthsOfUpTime) {
  MotionHistory motion;
  cv::Mat changed = Scene(100);
  changed(cv::Rect(10, 5, 8, 6)).setTo(cv::Scalar(200, 200, 200));
  // Steps a second apart: further apart than a float timestamp resolves at that age.
  const double ninetyDays = 90.0 * 86400.0;
  const cv::Mat output =
      Steps(motion, {Scene(100), Scene(100), Scene(100), Scene(100), changed}, ninetyDays, 1.0);
  EXPECT_EQ(cv::countNonZero(output), 48);
}

}  // namespace
}  // namespace ostravix::analytics
