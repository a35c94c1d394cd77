/*
 * Feeds CameraTamperingDetector::Run a colour picture and a foreground mask, both 320 x 240, and
 * counts alarms through a callback that increments the int behind its user pointer. Two counts are
 * checked: consecutive runs whose mask covers more than 70 % of the 76800 pixels, alarming on the
 * sixth, and consecutive runs whose green and red means are below 20, alarming on the eleventh.
 * Each alarm also asks the fake host for one relearn and resets its count to zero.
 */
#include "analytics-lib/camera_tampering_detector.h"

#include <gtest/gtest.h>

#include <vector>

#include "analytics-lib/tests/fake_host.h"

namespace ostravix::analytics {
namespace {

using testing::FakeHost;

void CountAlarm(void* user) { ++*static_cast<int*>(user); }

class CameraTamperingDetectorTest : public ::testing::Test {
protected:
  // The host passes alarms_ back to CountAlarm as the callback's user pointer.
  CameraTamperingDetectorTest() { host_.user = &alarms_; }

  // A foreground mask whose only blob is a rectangle of the given size at the top left.
  static cv::Mat Mask(cv::Size blob) {
    cv::Mat mask = cv::Mat::zeros(240, 320, CV_8UC1);
    mask(cv::Rect(cv::Point(0, 0), blob)).setTo(255);
    return mask;
  }
  static cv::Mat Colour(int blue, int green, int red) {
    return cv::Mat(240, 320, CV_8UC3, cv::Scalar(blue, green, red));
  }

  int alarms_ = 0;
  FakeHost host_;
  CameraTamperingDetector detector_{host_, CountAlarm};
  // Every channel is at 100, far from dark, so in the coverage tests only the mask decides.
  const cv::Mat bright_ = Colour(100, 100, 100);
};

TEST_F(CameraTamperingDetectorTest, CoverageAboveSeventyPercentOnSixRunsAlarms) {
  const cv::Mat covered = Mask({284, 192});  // 54528 pixels: 71 %
  for (int run = 1; run <= 5; ++run) detector_.Run(bright_, covered);
  EXPECT_EQ(alarms_, 0);
  // The sixth consecutive covered run is the first that alarms.
  detector_.Run(bright_, covered);
  EXPECT_EQ(alarms_, 1);
  EXPECT_EQ(host_.relearns, 1);
  EXPECT_EQ(detector_.CoveredRuns(), 0);
}

TEST_F(CameraTamperingDetectorTest, SeventyPercentNeverAlarmsAndResetsTheCount) {
  const cv::Mat covered = Mask({284, 192});
  const cv::Mat seventy = Mask({280, 192});  // 53760 pixels: exactly 70 %
  for (int run = 0; run < 5; ++run) detector_.Run(bright_, covered);
  // Exactly 70 % does not count as covered and drops the count of five back to zero.
  detector_.Run(bright_, seventy);
  EXPECT_EQ(detector_.CoveredRuns(), 0);
  for (int run = 0; run < 20; ++run) detector_.Run(bright_, seventy);
  EXPECT_EQ(alarms_, 0);
}

TEST_F(CameraTamperingDetectorTest, RunsWithoutBlobsKeepTheCoveredCount) {
  const cv::Mat covered = Mask({284, 192});
  const cv::Mat empty = Mask({0, 0});
  for (int run = 0; run < 3; ++run) {
    detector_.Run(bright_, covered);
    // An empty mask neither adds to nor clears the count, so only the covered runs add up,
    // reaching 3 here.
    detector_.Run(bright_, empty);
  }
  EXPECT_EQ(detector_.CoveredRuns(), 3);
  // Three more covered runs bring the count to six: one alarm.
  for (int run = 0; run < 3; ++run) detector_.Run(bright_, covered);
  EXPECT_EQ(alarms_, 1);
}

TEST_F(CameraTamperingDetectorTest, DarknessOnElevenRunsAlarms) {
  const cv::Mat empty = Mask({0, 0});
  const cv::Mat dark = Colour(200, 19, 19);  // blue does not count
  for (int run = 1; run <= 10; ++run) detector_.Run(dark, empty);
  EXPECT_EQ(alarms_, 0);
  detector_.Run(dark, empty);
  EXPECT_EQ(alarms_, 1);
  EXPECT_EQ(host_.relearns, 1);
  EXPECT_EQ(detector_.DarkRuns(), 0);
}

TEST_F(CameraTamperingDetectorTest, OneBrighterRunResetsTheDarkCount) {
  const cv::Mat empty = Mask({0, 0});
  for (const cv::Mat& brighter : {Colour(0, 20, 0), Colour(0, 0, 20)}) {
    for (int run = 0; run < 10; ++run) detector_.Run(Colour(0, 19, 19), empty);
    // Green or red reaching 20 on a single run is enough to reset the count.
    detector_.Run(brighter, empty);
    EXPECT_EQ(detector_.DarkRuns(), 0);
  }
  EXPECT_EQ(alarms_, 0);
}

TEST_F(CameraTamperingDetectorTest, MeansAreTruncated) {
  // Green averages 19.9: truncated to 19, still dark.
  cv::Mat almost = Colour(0, 19, 0);
  // 216 rows of green 20 and 24 rows of 19 average (216 × 20 + 24 × 19) / 240 = 19.9.
  almost(cv::Rect(0, 0, 320, 216)).setTo(cv::Scalar(0, 20, 0));
  EXPECT_LT(cv::mean(almost)[1], 20.0);
  EXPECT_GT(cv::mean(almost)[1], 19.8);
  // Eleven runs at this mean alarm, just as a mean of 19 would.
  for (int run = 0; run < 11; ++run) detector_.Run(almost, Mask({0, 0}));
  EXPECT_EQ(alarms_, 1);
}

}  // namespace
}  // namespace ostravix::analytics
