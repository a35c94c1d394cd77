/*
 * Creates one library instance, sets the segmentation size, activates foreign objects, then hands
 * over the single zone record; the destructor destroys the instance.
 */
#include "bench/library_instance.h"

namespace ostravix::bench {
namespace {

// Ignores every event the library reports, so the zone's alarms are dropped.
void NoEvent(void*, int32_t, int32_t, int32_t, int32_t, int32_t) {}

}  // namespace

TLibraryInstance::TLibraryInstance(const std::vector<TQRVPoint>& Zone, int32_t AlarmMilliseconds) {
  const TQRVAnalyticsEntries& lib = AnalyticsLibrary().Procs();
  handle_ = lib.QRVAnalyticsCreate(nullptr);
  lib.SetSegmentationConfiguration(handle_, nullptr, kWidth, kHeight);
  TQRVAnalyticsAbandonedObjectsZonePoints record{};
  record.ZoneID = 1;
  record.AlarmTime = AlarmMilliseconds;
  record.PointsCount = int32_t(Zone.size());
  record.Points = Zone.data();
  lib.ActivateForeignObjects(handle_);
  lib.SetForeignObjectsConfiguration(handle_, &record, 1, NoEvent);
}

TLibraryInstance::~TLibraryInstance() { AnalyticsLibrary().Procs().QRVAnalyticsDestroy(handle_); }

}  // namespace ostravix::bench
