// The removed-object detector: alarms when the box around a zone has been more than a
// quarter foreground on 8 runs in a row (something taken away, or put down, against the
// learned scene), then lets the background absorb the change.
//
// Runs once a second on the foreground mask. A run with some foreground in the box, but
// no more than a quarter, neither advances nor resets the zone's count; a run with none
// resets it.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

#include "analytics-lib/detector_host.h"
#include "analytics-lib/qrv_analytics.h"

namespace ostravix::analytics {

class MissingObjectsDetector {
public:
  static constexpr int kAlarmAfterRuns = 7;  // the alarm comes on the run after this many

  explicit MissingObjectsDetector(DetectorHost& host) : host_(host) {}

  // Replaces the zones. A zone's box is the upright box of the minimum-area rectangle
  // around its points; zones with fewer than 3 points have none and never alarm.
  void Configure(const TQRVAnalyticsRemovedObjectsZonePoints* zones, int count,
                 TQRVAnalyticsRemovedObjectCallback callback);

  void Run(const cv::Mat& mask);

  struct Zone {
    bool usable = false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // columns x0..x1, rows y0..y1 (rows from the bottom)
    int32_t zoneId = 0;
    int32_t alarmTime = 0;  // kept; not used
    int runs = 0;
  };
  const std::vector<Zone>& Zones() const { return zones_; }

private:
  void RunZone(Zone& zone, const cv::Mat& mask);
  // Foreground pixels in the box, which lies within the mask.
  int Covered(const cv::Rect& box) const;

  DetectorHost& host_;
  TQRVAnalyticsRemovedObjectCallback callback_ = nullptr;
  std::vector<Zone> zones_;
  cv::Mat foreground_;  // 1 where the mask is foreground, else 0
  cv::Mat sums_;        // foreground_'s integral image
};

}  // namespace ostravix::analytics
