// The abandoned-object tracker: follows foreground blobs that appear inside its zones and
// reports one that stays in place for the zone's alarm time, then lets the background
// absorb it.
//
// Runs once a second on a copy of the foreground mask. A track starts for a blob in a
// zone and is matched by its corner (within 20 pixels in X and Y) on later runs; all
// tracks go together on an alarm, on a run without blobs, or on the sixth blob in a row
// that matched nothing.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

#include "analytics-lib/blob_sequence.h"
#include "analytics-lib/detector_host.h"
#include "analytics-lib/qrv_analytics.h"
#include "analytics-lib/region.h"

namespace ostravix::analytics {

class ForeignObjectsTracker {
public:
  static constexpr int kMaxBlobs = 20;
  static constexpr double kDivisor = 20.0;
  static constexpr int kMatchDistance = 20;
  static constexpr int kUnmatchedLimit = 6;
  static constexpr int kIdleRunsBeforeRelearn = 60;

  explicit ForeignObjectsTracker(DetectorHost& host) : host_(host) {}

  // Replaces the zones. Zones with fewer than 3 points form no region and never match.
  void Configure(const TQRVAnalyticsAbandonedObjectsZonePoints* zones, int count,
                 TQRVAnalyticsAbandonedObjectCallback callback);
  bool Configured() const { return configured_; }

  void Run(const cv::Mat& mask);

  const BlobSequence& Tracks() const { return tracks_; }
  int UnmatchedCount() const { return unmatched_; }
  int IdleCount() const { return idle_; }

private:
  struct Zone {
    int32_t zoneId = 0;
    int32_t alarmTime = 0;
    bool intersect = false;
    std::vector<RegionPoint> points;
    Region region;  // of the picture's rows only, built at the first run on them
  };

  // Zone points come from a peer and may reach far outside the picture: each zone's
  // region holds the picture's rows only, so its cost follows the picture.
  void ClipZonesTo(int rows);
  void Renumber();
  void DropTracks();
  void MatchStep();
  bool PassesSizeTest(const cv::Rect& box) const;
  bool InZone(const Zone& zone) const;
  void MatchInZone(const Zone& zone);
  void StartTrack();
  void Alarm(const BlobTrack& track, const Zone& zone);

  DetectorHost& host_;
  TQRVAnalyticsAbandonedObjectCallback callback_ = nullptr;
  bool configured_ = false;
  bool fresh_ = true;
  int unmatched_ = 0;
  int idle_ = 0;
  int trackCount_ = 0;
  std::vector<Zone> zones_;
  int regionRows_ = -1;  // the rows the zones' regions were built for
  TQRVAnalyticsSizeObjects limits_{};
  std::vector<Blob> blobs_;
  BlobTrack candidate_;
  Region candidateBox_;  // the candidate's box, made once for all zones
  BlobSequence tracks_;
};

}  // namespace ostravix::analytics
