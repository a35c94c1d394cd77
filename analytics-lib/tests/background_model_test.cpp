/*
 * Drives the background model through its phases on a fake clock set to exact milliseconds after a
 * fixed start, stepping it with grey pictures and reading the result, the foreground mask and the
 * mean. The tests cover the learning windows and show that the mean is the learned average rounded
 * half up. They also cover the thirty-level limit between background and foreground, and how
 * Relearn and StopAdapting decide whether the mean keeps blending 1 % toward each picture.
 */
#include "analytics-lib/background_model.h"

#include <gtest/gtest.h>

#include <vector>

#include "analytics-lib/analytics_clock.h"

namespace ostravix::analytics {
namespace {

using R = BackgroundResult;

class BackgroundModelTest : public ::testing::Test {
protected:
  static constexpr int kW = 32, kH = 24;

  // Steps at the given time (ms after the first step) with a uniform grey picture.
  R StepAt(uint64_t ms, uint8_t grey) {
    // The clock is set before each step, so every result depends only on the offset given from
    // kStart.
    clock_.Set(kStart + ms);
    return model_.Step(cv::Mat(kH, kW, CV_8UC1, cv::Scalar(grey)), mask_);
  }
  R StepAt(uint64_t ms, const cv::Mat& grey) {
    clock_.Set(kStart + ms);
    return model_.Step(grey, mask_);
  }
  void Learn(uint8_t grey) {
    ASSERT_EQ(StepAt(0, grey), R::Accumulating);
    ASSERT_EQ(StepAt(100, grey), R::MeanFormed);
  }

  // Far enough from zero that PhaseNeverGoesBack can set the clock to 0, well before the learning
  // start.
  static constexpr uint64_t kStart = 50000;
  FakeAnalyticsClock clock_{kStart};
  // Members are built in declaration order, so clock_ and scoped_ exist before model_ is
  // constructed.
  ScopedAnalyticsClock scoped_{clock_};
  BackgroundModel model_{kW, kH};
  cv::Mat mask_;
};

TEST_F(BackgroundModelTest, LearningWindows) {
  struct Case {
    std::vector<uint64_t> times;
    std::vector<R> results;
  };
  // Each case lists the step times and the result expected at each. A second step at exactly 5 ms,
  // or at 1005 ms or later, goes straight to Ready, while a step at 6, 500 or 1004 ms gives
  // MeanFormed and only the next step gives Ready.
  const std::vector<Case> cases{
      {{0, 3, 500, 540}, {R::Accumulating, R::Accumulating, R::MeanFormed, R::Ready}},
      {{0, 4, 1004, 1005}, {R::Accumulating, R::Accumulating, R::MeanFormed, R::Ready}},
      {{0, 5}, {R::Accumulating, R::Ready}},
      {{0, 6, 7}, {R::Accumulating, R::MeanFormed, R::Ready}},
      {{0, 2000}, {R::Accumulating, R::Ready}},
      {{0, 1005}, {R::Accumulating, R::Ready}},
  };
  for (const Case& c : cases) {
    BackgroundModel model(kW, kH);
    for (size_t i = 0; i < c.times.size(); ++i) {
      clock_.Set(kStart + c.times[i]);
      // The failure message names each case by its second time, which every case has.
      EXPECT_EQ(model.Step(cv::Mat(kH, kW, CV_8UC1, cv::Scalar(100)), mask_), c.results[i])
          << "case starting " << c.times[1] << ", step " << i;
    }
  }
}

TEST_F(BackgroundModelTest, MeanIsTheAverageOfThePicturesInTheFirstFiveMs) {
  EXPECT_EQ(StepAt(0, 90), R::Accumulating);
  EXPECT_EQ(StepAt(3, 110), R::Accumulating);
  // Only the pictures at 0 and 3 ms enter the mean: (90 + 110) / 2 = 100. The picture of 250 at
  // 500 ms leaves it unchanged.
  EXPECT_EQ(StepAt(500, 250), R::MeanFormed);
  for (float m : model_.Mean()) ASSERT_FLOAT_EQ(m, 100.0f);
  EXPECT_EQ(StepAt(540, 100), R::Ready);
  EXPECT_EQ(cv::countNonZero(mask_), 0);
}

TEST_F(BackgroundModelTest, SumsNeverDividedInTheWindowAreDividedWhenReady) {
  // Pictures at 0 and 1 ms, then none until 2000 ms: the sums of two pictures become
  // their mean, so the learned scene is background.
  EXPECT_EQ(StepAt(0, 100), R::Accumulating);
  EXPECT_EQ(StepAt(1, 100), R::Accumulating);
  EXPECT_EQ(StepAt(2000, 100), R::Ready);
  EXPECT_EQ(cv::countNonZero(mask_), 0);
  for (float m : model_.Mean()) ASSERT_FLOAT_EQ(m, 100.0f);
}

TEST_F(BackgroundModelTest, ThirtyLevelsAwayIsBackgroundThirtyOneForeground) {
  Learn(100);
  cv::Mat grey(kH, kW, CV_8UC1, cv::Scalar(100));
  grey.at<uint8_t>(0, 0) = 130;
  grey.at<uint8_t>(0, 1) = 131;
  grey.at<uint8_t>(0, 2) = 70;
  grey.at<uint8_t>(0, 3) = 69;
  // Against a mean of 100, the values 130 and 70 differ by exactly 30 and stay background (0); 131
  // and 69 differ by 31 and are foreground (255).
  ASSERT_EQ(StepAt(200, grey), R::Ready);
  EXPECT_EQ(mask_.at<uint8_t>(0, 0), 0);
  EXPECT_EQ(mask_.at<uint8_t>(0, 1), 255);
  EXPECT_EQ(mask_.at<uint8_t>(0, 2), 0);
  EXPECT_EQ(mask_.at<uint8_t>(0, 3), 255);
  EXPECT_EQ(cv::countNonZero(mask_), 2);
}

TEST_F(BackgroundModelTest, MeanRoundsHalfUp) {
  EXPECT_EQ(StepAt(0, 100), R::Accumulating);
  EXPECT_EQ(StepAt(1, 101), R::Accumulating);  // mean 100.5 rounds to 101
  // The black picture that forms the mean is not part of it; otherwise 131 would not pass as
  // background.
  ASSERT_EQ(StepAt(100, 0), R::MeanFormed);
  // 131 is 30 above the rounded mean of 101, so it is background; 132 at the next step is 31
  // above, so every pixel is foreground.
  EXPECT_EQ(StepAt(200, 131), R::Ready);
  EXPECT_EQ(cv::countNonZero(mask_), 0);
  EXPECT_EQ(StepAt(240, 132), R::Ready);
  EXPECT_EQ(cv::countNonZero(mask_), kW * kH);
}

TEST_F(BackgroundModelTest, WithoutRelearnAStaticObjectStaysForeground) {
  Learn(100);
  for (uint64_t t = 200; t < 60000; t += 1000) {
    // Without Relearn the mean stays at 100, so a picture of 200 is all foreground for the whole
    // minute.
    ASSERT_EQ(StepAt(t, 200), R::Ready);
    ASSERT_EQ(cv::countNonZero(mask_), kW * kH) << t;
  }
}

TEST_F(BackgroundModelTest, RelearnAdaptsForFiveSecondsThenOnlyWhileAdapting) {
  Learn(100);
  clock_.Set(kStart + 1000);
  model_.Relearn();
  model_.StopAdapting();  // the segmentation search found nothing: only the window adapts
  ASSERT_EQ(StepAt(1000, 200), R::Ready);
  // One adapting step blends 1 % toward the picture: 100 + 0.01 × (200 − 100) = 101.
  EXPECT_NEAR(model_.Mean()[0], 101.0f, 1e-3);
  ASSERT_EQ(StepAt(5999, 200), R::Ready);
  const float atWindowEnd = model_.Mean()[0];
  // After two steps inside the window the mean is 100 + 100 × (1 − 0.99²), about 101.99.
  EXPECT_NEAR(atWindowEnd, 100.0f + 100.0f * (1.0f - 0.99f * 0.99f), 1e-3);
  ASSERT_EQ(StepAt(6000, 200), R::Ready);  // exactly 5000 ms: the window is over
  ASSERT_EQ(StepAt(6001, 200), R::Ready);
  // Past the window, with adapting stopped, the mean no longer moves.
  EXPECT_EQ(model_.Mean()[0], atWindowEnd);
}

TEST_F(BackgroundModelTest, AdaptingGoesOnPastTheWindowUntilStopped) {
  Learn(100);
  clock_.Set(kStart + 1000);
  model_.Relearn();
  // Steps every 40 ms from 1000 to 8960 ms. Past the 5000 ms window the mean keeps adapting
  // because StopAdapting has not been called yet.
  for (uint64_t t = 1000; t < 9000; t += 40) ASSERT_EQ(StepAt(t, 200), R::Ready);
  // 200 steps of 1 % each: the object is absorbed.
  EXPECT_GT(model_.Mean()[0], 170.0f);
  // The mean ends near 100 + 100 × (1 − 0.99^200), about 186.6, within 30 levels of 200, so no
  // pixel is foreground.
  EXPECT_EQ(cv::countNonZero(mask_), 0);
  model_.StopAdapting();
  const float stopped = model_.Mean()[0];
  ASSERT_EQ(StepAt(9100, 250), R::Ready);
  // Once adapting is stopped, even a picture of 250 leaves the mean where it was.
  EXPECT_EQ(model_.Mean()[0], stopped);
}

TEST_F(BackgroundModelTest, PhaseNeverGoesBack) {
  Learn(100);
  ASSERT_EQ(StepAt(2000, 100), R::Ready);
  // Even a clock that jumped back before the learning start does not restart learning.
  clock_.Set(0);
  // The model stays Ready even though the clock reads 0, before kStart.
  EXPECT_EQ(model_.Step(cv::Mat(kH, kW, CV_8UC1, cv::Scalar(100)), mask_), R::Ready);
}

}  // namespace
}  // namespace ostravix::analytics
