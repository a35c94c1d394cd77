/*
 * ForeignObjectsTracker follows blobs that are candidate abandoned objects. Configure stores the
 * zones and one set of size limits. Run rebuilds the zone regions when the row count changes,
 * renumbers the tracks and finds blobs. With no blobs it drops every track; otherwise each blob
 * within the size limits that lies in a zone either starts a track or is matched to one by its
 * corner. A match older than the zone's alarm time raises the alarm and clears all tracks. Idle
 * and unmatched counts drop tracks or ask for a relearn.
 */
#include "analytics-lib/foreign_objects_tracker.h"

#include <cstdlib>

#include "analytics-lib/analytics_clock.h"

namespace ostravix::analytics {
namespace {

std::vector<RegionPoint> ZonePoints(const TQRVAnalyticsAbandonedObjectsZonePoints& zone) {
  std::vector<RegionPoint> points;
  // Fewer than three points, or no points, give an empty polygon.
  if (zone.PointsCount < 3 || !zone.Points) return points;
  points.reserve(static_cast<size_t>(zone.PointsCount));
  for (int i = 0; i < zone.PointsCount; ++i) points.push_back({zone.Points[i].X, zone.Points[i].Y});
  return points;
}

// Widening before subtracting keeps differences of extreme int32 values from overflowing.
int64_t Span(int32_t a, int32_t b) { return std::llabs(int64_t{a} - int64_t{b}); }

}  // namespace

void ForeignObjectsTracker::Configure(const TQRVAnalyticsAbandonedObjectsZonePoints* zones, int count,
                                      TQRVAnalyticsAbandonedObjectCallback callback) {
  zones_.clear();
  regionRows_ = -1;
  configured_ = true;
  callback_ = callback;
  if (!zones || count < 0) count = 0;
  for (int i = 0; i < count; ++i) {
    zones_.push_back({zones[i].ZoneID, zones[i].AlarmTime, zones[i].Intersect != 0, ZonePoints(zones[i]), Region()});
    // One set of limits for all zones: the last zone's.
    limits_ = zones[i].ObjectSize;
  }
  // With a zero left or right minimum edge the defaults apply: boxes must be wider than 0,
  // narrower than 320, taller than 0 and shorter than 240.
  if (limits_.Min.Right == 0 || limits_.Min.Left == 0) {
    limits_.Max = TQRVRect{0, 0, 320, 240};
    limits_.Min = TQRVRect{0, 0, 0, 0};
  }
}

bool ForeignObjectsTracker::PassesSizeTest(const cv::Rect& box) const {
  const TQRVRect& mn = limits_.Min;
  const TQRVRect& mx = limits_.Max;
  // The limits are strict, so with the defaults a box exactly 320 wide fails.
  return Span(mn.Right, mn.Left) < box.width && box.width < Span(mx.Right, mx.Left) &&
         Span(mn.Top, mn.Bottom) < box.height && box.height < Span(mx.Top, mx.Bottom);
}

void ForeignObjectsTracker::Renumber() {
  int next = 0;
  // Walks from the last record to the first, so IDs 5, 2, 7 become 3, 2, 1; records with ID 0 keep
  // it and are not counted.
  for (size_t i = tracks_.Count(); i-- > 0;) {
    BlobTrack& track = tracks_.GetAt(i);
    if (track.ID != 0) track.ID = ++next;
  }
  trackCount_ = next;
}

void ForeignObjectsTracker::DropTracks() {
  tracks_.Clear();
  trackCount_ = 0;
  fresh_ = true;
}

void ForeignObjectsTracker::ClipZonesTo(int rows) {
  // Configure sets regionRows_ to -1, so the first run after it always rebuilds the regions.
  if (rows == regionRows_) return;
  for (Zone& zone : zones_) zone.region = Region::Polygon(zone.points, rows);
  regionRows_ = rows;
}

void ForeignObjectsTracker::Run(const cv::Mat& mask) {
  if (!configured_) return;
  ClipZonesTo(mask.rows);
  Renumber();
  if (tracks_.Count() == 0) fresh_ = true;
  host_.Blobs().Find(mask, false, kDivisor, kMaxBlobs, &blobs_);
  if (blobs_.empty()) {
    ++idle_;
    DropTracks();
  } else {
    MatchStep();
  }
  if (unmatched_ >= kUnmatchedLimit) {
    DropTracks();
    unmatched_ = 0;
  }
  // A relearn is asked for only when the idle count has reached its limit and no track is left.
  if (idle_ >= kIdleRunsBeforeRelearn && tracks_.Count() == 0) {
    idle_ = 0;
    host_.Relearn();
  }
}

void ForeignObjectsTracker::MatchStep() {
  // The idle count resets when any candidate falls in a zone.
  ++idle_;
  for (const Blob& blob : blobs_) {
    if (!PassesSizeTest(blob.box)) continue;
    ++unmatched_;
    // Top takes the box's Y and Bottom Y + Height, following BlobTrack's bottom-up naming.
    candidate_ = BlobTrack{blob.box.x, blob.box.y, blob.box.x + blob.box.width, blob.box.y + blob.box.height,
                           0, blob.corner.x, blob.corner.y, 0, 0};
    if (candidate_.CornerX == 0) continue;
    candidateBox_ = Region::Rectangle(candidate_.Left, candidate_.Top, candidate_.Right, candidate_.Bottom);
    // Zones are walked last to first; a candidate inside several zones is handled once for each.
    for (size_t z = zones_.size(); z-- > 0;) {
      if (!InZone(zones_[z])) continue;
      idle_ = 0;
      // The first candidate after the tracks are dropped starts a track without trying to match.
      if (fresh_ || tracks_.Count() == 0) {
        StartTrack();
        fresh_ = false;
        continue;
      }
      MatchInZone(zones_[z]);
    }
  }
}

bool ForeignObjectsTracker::InZone(const Zone& zone) const {
  if (zone.region.Contains(candidate_.CornerX, candidate_.CornerY)) return true;
  return zone.intersect && zone.region.Intersects(candidateBox_);
}

// Walks the tracks by ID; a track started during the walk raises the bound, so the walk
// also visits it.
void ForeignObjectsTracker::MatchInZone(const Zone& zone) {
  bool matched = false;
  for (int k = 1; k <= trackCount_; ++k) {
    BlobTrack* track = tracks_.FindById(k);
    if (!track) continue;
    // Every track visited has its LastSeen moved, whether or not it matches.
    track->LastSeen = NowMs();
    if (!matched && std::abs(track->CornerX - candidate_.CornerX) < kMatchDistance &&
        std::abs(track->CornerY - candidate_.CornerY) < kMatchDistance) {
      // E.g. Created 10000 and LastSeen 25000 give an age of 15000, which alarms for an alarm time
      // of 15000 or less.
      if (static_cast<int64_t>(track->LastSeen - track->Created) >= zone.alarmTime) Alarm(*track, zone);
      unmatched_ = 0;
      matched = true;
    }
    // New tracks stop once there are as many tracks as blobs.
    if (!matched && tracks_.Count() < blobs_.size()) StartTrack();
  }
}

void ForeignObjectsTracker::StartTrack() {
  // The new track's ID is the raised count, one past the IDs renumbering gave.
  ++trackCount_;
  candidate_.ID = trackCount_;
  candidate_.Created = NowMs();
  tracks_.Push(candidate_);
}

void ForeignObjectsTracker::Alarm(const BlobTrack& track, const Zone& zone) {
  const BlobTrack reported = track;  // the record goes with the tracks below
  host_.Relearn();
  if (callback_) callback_(host_.User(), reported.Left, reported.Bottom, reported.Right, reported.Top, zone.zoneId);
  tracks_.RemoveById(reported.ID);
  // All tracks are cleared after the alarm, so the rest of the walk finds no track by ID.
  tracks_.Clear();
}

}  // namespace ostravix::analytics
