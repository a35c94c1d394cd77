// The detectors driven by the picture pipeline on short synthetic videos: 40 ms frames
// on a fake clock, a uniform scene learned first.
#include <gtest/gtest.h>

#include <vector>

#include "analytics-lib/analytics_instance.h"
#include "analytics-lib/tests/fake_host.h"
#include "analytics-lib/tests/synthetic_video.h"

namespace ostravix::analytics {
namespace {

using testing::Driver;
using testing::Picture;
using testing::Report;

// What the callbacks saw, and when.
struct Recorder {
  std::vector<Report> reports;
  std::vector<uint64_t> times;
  int tamperings = 0;
};

void RecordZoneEvent(void* user, int32_t l, int32_t t, int32_t r, int32_t b, int32_t zone) {
  auto* rec = static_cast<Recorder*>(user);
  rec->reports.push_back({l, t, r, b, zone});
  rec->times.push_back(NowMs());
}

void RecordTampering(void* user) {
  auto* rec = static_cast<Recorder*>(user);
  ++rec->tamperings;
  rec->times.push_back(NowMs());
}

std::vector<TQRVPoint> Square(int x0, int y0, int x1, int y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

class DetectorsPipelineTest : public ::testing::Test {
protected:
  void ConfigureAbandoned(const std::vector<TQRVPoint>& points, int32_t alarmTime) {
    TQRVAnalyticsAbandonedObjectsZonePoints zone{};
    zone.ZoneID = 42;
    zone.AlarmTime = alarmTime;
    zone.PointsCount = static_cast<int32_t>(points.size());
    zone.Points = points.data();
    d_.Instance().SetForeignObjectsConfiguration(&zone, 1, RecordZoneEvent);
  }
  void ConfigureRemoved(const std::vector<TQRVPoint>& points) {
    const TQRVAnalyticsRemovedObjectsZonePoints zone{9, 0, static_cast<int32_t>(points.size()), points.data()};
    d_.Instance().SetMissingObjectsConfiguration(&zone, 1, RecordZoneEvent);
  }

  Recorder rec_;
  Driver d_{&rec_};
  const Picture scene_{320, 240, 100};
};

TEST_F(DetectorsPipelineTest, AbandonedObjectAlarmsOnceAfterItsAlarmTime) {
  const std::vector<TQRVPoint> zone{{40, 40}, {260, 30}, {280, 200}, {60, 210}};
  d_.Instance().ActivateForeignObjects();
  ConfigureAbandoned(zone, 3000);
  d_.ConfigureAndLearn(scene_);
  d_.FeedFor(scene_, 2000);

  Picture object = scene_;
  object.Fill(cv::Rect(120, 80, 30, 30), 140);
  const uint64_t placed = d_.Clock().NowMs();
  d_.FeedFor(object, 4000);
  ASSERT_EQ(rec_.reports.size(), 1u);
  // The tracker's first run after the object appeared starts the track; the alarm comes
  // 3000 ms later.
  EXPECT_GE(rec_.times[0] - placed, 3000u);
  EXPECT_LT(rec_.times[0] - placed, 4000u);
  // The object's box grown by the morphology, rows from the bottom: upper edge first.
  const Report& r = rec_.reports[0];
  EXPECT_NEAR(r.left, 120, 3);
  EXPECT_NEAR(r.right, 150, 3);
  EXPECT_NEAR(r.top, 110, 3);
  EXPECT_NEAR(r.bottom, 80, 3);
  EXPECT_EQ(r.zone, 42);

  // The relearn after the alarm absorbs an object of this contrast: no second alarm.
  d_.FeedFor(object, 20000);
  EXPECT_EQ(rec_.reports.size(), 1u);
  EXPECT_EQ(cv::countNonZero(d_.Instance().Mask()), 0);
}

TEST_F(DetectorsPipelineTest, ObjectOutsideTheZoneNeverAlarms) {
  d_.Instance().ActivateForeignObjects();
  ConfigureAbandoned(Square(200, 20, 300, 120), 1000);
  d_.ConfigureAndLearn(scene_);
  Picture object = scene_;
  object.Fill(cv::Rect(20, 150, 30, 30), 140);
  d_.FeedFor(object, 10000);
  EXPECT_TRUE(rec_.reports.empty());
}

TEST_F(DetectorsPipelineTest, ReactivatedTrackerIsUnconfigured) {
  d_.Instance().ActivateForeignObjects();
  ConfigureAbandoned(Square(0, 0, 320, 240), 1000);
  d_.Instance().ActivateForeignObjects();  // already active: keeps its configuration
  EXPECT_TRUE(d_.Instance().ForeignObjects()->Configured());
  d_.Instance().DeactivateForeignObjects();
  ConfigureAbandoned(Square(0, 0, 320, 240), 1000);  // ignored while inactive
  d_.Instance().ActivateForeignObjects();
  EXPECT_FALSE(d_.Instance().ForeignObjects()->Configured());

  d_.ConfigureAndLearn(scene_);
  Picture object = scene_;
  object.Fill(cv::Rect(120, 80, 30, 30), 140);
  d_.FeedFor(object, 6000);
  EXPECT_TRUE(rec_.reports.empty());
}

TEST_F(DetectorsPipelineTest, RemovedObjectAlarmsOnTheEighthRun) {
  Picture withObject = scene_;
  withObject.Fill(cv::Rect(140, 100, 30, 30), 160);
  d_.Instance().ActivateMissingObjects();
  ConfigureRemoved(Square(135, 95, 175, 135));
  d_.ConfigureAndLearn(withObject);
  d_.FeedFor(withObject, 2000);

  d_.FeedFor(scene_, 7000);  // seven runs with the object gone
  EXPECT_TRUE(rec_.reports.empty());
  d_.FeedFor(scene_, 1000);
  ASSERT_EQ(rec_.reports.size(), 1u);
  EXPECT_EQ(rec_.reports[0], (Report{135, 135, 175, 95, 9}));

  d_.FeedFor(scene_, 20000);
  EXPECT_EQ(rec_.reports.size(), 1u);
}

TEST_F(DetectorsPipelineTest, RemovedObjectDetectorWithoutZonesNeverAlarms) {
  d_.Instance().ActivateMissingObjects();
  d_.ConfigureAndLearn(scene_);
  d_.FeedFor(Picture(320, 240, 200), 10000);
  EXPECT_TRUE(rec_.reports.empty());
}

TEST_F(DetectorsPipelineTest, TamperingRunsOncePerSecond) {
  d_.Instance().ActivateCameraTampering(RecordTampering);
  d_.ConfigureAndLearn(scene_);
  const uint64_t start = d_.Clock().NowMs();
  // A dark picture is also all foreground: covered on the sixth run, dark on the
  // eleventh, whatever the frame rate.
  d_.FeedFor(Picture(320, 240, 10), 12000);
  ASSERT_EQ(rec_.tamperings, 2);
  // Runs are a second apart from the first picture on: the sixth within the sixth second.
  EXPECT_GE(rec_.times[0] - start, 5000u);
  EXPECT_LT(rec_.times[0] - start, 6000u);
  EXPECT_EQ(rec_.times[1] - rec_.times[0], 5000u);
}

TEST_F(DetectorsPipelineTest, DeactivatedDetectorsDoNotRun) {
  d_.Instance().ActivateCameraTampering(RecordTampering);
  d_.Instance().DeactivateCameraTampering();
  d_.Instance().ActivateMissingObjects();
  ConfigureRemoved(Square(0, 0, 100, 100));
  d_.Instance().DeactivateMissingObjects();
  d_.ConfigureAndLearn(scene_);
  d_.FeedFor(Picture(320, 240, 10), 15000);
  EXPECT_EQ(rec_.tamperings, 0);
  EXPECT_TRUE(rec_.reports.empty());
}

TEST_F(DetectorsPipelineTest, ActivatingAgainReplacesTheDetector) {
  // Under AddressSanitizer this also shows that the old detectors are freed.
  d_.Instance().ActivateCameraTampering(RecordTampering);
  d_.Instance().ActivateMissingObjects();
  ConfigureRemoved(Square(0, 0, 100, 100));
  d_.Instance().ActivateMissingObjects();  // a fresh detector: no zones
  d_.Instance().ActivateFaceDetect(nullptr, "/nonexistent");
  d_.Instance().ActivateFaceDetect(nullptr, "/nonexistent");
  d_.Instance().SetSegmentationConfiguration(320, 240);
  d_.ConfigureAndLearn(scene_);
  d_.FeedFor(scene_, 4000);  // tampering counts from the new detector's start
  d_.Instance().ActivateCameraTampering(RecordTampering);
  d_.FeedFor(Picture(320, 240, 10), 5000);
  EXPECT_EQ(rec_.tamperings, 0);
  d_.FeedFor(Picture(320, 240, 10), 1000);
  EXPECT_EQ(rec_.tamperings, 1);
  EXPECT_TRUE(rec_.reports.empty());
}

}  // namespace
}  // namespace ostravix::analytics
