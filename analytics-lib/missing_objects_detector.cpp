#include "analytics-lib/missing_objects_detector.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>
#include <cmath>

#include "analytics-lib/analytics_instance.h"

namespace ostravix::analytics {
namespace {

constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 240;

MissingObjectsDetector::Zone ZoneBox(const TQRVAnalyticsRemovedObjectsZonePoints& record) {
  MissingObjectsDetector::Zone zone;
  zone.zoneId = record.ZoneID;
  zone.alarmTime = record.AlarmTime;
  if (record.PointsCount < 3 || !record.Points) return zone;
  std::vector<cv::Point2f> points;
  points.reserve(static_cast<size_t>(record.PointsCount));
  for (int i = 0; i < record.PointsCount; ++i) {
    points.emplace_back(static_cast<float>(record.Points[i].X), static_cast<float>(record.Points[i].Y));
  }
  const cv::RotatedRect rect = cv::minAreaRect(points);
  float w = rect.size.width, h = rect.size.height;
  // OpenCV 4 reports an upright rectangle as turned by 90 degrees with width and height
  // swapped; the box below takes width along X, so turn it back.
  if (rect.angle >= 45.0f) std::swap(w, h);
  const auto edge = [](double v) { return static_cast<int>(std::clamp(std::trunc(std::fabs(v)), 0.0, 1e9)); };
  zone.x0 = edge(rect.center.x - w / 2.0);
  zone.y0 = edge(rect.center.y - h / 2.0);
  zone.x1 = std::min(edge(rect.center.x + w / 2.0), kPictureWidth);
  zone.y1 = std::min(edge(rect.center.y + h / 2.0), kPictureHeight);
  zone.usable = true;
  return zone;
}

}  // namespace

void MissingObjectsDetector::Configure(const TQRVAnalyticsRemovedObjectsZonePoints* zones, int count,
                                       TQRVAnalyticsRemovedObjectCallback callback) {
  callback_ = callback;
  zones_.clear();
  if (!zones || count < 0) count = 0;
  for (int i = 0; i < count; ++i) zones_.push_back(ZoneBox(zones[i]));
}

// Ones counted in 32 bits: the largest picture holds 2^28 pixels.
static_assert(int64_t{kMaxPictureSide} * kMaxPictureSide <= INT32_MAX);

// One pass over the mask turns each zone's count into four look-ups, so a run costs the
// picture once however many zones there are.
void MissingObjectsDetector::Run(const cv::Mat& mask) {
  if (zones_.empty()) return;
  cv::threshold(mask, foreground_, 0, 1, cv::THRESH_BINARY);
  cv::integral(foreground_, sums_, CV_32S);
  for (Zone& zone : zones_) RunZone(zone, mask);
}

int MissingObjectsDetector::Covered(const cv::Rect& box) const {
  const auto sum = [&](int y, int x) { return sums_.at<int32_t>(y, x); };
  const int right = box.x + box.width, bottom = box.y + box.height;
  return sum(bottom, right) - sum(box.y, right) - sum(bottom, box.x) + sum(box.y, box.x);
}

void MissingObjectsDetector::RunZone(Zone& zone, const cv::Mat& mask) {
  if (!zone.usable) return;
  // A box reaching past the picture is cut to it; one wholly outside is skipped.
  const cv::Rect box = cv::Rect(zone.x0, zone.y0, std::abs(zone.x1 - zone.x0), std::abs(zone.y0 - zone.y1)) &
                       cv::Rect(0, 0, mask.cols, mask.rows);
  if (box.empty()) return;
  const int covered = Covered(box);
  if (covered > box.area() / 4) {
    ++zone.runs;
  } else if (covered == 0) {
    zone.runs = 0;
  }
  if (zone.runs > kAlarmAfterRuns) {
    if (callback_) callback_(host_.User(), box.x, box.y + box.height, box.x + box.width, box.y, zone.zoneId);
    zone.runs = 0;
    host_.Relearn();
  }
}

}  // namespace ostravix::analytics
