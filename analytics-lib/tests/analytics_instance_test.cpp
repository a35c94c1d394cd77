#include "analytics-lib/analytics_instance.h"

#include <gtest/gtest.h>

#include <vector>

#include "analytics-lib/tests/synthetic_video.h"

namespace ostravix::analytics {
namespace {

using testing::Driver;
using testing::Picture;

constexpr int kNotReady = AnalyticsInstance::kNotReady;
constexpr int kProcessed = AnalyticsInstance::kProcessed;

TEST(AnalyticsInstanceTest, WithoutSegmentationConfigurationEveryPictureIsNotReady) {
  Driver d;
  const Picture scene(320, 240, 100);
  for (int i = 0; i < 60; ++i) ASSERT_EQ(d.Feed(scene), kNotReady) << i;
  EXPECT_EQ(d.Instance().LastResult(), BackgroundResult::NotConfigured);
}

TEST(AnalyticsInstanceTest, LearningThenProcessing) {
  Driver d;
  const Picture scene(320, 240, 100);
  d.Instance().SetSegmentationConfiguration(320, 240);
  const uint64_t start = d.Clock().NowMs();
  std::vector<int> results;
  for (uint64_t at : {0, 3, 500, 540}) {
    d.Clock().Set(start + at);
    results.push_back(d.Feed(scene, 0));
  }
  EXPECT_EQ(results, (std::vector<int>{kNotReady, kNotReady, kNotReady, kProcessed}));
  EXPECT_EQ(d.Feed(scene), kProcessed);
}

TEST(AnalyticsInstanceTest, NullPictureIsNothing) {
  Driver d;
  d.ConfigureAndLearn(Picture(320, 240, 100));
  EXPECT_EQ(d.Instance().InputImage(nullptr, 240, 320), AnalyticsInstance::kNoPicture);
  EXPECT_EQ(d.Feed(Picture(320, 240, 100)), kProcessed);
}

TEST(AnalyticsInstanceTest, PictureOfAnotherSizeIsRefused) {
  Driver d;
  d.ConfigureAndLearn(Picture(320, 240, 100));
  // Smaller and larger buffers than the working images: neither is read past its end
  // nor written into the working images.
  EXPECT_EQ(d.Feed(Picture(160, 120, 100)), kNotReady);
  EXPECT_EQ(d.Feed(Picture(640, 480, 100)), kNotReady);
  EXPECT_EQ(d.Feed(Picture(320, 239, 100)), kNotReady);
  EXPECT_EQ(d.Instance().InputImage(Picture(320, 240, 100).Bits(), 240, 0), kNotReady);
  EXPECT_EQ(d.Instance().InputImage(Picture(320, 240, 100).Bits(), INT32_MIN, 320), kNotReady);
  EXPECT_EQ(d.Feed(Picture(320, 240, 100)), kProcessed);
}

TEST(AnalyticsInstanceTest, FirstPictureOtherThanTheModelIsRefused) {
  Driver d;
  d.Instance().SetSegmentationConfiguration(320, 240);
  for (int i = 0; i < 40; ++i) ASSERT_EQ(d.Feed(Picture(160, 120, 100)), kNotReady);
  EXPECT_TRUE(d.Instance().ColourPicture().empty());
  EXPECT_EQ(d.Feed(Picture(320, 240, 100), 10), kNotReady);  // learning starts now
}

TEST(AnalyticsInstanceTest, ReconfiguringToAnotherSizeRefusesTheOldSize) {
  Driver d;
  d.ConfigureAndLearn(Picture(320, 240, 100));
  d.Instance().SetSegmentationConfiguration(160, 120);
  EXPECT_EQ(d.Feed(Picture(320, 240, 100)), kNotReady);
  EXPECT_EQ(d.Feed(Picture(160, 120, 100)), kNotReady);
}

TEST(AnalyticsInstanceTest, ForegroundMaskIsTheObjectGrownByTheMorphology) {
  // A width whose rows need padding, and a negative height: rows are used as passed.
  for (int height : {240, -240}) {
    Driver d;
    const Picture scene(322, 240, 100);
    d.Instance().SetSegmentationConfiguration(322, height);
    ASSERT_EQ(d.Instance().InputImage(scene.Bits(), height, 322), kNotReady);
    d.Clock().Advance(40);
    ASSERT_EQ(d.Instance().InputImage(scene.Bits(), height, 322), kNotReady);
    Picture object = scene;
    object.Fill(cv::Rect(290, 100, 20, 20), 200);
    ASSERT_EQ(d.Instance().InputImage(object.Bits(), height, 322), kProcessed);
    // Three dilations and one erosion grow the 20 x 20 block by 2 pixels on each side.
    const cv::Mat& mask = d.Instance().Mask();
    EXPECT_EQ(cv::countNonZero(mask), 24 * 24) << height;
    EXPECT_EQ(cv::countNonZero(mask(cv::Rect(288, 98, 24, 24))), 24 * 24) << height;
  }
}

TEST(AnalyticsInstanceTest, AdaptingGoesOnOnlyWhileTheSegmentationSearchFindsBlobs) {
  // The morphology grows a block by 2 pixels a side; the search keeps contours of at
  // least (320 + 240) / 5 = 112 pixels: 14 x 14 (perimeter 52) is dropped, 30 x 30
  // (116) kept.
  struct Case {
    int side;
    bool adapting;
  };
  for (const Case c : {Case{10, false}, Case{26, true}, Case{60, true}}) {
    Driver d;
    const Picture scene(320, 240, 100);
    d.ConfigureAndLearn(scene);
    Picture object = scene;
    object.Fill(cv::Rect(100, 100, c.side, c.side), 200);
    d.Instance().Relearn();
    ASSERT_EQ(d.Feed(object), kProcessed);
    EXPECT_EQ(d.Instance().Background()->Adapting(), c.adapting) << c.side;
    // The object, one percent learned, is gone: nothing left to find.
    ASSERT_EQ(d.Feed(scene), kProcessed);
    EXPECT_FALSE(d.Instance().Background()->Adapting()) << c.side;
  }
}

TEST(AnalyticsInstanceTest, MotionImageMarksTheChangeTurnedUpsideDown) {
  Driver d;
  const Picture scene(320, 240, 100);
  d.ConfigureAndLearn(scene);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(d.Feed(scene), kProcessed);
  Picture moved = scene;
  moved.Fill(cv::Rect(10, 20, 30, 40), 200);
  ASSERT_EQ(d.Feed(moved), kProcessed);
  const cv::Mat& motion = d.Instance().MotionImage();
  // Blurred edges of the block differ by 25 and 75 levels; only those above 30 count.
  const cv::Rect turned(320 - 40, 240 - 60, 30, 40);
  EXPECT_EQ(cv::countNonZero(motion(turned)), 30 * 40);
  EXPECT_EQ(cv::countNonZero(motion), 30 * 40);
}

}  // namespace
}  // namespace ostravix::analytics
