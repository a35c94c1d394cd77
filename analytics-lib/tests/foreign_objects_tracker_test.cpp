/*
 * Drives ForeignObjectsTracker with hand-made binary masks and a fake clock to pin down how zone
 * records become regions, how blobs are matched across runs, and when alarms fire. A blob is
 * judged by its lower-right corner (X + Width, Y + Height), or by box overlap when Intersect is
 * set. A track whose blob reappears with that corner less than 20 pixels off on both axes alarms
 * once its age reaches AlarmTime. The alarm reports through the callback, asks the host to relearn
 * and drops all tracks. Idle runs lead to a relearn every sixty, and unmatched blobs clear the
 * tracks at six.
 */
#include "analytics-lib/foreign_objects_tracker.h"

#include <gtest/gtest.h>

#include <vector>

#include "analytics-lib/analytics_clock.h"
#include "analytics-lib/tests/fake_host.h"

namespace ostravix::analytics {
namespace {

using testing::FakeHost;
using testing::RecordZoneBox;
using testing::Report;

// Builds a 320 x 240 single-channel mask with each listed rectangle set to 255 and everything else
// zero.
cv::Mat Mask(std::initializer_list<cv::Rect> blobs) {
  cv::Mat mask = cv::Mat::zeros(240, 320, CV_8UC1);
  for (const cv::Rect& r : blobs) mask(r).setTo(255);
  return mask;
}

// By default a zone has ID 7, an alarm time of 3000 ms and corner-only matching. Its all-zero size
// limits select the tracker's default limits.
struct ZoneSpec {
  std::vector<TQRVPoint> points;
  int32_t id = 7;
  int32_t alarmTime = 3000;
  bool intersect = false;
  TQRVAnalyticsSizeObjects size{};
};

class ForeignObjectsTrackerTest : public ::testing::Test {
protected:
  ForeignObjectsTrackerTest() { host_.user = &reports_; }

  // specs_ keeps the point vectors alive for the fixture's lifetime, because each record only
  // stores a pointer into them.
  void Configure(std::vector<ZoneSpec> specs) {
    specs_ = std::move(specs);
    std::vector<TQRVAnalyticsAbandonedObjectsZonePoints> records;
    for (const ZoneSpec& s : specs_) {
      TQRVAnalyticsAbandonedObjectsZonePoints r{};
      r.ZoneID = s.id;
      r.AlarmTime = s.alarmTime;
      r.Intersect = s.intersect;
      r.ObjectSize = s.size;
      r.PointsCount = static_cast<int32_t>(s.points.size());
      r.Points = s.points.data();
      records.push_back(r);
    }
    tracker_.Configure(records.data(), static_cast<int>(records.size()), RecordZoneBox);
  }

  // One run, then a second passes.
  void Run(const cv::Mat& mask) {
    tracker_.Run(mask);
    // Because the clock advances after the run, the n-th Run call happens at 100000 + 1000 (n - 1)
    // ms.
    clock_.Advance(1000);
  }

  // The corners go around the rectangle. The right edge x1 itself lies outside the zone, as the
  // edge test below shows.
  static std::vector<TQRVPoint> Square(int x0, int y0, int x1, int y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

  // Member order matters here. The fake clock is installed before the tracker is built and removed
  // after it is destroyed, and tracker_ is built from host_, which comes before it.
  FakeAnalyticsClock clock_{100000};
  ScopedAnalyticsClock scoped_{clock_};
  FakeHost host_;
  std::vector<Report> reports_;
  std::vector<ZoneSpec> specs_;
  ForeignObjectsTracker tracker_{host_};
};

TEST_F(ForeignObjectsTrackerTest, ObjectThatStaysForTheAlarmTimeAlarmsOnce) {
  Configure({{Square(0, 0, 320, 240)}});
  const cv::Mat mask = Mask({cv::Rect(100, 50, 30, 20)});
  // These runs happen at 100000, 101000 and 102000 ms, so the track is 0, 1 and 2 s old, short of
  // 3000 ms.
  for (int run = 0; run < 3; ++run) Run(mask);  // track started, then seen 1 s and 2 s on
  EXPECT_TRUE(reports_.empty());
  Run(mask);  // 3 s after the track started
  // Reaching exactly the alarm time is enough. The alarm also relearns once and empties the track
  // list.
  ASSERT_EQ(reports_.size(), 1u);
  // Left, upper edge (Y + Height), right, lower edge (Y): rows from the bottom.
  EXPECT_EQ(reports_[0], (Report{100, 70, 130, 50, 7}));
  EXPECT_EQ(host_.relearns, 1);
  EXPECT_EQ(tracker_.Tracks().Count(), 0u);
}

TEST_F(ForeignObjectsTrackerTest, MatchingNeedsCornersLessThanTwentyPixelsApart) {
  struct Case {
    int dx, dy;
    bool matches;
  };
  // A match needs both |dx| and |dy| below 20. An offset of 19 matches, 20 on either axis does
  // not, and the sign makes no difference.
  for (const Case c : {Case{19, 19, true}, Case{20, 0, false}, Case{0, 20, false}, Case{-19, -19, true},
                       Case{-20, 5, false}}) {
    reports_.clear();
    ForeignObjectsTracker tracker(host_);
    std::vector<TQRVPoint> all = Square(0, 0, 320, 240);
    TQRVAnalyticsAbandonedObjectsZonePoints zone{};
    zone.ZoneID = 1;
    zone.AlarmTime = 0;  // a match alarms at once
    zone.PointsCount = 4;
    zone.Points = all.data();
    tracker.Configure(&zone, 1, RecordZoneBox);
    tracker.Run(Mask({cv::Rect(100, 100, 30, 30)}));
    ASSERT_TRUE(reports_.empty());
    tracker.Run(Mask({cv::Rect(100 + c.dx, 100 + c.dy, 30, 30)}));
    EXPECT_EQ(reports_.size(), c.matches ? 1u : 0u) << c.dx << "," << c.dy;
    // Without a match, each run's blob counts as unmatched, which gives 2 after two runs. A match
    // alarms at once because the alarm time is 0, and the count then reads 0.
    EXPECT_EQ(tracker.UnmatchedCount(), c.matches ? 0 : 2) << c.dx << "," << c.dy;
  }
}

TEST_F(ForeignObjectsTrackerTest, IntersectLetsAnOverlappingBoxCount) {
  // The blob's corner (170, 170) lies outside the zone; its box overlaps it.
  for (bool intersect : {true, false}) {
    ForeignObjectsTracker tracker(host_);
    std::vector<TQRVPoint> zonePoints = Square(100, 100, 150, 150);
    TQRVAnalyticsAbandonedObjectsZonePoints zone{};
    zone.AlarmTime = 0;
    zone.Intersect = intersect;
    zone.PointsCount = 4;
    zone.Points = zonePoints.data();
    tracker.Configure(&zone, 1, RecordZoneBox);
    tracker.Run(Mask({cv::Rect(130, 130, 40, 40)}));
    // With Intersect set, the overlapping box is tracked. Without it the blob is ignored and the
    // run counts as idle.
    EXPECT_EQ(tracker.Tracks().Count(), intersect ? 1u : 0u) << intersect;
    EXPECT_EQ(tracker.IdleCount(), intersect ? 0 : 1) << intersect;
  }
}

TEST_F(ForeignObjectsTrackerTest, CornerOnTheZonesRightEdgeIsOutside) {
  // Zone columns 100..149: a corner at column 150 is outside, at 149 inside.
  Configure({{Square(100, 100, 150, 150), 1, 0}});
  Run(Mask({cv::Rect(120, 110, 30, 20)}));  // corner (150, 130)
  EXPECT_EQ(tracker_.Tracks().Count(), 0u);
  Run(Mask({cv::Rect(120, 110, 29, 20)}));  // corner (149, 130)
  EXPECT_EQ(tracker_.Tracks().Count(), 1u);
}

TEST_F(ForeignObjectsTrackerTest, ZonesReachingFarOutsideThePictureMatchWithinIt) {
  // The zone holds the columns left of 160 on every row, from far above to far below.
  struct Case {
    cv::Rect blob;
    bool intersect;
    bool tracked;
  };
  const std::vector<TQRVPoint> leftHalf{{-100000, -100000}, {160, -100000}, {160, 100000}, {-100000, 100000}};
  // The blob (150, 10, 40, 20) spans columns 150 to 189, so it overlaps columns left of 160. The
  // blob at column 170 lies wholly right of the zone.
  const std::vector<Case> cases{
      {cv::Rect(120, 200, 39, 20), false, true},   // corner (159, 220)
      {cv::Rect(120, 200, 40, 20), false, false},  // corner (160, 220), on the right edge
      {cv::Rect(150, 10, 40, 20), true, true},     // outside, overlapping
      {cv::Rect(170, 10, 40, 20), true, false},
  };
  for (const Case& c : cases) {
    ForeignObjectsTracker tracker(host_);
    TQRVAnalyticsAbandonedObjectsZonePoints zone{};
    zone.Intersect = c.intersect;
    zone.PointsCount = static_cast<int32_t>(leftHalf.size());
    zone.Points = leftHalf.data();
    tracker.Configure(&zone, 1, RecordZoneBox);
    tracker.Run(Mask({c.blob}));
    EXPECT_EQ(tracker.Tracks().Count(), c.tracked ? 1u : 0u) << c.blob;
  }
}

TEST_F(ForeignObjectsTrackerTest, ZonesFollowAPictureOfOtherRows) {
  // Regions hold the rows of the pictures they are tested on, also when those change.
  Configure({{Square(0, 200, 320, 400), 1, 0}});
  Run(Mask({cv::Rect(50, 100, 30, 30)}));  // above the zone
  EXPECT_EQ(tracker_.Tracks().Count(), 0u);
  cv::Mat tall = cv::Mat::zeros(480, 320, CV_8UC1);
  tall(cv::Rect(50, 300, 30, 30)).setTo(255);
  // With 480 rows, the zone's rows 200 to 399 lie inside the picture, so the blob corner (80, 330)
  // is now in the zone. At 240 rows, the earlier corner (80, 130) was above it.
  Run(tall);
  EXPECT_EQ(tracker_.Tracks().Count(), 1u);
}

TEST_F(ForeignObjectsTrackerTest, SixthUnmatchedBlobClearsTheTracks) {
  Configure({{Square(0, 0, 160, 240)}});
  Run(Mask({cv::Rect(50, 50, 30, 30)}));  // a track in the zone; first unmatched blob
  ASSERT_EQ(tracker_.Tracks().Count(), 1u);
  const cv::Mat outside = Mask({cv::Rect(250, 50, 30, 30)});
  // Runs 2 to 5 raise the unmatched count to the run number while the track survives. The sixth
  // run empties the tracks and resets the count, with no report.
  for (int run = 2; run <= 5; ++run) {
    Run(outside);
    ASSERT_EQ(tracker_.Tracks().Count(), 1u) << run;
    ASSERT_EQ(tracker_.UnmatchedCount(), run);
  }
  Run(outside);
  EXPECT_EQ(tracker_.Tracks().Count(), 0u);
  EXPECT_EQ(tracker_.UnmatchedCount(), 0);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(ForeignObjectsTrackerTest, RunWithoutBlobsDropsTheTracks) {
  Configure({{Square(0, 0, 320, 240)}});
  Run(Mask({cv::Rect(50, 50, 30, 30)}));
  ASSERT_EQ(tracker_.Tracks().Count(), 1u);
  // An empty mask clears the tracks at once, without waiting for six unmatched blobs.
  Run(Mask({}));
  EXPECT_EQ(tracker_.Tracks().Count(), 0u);
  // The object back again starts a new track: its alarm time counts from now.
  for (int run = 0; run < 3; ++run) Run(Mask({cv::Rect(50, 50, 30, 30)}));
  EXPECT_TRUE(reports_.empty());
}

TEST_F(ForeignObjectsTrackerTest, SixtyIdleRunsRelearnOnce) {
  Configure({{Square(0, 0, 100, 100)}});
  const cv::Mat empty = Mask({});
  // Runs 1 to 59 do not relearn. The 60th run relearns and resets the idle count to 0.
  for (int run = 1; run < 60; ++run) Run(empty);
  EXPECT_EQ(host_.relearns, 0);
  Run(empty);
  EXPECT_EQ(host_.relearns, 1);
  EXPECT_EQ(tracker_.IdleCount(), 0);
  // Blobs outside every zone are idle runs too.
  const cv::Mat outside = Mask({cv::Rect(200, 150, 30, 30)});
  for (int run = 1; run <= 60; ++run) Run(outside);
  EXPECT_EQ(host_.relearns, 2);
}

TEST_F(ForeignObjectsTrackerTest, SizeLimits) {
  struct Case {
    TQRVAnalyticsSizeObjects size;
    cv::Size blob;
    bool tracked;
  };
  // The upper bounds are Max's right 100 and bottom 80, with left and top at 0. The lower bounds
  // are Min's width 25 - 5 = 20 and height 15 - 5 = 10. All bounds are exclusive, so 20 x 30, 30 x
  // 10, 100 x 30 and 30 x 80 fail while 21 x 11 and 99 x 79 pass.
  const TQRVAnalyticsSizeObjects limits{{0, 0, 100, 80}, {5, 5, 25, 15}};  // 20 < W < 100, 10 < H < 80
  const TQRVAnalyticsSizeObjects leftZero{{0, 0, 100, 80}, {0, 5, 25, 15}};  // defaults instead
  const std::vector<Case> cases{
      {limits, {21, 11}, true},   {limits, {20, 30}, false},  {limits, {30, 10}, false},
      {limits, {99, 79}, true},   {limits, {100, 30}, false}, {limits, {30, 80}, false},
      {leftZero, {10, 8}, true},  {leftZero, {150, 150}, true},
      {TQRVAnalyticsSizeObjects{}, {318, 200}, true},  // corner (319, 201), still in the zone
  };
  for (const Case& c : cases) {
    ForeignObjectsTracker tracker(host_);
    std::vector<TQRVPoint> all = Square(0, 0, 320, 240);
    TQRVAnalyticsAbandonedObjectsZonePoints zone{};
    zone.ObjectSize = c.size;
    zone.PointsCount = 4;
    zone.Points = all.data();
    tracker.Configure(&zone, 1, RecordZoneBox);
    // Each blob starts at (1, 1), so its corner is (width + 1, height + 1).
    tracker.Run(Mask({cv::Rect(cv::Point(0, 0) + cv::Point(1, 1), c.blob)}));
    EXPECT_EQ(tracker.Tracks().Count(), c.tracked ? 1u : 0u) << c.blob;
  }
}

TEST_F(ForeignObjectsTrackerTest, LastZonesLimitsApplyToAllZones) {
  ZoneSpec strict{Square(0, 0, 160, 240), 1};
  strict.size = {{0, 0, 100, 100}, {5, 5, 45, 45}};  // wider than 40
  ZoneSpec open{Square(160, 0, 320, 240), 2};
  // With strict last, its minimum width of 45 - 5 = 40 governs both zones, so a 30 x 30 blob
  // inside the open zone is rejected.
  Configure({open, strict});
  Run(Mask({cv::Rect(200, 50, 30, 30)}));  // in the open zone, but below the last limits
  EXPECT_EQ(tracker_.Tracks().Count(), 0u);
  Configure({strict, open});  // the open zone's empty limits select the defaults
  Run(Mask({cv::Rect(200, 50, 30, 30)}));
  EXPECT_EQ(tracker_.Tracks().Count(), 1u);
}

TEST_F(ForeignObjectsTrackerTest, ZonesWithFewerThanThreePointsNeverMatch) {
  // Zone 1 has two points and zone 2 has none. Even with Intersect set, the blob at (50, 50) never
  // starts a track in either of them.
  Configure({{{{0, 0}, {320, 240}}, 1, 0, true}, {{}, 2, 0, true}});
  for (int run = 0; run < 5; ++run) Run(Mask({cv::Rect(50, 50, 30, 30)}));
  EXPECT_EQ(tracker_.Tracks().Count(), 0u);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(ForeignObjectsTrackerTest, WithoutCallbackAnAlarmStillRelearnsAndDropsTracks) {
  std::vector<TQRVPoint> all = Square(0, 0, 320, 240);
  TQRVAnalyticsAbandonedObjectsZonePoints zone{};
  zone.PointsCount = 4;
  zone.Points = all.data();
  // The callback is null, and the zero-initialised zone has alarm time 0, so the second run's
  // match alarms. That alarm still relearns and clears the tracks.
  tracker_.Configure(&zone, 1, nullptr);
  Run(Mask({cv::Rect(50, 50, 30, 30)}));
  Run(Mask({cv::Rect(50, 50, 30, 30)}));
  EXPECT_EQ(host_.relearns, 1);
  EXPECT_EQ(tracker_.Tracks().Count(), 0u);
}

// With no zones configured, 70 empty runs, more than the 60 that relearn in a configured tracker,
// neither relearn nor count as idle.
TEST_F(ForeignObjectsTrackerTest, UnconfiguredTrackerDoesNothing) {
  for (int run = 0; run < 70; ++run) Run(Mask({}));
  EXPECT_EQ(host_.relearns, 0);
  EXPECT_EQ(tracker_.IdleCount(), 0);
}

// The second Configure discards zone 1, so a blob inside zone 1 starts no track. A blob in zone 2
// is tracked, matched one second later and, with alarm time 0, reported with zone 2.
TEST_F(ForeignObjectsTrackerTest, ReconfigurationReplacesTheZones) {
  Configure({{Square(0, 0, 100, 100), 1, 0}});
  Configure({{Square(200, 0, 320, 240), 2, 0}});
  Run(Mask({cv::Rect(20, 20, 30, 30)}));
  EXPECT_EQ(tracker_.Tracks().Count(), 0u);
  Run(Mask({cv::Rect(220, 20, 30, 30)}));
  Run(Mask({cv::Rect(220, 20, 30, 30)}));
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_EQ(reports_[0].zone, 2);
}

}  // namespace
}  // namespace ostravix::analytics
