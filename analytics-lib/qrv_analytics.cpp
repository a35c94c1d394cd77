// The library's exported C functions: each checks its handle and keeps every exception
// inside the library.
#include "analytics-lib/qrv_analytics.h"

#include <opencv2/core.hpp>

#include <cstddef>
#include <utility>

#include "analytics-lib/analytics_instance.h"

using ostravix::analytics::AnalyticsInstance;

// These checks fix the structs' layout to what the header states, so any field change that moves
// the layout shared with the loading engine stops the build. ObjectSize sits at 4+4+1+3 = 12,
// PointsCount at 12 + 2×16 = 44, and Points at 48, which is already pointer-aligned. In the
// removed-object record, three ints end at 12, so the pointer is padded to 16, giving 24 bytes.
static_assert(sizeof(TQRVAnalyticsAbandonedObjectsZonePoints) == 56);
static_assert(offsetof(TQRVAnalyticsAbandonedObjectsZonePoints, ObjectSize) == 12);
static_assert(offsetof(TQRVAnalyticsAbandonedObjectsZonePoints, PointsCount) == 44);
static_assert(offsetof(TQRVAnalyticsAbandonedObjectsZonePoints, Points) == 48);
static_assert(sizeof(TQRVAnalyticsRemovedObjectsZonePoints) == 24);
static_assert(offsetof(TQRVAnalyticsRemovedObjectsZonePoints, Points) == 16);
static_assert(sizeof(TQRVAnalyticsObjectsInformation) == 16);

namespace {

// A handle is the instance pointer itself, cast both ways. QRVAnalyticsCreate makes it with new,
// and QRVAnalyticsDestroy deletes it.
AnalyticsInstance* Instance(QRVAnalyticsHandle h) { return reinterpret_cast<AnalyticsInstance*>(h); }

// Runs f on the instance; a null handle or an exception gives fallback.
template <class F, class R = std::invoke_result_t<F, AnalyticsInstance&>>
R WithInstance(QRVAnalyticsHandle h, R fallback, F&& f) {
  if (!h) return fallback;
  try {
    return std::forward<F>(f)(*Instance(h));
  } catch (...) {
    return fallback;
  }
}

// This overload is for calls with no result. It swallows every exception, so none escapes through
// an extern "C" function into the caller.
template <class F>
void WithInstance(QRVAnalyticsHandle h, F&& f) {
  if (!h) return;
  try {
    std::forward<F>(f)(*Instance(h));
  } catch (...) {
  }
}

}  // namespace

extern "C" {

// A failed allocation or a throwing constructor gives a null handle, which every other export then
// ignores.
QRVAnalyticsHandle QRVAnalyticsCreate(void* user) {
  try {
    return reinterpret_cast<QRVAnalyticsHandle>(new AnalyticsInstance(user));
  } catch (...) {
    return nullptr;
  }
}

// Deleting a null pointer does nothing, so Destroy ignores a null handle as well.
void QRVAnalyticsDestroy(QRVAnalyticsHandle h) { delete Instance(h); }

int32_t QRVAnalyticInputImage(QRVAnalyticsHandle h, const void* bits, int32_t height, int32_t width) {
  // Casting InputImage's result with int32_t{...} makes R int32_t, matching the fallback. A null
  // handle or an exception gives QRV_ANALYTICS_NO_PICTURE.
  return WithInstance(h, int32_t{QRV_ANALYTICS_NO_PICTURE},
                      [&](AnalyticsInstance& i) { return int32_t{i.InputImage(bits, height, width)}; });
}

// Object counting, flow control and loitering are part of the interface only.
void ActivateObjectCount(QRVAnalyticsHandle) {}
void DeactivateObjectCount(QRVAnalyticsHandle) {}
void ActivateFlowControl(QRVAnalyticsHandle) {}
void DeactivateFlowControl(QRVAnalyticsHandle) {}
// This function never touches the handle, so it returns true even when the handle is null.
bool ActivateLoitering(QRVAnalyticsHandle) { return true; }
void DeactivateLoitering(QRVAnalyticsHandle) {}
void SetIluminationType(QRVAnalyticsHandle, int32_t) {}
void SetObjectCountConfiguration(QRVAnalyticsHandle, const TQRVPoint*, int32_t, const TQRVRect*, const TQRVRect*,
                                 TQRVAnalyticsObjectsCallback) {}
void SetFlowControlConfiguration(QRVAnalyticsHandle, const void*, int32_t, TQRVAnalyticsObjectsCallback) {}
void SetLoiteringConfiguration(QRVAnalyticsHandle, const void*, int32_t, TQRVAnalyticsObjectsCallback) {}

// The detection type is passed on unchecked; no range is enforced here.
void SetDetectionType(QRVAnalyticsHandle h, int32_t detectionType) {
  WithInstance(h, [&](AnalyticsInstance& i) { i.SetDetectionType(detectionType); });
}

// The callback argument is dropped; only width and height reach the instance.
void SetSegmentationConfiguration(QRVAnalyticsHandle h, TQRVAnalyticsObjectsCallback, int32_t width, int32_t height) {
  WithInstance(h, [&](AnalyticsInstance& i) { i.SetSegmentationConfiguration(width, height); });
}

void ActivateMissingObjects(QRVAnalyticsHandle h) {
  WithInstance(h, [](AnalyticsInstance& i) { i.ActivateMissingObjects(); });
}

void DeactivateMissingObjects(QRVAnalyticsHandle h) {
  WithInstance(h, [](AnalyticsInstance& i) { i.DeactivateMissingObjects(); });
}

// Zones and callback go to the instance unchanged; a null zones pointer or a negative count is
// left to the instance to handle.
void SetMissingObjectsConfiguration(QRVAnalyticsHandle h, const TQRVAnalyticsRemovedObjectsZonePoints* zones,
                                    int32_t count, TQRVAnalyticsRemovedObjectCallback callback) {
  WithInstance(h, [&](AnalyticsInstance& i) { i.SetMissingObjectsConfiguration(zones, count, callback); });
}

void ActivateForeignObjects(QRVAnalyticsHandle h) {
  WithInstance(h, [](AnalyticsInstance& i) { i.ActivateForeignObjects(); });
}

void DeactivateForeignObjects(QRVAnalyticsHandle h) {
  WithInstance(h, [](AnalyticsInstance& i) { i.DeactivateForeignObjects(); });
}

void SetForeignObjectsConfiguration(QRVAnalyticsHandle h, const TQRVAnalyticsAbandonedObjectsZonePoints* zones,
                                    int32_t count, TQRVAnalyticsAbandonedObjectCallback callback) {
  WithInstance(h, [&](AnalyticsInstance& i) { i.SetForeignObjectsConfiguration(zones, count, callback); });
}

// The result is true only when the activation ran without throwing. A null handle or an exception
// gives false.
bool ActivateCameraTampering(QRVAnalyticsHandle h, TQRVAnalyticsCameraTamperingCallback callback) {
  return WithInstance(h, false, [&](AnalyticsInstance& i) {
    i.ActivateCameraTampering(callback);
    return true;
  });
}

void DeactivateCameraTampering(QRVAnalyticsHandle h) {
  WithInstance(h, [](AnalyticsInstance& i) { i.DeactivateCameraTampering(); });
}

// cascadePath is passed on as a raw pointer.
void ActivateFaceDetect(QRVAnalyticsHandle h, TQRVAnalyticsFaceCallback callback, const char* cascadePath) {
  WithInstance(h, [&](AnalyticsInstance& i) { i.ActivateFaceDetect(callback, cascadePath); });
}

void DeactivateFaceDetect(QRVAnalyticsHandle h) {
  WithInstance(h, [](AnalyticsInstance& i) { i.DeactivateFaceDetect(); });
}

}  // extern "C"
