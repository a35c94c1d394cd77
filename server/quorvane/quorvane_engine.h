// The engine over our analytics library: one library instance per session, configured from
// the client's record (abandoned-object zones, removed-object zones, face detection), fed
// one 320 x 240 bottom-up picture per frame, and answered through callbacks that become
// events with a JPEG picture, object lists and the zone list reported with each frame.
//
// Coordinates crossing the library's interface count rows from the bottom of the picture;
// the engine turns them upright for the client.
//
// Threads: Initialize and the destructor on the service thread, InputData on the session's
// worker; the library calls the callbacks on that worker, inside QRVAnalyticInputImage.
#pragma once

#include <cstdint>
#include <vector>

#include "analytics-lib/qrv_analytics.h"
#include "core/base/data_list.h"
#include "core/base/types.h"
#include "platform/fast_dib.h"
#include "server/engines/analytics_engine.h"

namespace ostravix {

// The zones handed to the library, in the order handed, for naming events.
class TQuorvaneEngineZoneList : public TSimpleDataList<TAnalyticsQuorvaneZone> {
public:
  // The Name of the first zone with that ID; empty when none.
  String LocateRuleName(int32_t ID) const;
};

class TAnalyticsEngineQuorvane final : public TAnalyticsEngine {
public:
  // The library's analysis size.
  static constexpr int32_t kWidth = 320;
  static constexpr int32_t kHeight = 240;

  TAnalyticsEngineQuorvane();
  // Destroys the library instance.
  ~TAnalyticsEngineQuorvane() override;

  // Raises EInvalidConfigurationDataClass for nullptr or another engine's configuration.
  // aeLibraryNotInitialized without the library, aeAlreadyInitialized the second time,
  // aeLibraryError when the library gives no instance. A zone with an active rule but a
  // reference width or height of 0 is left out; one stderr line counts those and names a
  // few (skipped_zones.h).
  TAnalyticsEngineError Initialize(const TAnalyticsEngineConfigurationData* Data) override;
  // aeInvalidBitmap without a bitmap; a 320 x 240 one is copied, any other size resampled.
  // aeOK otherwise, also when the library raised during the call.
  TAnalyticsEngineError InputData(TAnalyticsInputData& Data) override;

  static constexpr TAnalyticsEngineType EngineType() { return atQuorvane; }

  // A point drawn on a RefWidth x RefHeight picture in the library's coordinates on the
  // 320 x 240 picture: scaled with truncating division, rows counted from the bottom,
  // computed in 64 bits and clamped to 32. The caller rules out a reference size of 0.
  static TQRVPoint LibraryPoint(const TPoint& Point, int32_t RefWidth, int32_t RefHeight);
  // Seconds as the library's milliseconds, clamped to 32 bits.
  static int32_t AlarmMilliseconds(int32_t Seconds);

  // The session's library instance; nullptr while none.
  QRVAnalyticsHandle LibraryHandle() const { return handle_; }
  const TQuorvaneEngineZoneList& Zones() const { return zones_; }
  const TAnalyticsZoneList& AnalyticsZones() const { return analyticsZones_; }
  // The picture handed to the library last: 320 x 240, 24 bits, bottom-up.
  const TFastDIB& WorkPicture() const { return work_; }

private:
  TAnalyticsEngineConfigurationDataQuorvane& QuorvaneData() const;
  // Appends the zone to both lists and answers its points in library coordinates.
  std::vector<TQRVPoint> AddZone(const TAnalyticsQuorvaneZone& Zone);
  void ConfigureAbandonedObjects();
  void ConfigureRemovedObjects();

  static void ObjectsCallback(void* User, const TQRVAnalyticsObjectsInformation* Objects, int32_t Count);
  // The abandoned- and removed-object callbacks.
  template <class Event>
  static void ZoneEventCallback(void* User, int32_t A, int32_t B, int32_t C, int32_t D, int32_t ZoneID);
  static void FaceCallback(void* User, int32_t A, int32_t B, int32_t C, int32_t D);

  void ReportObjects(const TQRVAnalyticsObjectsInformation* Objects, int32_t Count);
  template <class Event>
  void ReportEvent(int32_t A, int32_t B, int32_t C, int32_t D, const String& ZoneName);

  QRVAnalyticsHandle handle_ = nullptr;
  TFastDIB work_;
  int32_t eventCounter_ = 0;  // the last event's ID, shared by the three kinds
  TQuorvaneEngineZoneList zones_;
  TAnalyticsZoneList analyticsZones_;
};

}  // namespace ostravix
