/*
 * Tests the missing-objects detector through a fixture that turns lists of points into numbered
 * zone records, feeds 320 x 240 masks to Run and collects the detector's reports through a fake
 * host. The cases check the box derived from each zone, the alarm after eight runs with more than
 * a quarter of the box covered, a held count at a quarter or less, a reset on none, counts kept
 * per zone, zones that never alarm, and a fresh count after reconfiguring.
 */
#include "analytics-lib/missing_objects_detector.h"

#include <gtest/gtest.h>

#include <vector>

#include "analytics-lib/analytics_instance.h"
#include "analytics-lib/tests/fake_host.h"

namespace ostravix::analytics {
namespace {

using testing::FakeHost;
using testing::RecordZoneBox;
using testing::Report;

class MissingObjectsDetectorTest : public ::testing::Test {
protected:
  // The fake host's user pointer is the report list, so the tests read every report the detector
  // raises from reports_.
  MissingObjectsDetectorTest() { host_.user = &reports_; }

  void Configure(std::vector<std::vector<TQRVPoint>> zonePoints) {
    // Each record points into points_[i], so the vectors are kept in the fixture rather than in
    // the argument, and the pointers are taken only after the move.
    points_ = std::move(zonePoints);
    std::vector<TQRVAnalyticsRemovedObjectsZonePoints> records;
    for (size_t i = 0; i < points_.size(); ++i) {
      // Zones are numbered from 1, so the second zone reports as zone 2.
      records.push_back({static_cast<int32_t>(i + 1), 5000, static_cast<int32_t>(points_[i].size()), points_[i].data()});
    }
    detector_.Configure(records.data(), static_cast<int>(records.size()), RecordZoneBox);
  }

  // The rectangle is clipped to the picture, so rectangles reaching past it, or an empty Rect(0,
  // 0, 0, 0), give a valid mask.
  static cv::Mat Mask(cv::Rect covered) {
    cv::Mat mask = cv::Mat::zeros(240, 320, CV_8UC1);
    mask(covered & cv::Rect(0, 0, 320, 240)).setTo(255);
    return mask;
  }

  FakeHost host_;
  std::vector<Report> reports_;
  std::vector<std::vector<TQRVPoint>> points_;
  // Declared after host_, so host_ is constructed before the detector takes it.
  MissingObjectsDetector detector_{host_};
};

TEST_F(MissingObjectsDetectorTest, ZoneBoxes) {
  struct Case {
    std::vector<TQRVPoint> points;
    Report box;
  };
  const std::vector<Case> cases{
      {{{100, 50}, {140, 50}, {140, 90}, {100, 90}}, {100, 90, 140, 50, 1}},
      {{{100, 50}, {160, 50}, {160, 90}, {100, 90}}, {100, 90, 160, 50, 1}},  // wider than high
      {{{100, 50}, {140, 50}, {140, 120}, {100, 120}}, {100, 120, 140, 50, 1}},  // higher than wide
      // A turned square: its angle is not used, so the box is the square's size upright.
      {{{120, 50}, {140, 70}, {120, 90}, {100, 70}}, {105, 84, 134, 55, 1}},
      {{{300, 200}, {400, 200}, {400, 300}, {300, 300}}, {300, 240, 320, 200, 1}},  // cut at the picture
  };
  for (const Case& c : cases) {
    reports_.clear();
    Configure({c.points});
    for (int run = 0; run < 8; ++run) detector_.Run(Mask(cv::Rect(0, 0, 320, 240)));
    ASSERT_EQ(reports_.size(), 1u) << c.points.size();
    EXPECT_EQ(reports_[0], c.box);
  }
}

TEST_F(MissingObjectsDetectorTest, AlarmsOnTheEighthCoveredRunAndThenNeedsEightMore) {
  Configure({{{100, 50}, {140, 50}, {140, 90}, {100, 90}}});
  // More than a quarter of the 40 x 40 box: 401 pixels.
  cv::Mat mask = cv::Mat::zeros(240, 320, CV_8UC1);
  mask(cv::Rect(100, 50, 40, 10)).setTo(255);
  // Row 60, column 100: one pixel below the stripe's rows 50..59, making 401 of 1600.
  mask.at<uint8_t>(60, 100) = 255;
  for (int run = 1; run <= 7; ++run) detector_.Run(mask);
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(host_.relearns, 0);
  detector_.Run(mask);
  EXPECT_EQ(reports_.size(), 1u);
  // Each alarm also counts one relearn on the host.
  EXPECT_EQ(host_.relearns, 1);
  // The count restarts after an alarm, so the second report needs a full eight covered runs again.
  for (int run = 1; run <= 7; ++run) detector_.Run(mask);
  EXPECT_EQ(reports_.size(), 1u);
  detector_.Run(mask);
  EXPECT_EQ(reports_.size(), 2u);
}

TEST_F(MissingObjectsDetectorTest, AQuarterOrLessHoldsTheCountAndNoneResetsIt) {
  Configure({{{100, 50}, {140, 50}, {140, 90}, {100, 90}}});
  const cv::Mat covered = Mask(cv::Rect(100, 50, 40, 40));
  const cv::Mat quarter = Mask(cv::Rect(100, 50, 40, 10));  // exactly 400 of 1600
  const cv::Mat empty = Mask(cv::Rect(0, 0, 0, 0));
  for (int run = 0; run < 4; ++run) detector_.Run(covered);
  detector_.Run(quarter);
  // 400 of 1600 is not more than a quarter: the count stays at 4, neither rising nor reset.
  EXPECT_EQ(detector_.Zones()[0].runs, 4);
  for (int run = 0; run < 4; ++run) detector_.Run(covered);
  EXPECT_EQ(reports_.size(), 1u);  // 8 covered runs, a quarter run between them

  for (int run = 0; run < 7; ++run) detector_.Run(covered);
  // An uncovered run drops the count from 7 to 0, so the next covered run reaches only 1 and
  // raises no second report.
  detector_.Run(empty);
  EXPECT_EQ(detector_.Zones()[0].runs, 0);
  detector_.Run(covered);
  EXPECT_EQ(reports_.size(), 1u);
}

TEST_F(MissingObjectsDetectorTest, ABoxOfMillionsOfPixelsInAPictureOfTheLargestWidthIsCountedWhole) {
  // The box round this zone holds 8032 x 1160 pixels, more than a 32-bit sum of 255 per
  // pixel can count.
  Configure({{{-8352, -1400}, {320, -1400}, {320, 240}, {-8352, 240}}});
  const MissingObjectsDetector::Zone& zone = detector_.Zones()[0];
  ASSERT_EQ(std::vector<int>({zone.x0, zone.y0, zone.x1, zone.y1}), std::vector<int>({8352, 1400, 320, 240}));
  // The box's 8032 x 1160 pixels at 255 sum to 2,375,865,600, above the signed 32-bit limit of
  // 2,147,483,647.
  const cv::Mat covered(2560, kMaxPictureSide, CV_8UC1, cv::Scalar(255));
  detector_.Run(covered);
  EXPECT_EQ(detector_.Zones()[0].runs, 1);
}

TEST_F(MissingObjectsDetectorTest, ZonesAreCountedApart) {
  Configure({{{0, 0}, {40, 0}, {40, 40}, {0, 40}}, {{200, 100}, {260, 100}, {260, 160}, {200, 160}}});
  cv::Mat mask = Mask(cv::Rect(200, 100, 60, 60));
  for (int run = 0; run < 8; ++run) detector_.Run(mask);
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].zone, 2);
  // The first zone at (0, 0)..(40, 40) lies outside the covered rectangle, so its count stays 0.
  EXPECT_EQ(detector_.Zones()[0].runs, 0);
}

TEST_F(MissingObjectsDetectorTest, ZonesWithoutABoxNeverAlarm) {
  // Two points, no points, and a triangle wholly at negative coordinates: none of them yields a
  // box inside the picture.
  Configure({{{10, 10}, {50, 50}}, {}, {{-500, -500}, {-400, -500}, {-400, -400}}});
  for (int run = 0; run < 20; ++run) detector_.Run(Mask(cv::Rect(0, 0, 320, 240)));
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(host_.relearns, 0);
}

TEST_F(MissingObjectsDetectorTest, ZoneOutsideThePictureIsSkipped) {
  Configure({{{400, 300}, {500, 300}, {500, 400}, {400, 400}}});
  for (int run = 0; run < 20; ++run) detector_.Run(Mask(cv::Rect(0, 0, 320, 240)));
  EXPECT_TRUE(reports_.empty());
}

TEST_F(MissingObjectsDetectorTest, ReconfigurationStartsTheCountsAfresh) {
  Configure({{{100, 50}, {140, 50}, {140, 90}, {100, 90}}});
  for (int run = 0; run < 7; ++run) detector_.Run(Mask(cv::Rect(0, 0, 320, 240)));
  // Configuring again, even with the same zone, drops the count of 7, so the eighth covered run
  // raises nothing.
  Configure({{{100, 50}, {140, 50}, {140, 90}, {100, 90}}});
  detector_.Run(Mask(cv::Rect(0, 0, 320, 240)));
  EXPECT_TRUE(reports_.empty());
}

}  // namespace
}  // namespace ostravix::analytics
