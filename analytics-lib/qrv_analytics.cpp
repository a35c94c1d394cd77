// The library's exported C functions: each checks its handle and keeps every exception
// inside the library.
#include "analytics-lib/qrv_analytics.h"

#include <opencv2/core.hpp>

#include <cstddef>
#include <utility>

#include "analytics-lib/analytics_instance.h"

using ostravix::analytics::AnalyticsInstance;

static_assert(sizeof(TQRVAnalyticsAbandonedObjectsZonePoints) == 56);
static_assert(offsetof(TQRVAnalyticsAbandonedObjectsZonePoints, ObjectSize) == 12);
static_assert(offsetof(TQRVAnalyticsAbandonedObjectsZonePoints, PointsCount) == 44);
static_assert(offsetof(TQRVAnalyticsAbandonedObjectsZonePoints, Points) == 48);
static_assert(sizeof(TQRVAnalyticsRemovedObjectsZonePoints) == 24);
static_assert(offsetof(TQRVAnalyticsRemovedObjectsZonePoints, Points) == 16);
static_assert(sizeof(TQRVAnalyticsObjectsInformation) == 16);

namespace {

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

QRVAnalyticsHandle QRVAnalyticsCreate(void* user) {
  try {
    // Many sessions run on the server's scheduler threads at once; OpenCV's own thread
    // pool on top of them would only oversubscribe the machine.
    cv::setNumThreads(0);
    return reinterpret_cast<QRVAnalyticsHandle>(new AnalyticsInstance(user));
  } catch (...) {
    return nullptr;
  }
}

void QRVAnalyticsDestroy(QRVAnalyticsHandle h) { delete Instance(h); }

int32_t QRVAnalyticInputImage(QRVAnalyticsHandle h, const void* bits, int32_t height, int32_t width) {
  return WithInstance(h, int32_t{QRV_ANALYTICS_NO_PICTURE},
                      [&](AnalyticsInstance& i) { return int32_t{i.InputImage(bits, height, width)}; });
}

// Object counting, flow control and loitering are part of the interface only.
void ActivateObjectCount(QRVAnalyticsHandle) {}
void DeactivateObjectCount(QRVAnalyticsHandle) {}
void ActivateFlowControl(QRVAnalyticsHandle) {}
void DeactivateFlowControl(QRVAnalyticsHandle) {}
bool ActivateLoitering(QRVAnalyticsHandle) { return true; }
void DeactivateLoitering(QRVAnalyticsHandle) {}
void SetIluminationType(QRVAnalyticsHandle, int32_t) {}
void SetObjectCountConfiguration(QRVAnalyticsHandle, const TQRVPoint*, int32_t, const TQRVRect*, const TQRVRect*,
                                 TQRVAnalyticsObjectsCallback) {}
void SetFlowControlConfiguration(QRVAnalyticsHandle, const void*, int32_t, TQRVAnalyticsObjectsCallback) {}
void SetLoiteringConfiguration(QRVAnalyticsHandle, const void*, int32_t, TQRVAnalyticsObjectsCallback) {}

void SetDetectionType(QRVAnalyticsHandle h, int32_t detectionType) {
  WithInstance(h, [&](AnalyticsInstance& i) { i.SetDetectionType(detectionType); });
}

void SetSegmentationConfiguration(QRVAnalyticsHandle h, TQRVAnalyticsObjectsCallback, int32_t width, int32_t height) {
  WithInstance(h, [&](AnalyticsInstance& i) { i.SetSegmentationConfiguration(width, height); });
}

// The detectors follow.
void ActivateMissingObjects(QRVAnalyticsHandle) {}
void DeactivateMissingObjects(QRVAnalyticsHandle) {}
void ActivateForeignObjects(QRVAnalyticsHandle) {}
void DeactivateForeignObjects(QRVAnalyticsHandle) {}
bool ActivateCameraTampering(QRVAnalyticsHandle h, TQRVAnalyticsCameraTamperingCallback) { return h != nullptr; }
void DeactivateCameraTampering(QRVAnalyticsHandle) {}
void ActivateFaceDetect(QRVAnalyticsHandle, TQRVAnalyticsFaceCallback, const char*) {}
void DeactivateFaceDetect(QRVAnalyticsHandle) {}
void SetForeignObjectsConfiguration(QRVAnalyticsHandle, const TQRVAnalyticsAbandonedObjectsZonePoints*, int32_t,
                                    TQRVAnalyticsAbandonedObjectCallback) {}
void SetMissingObjectsConfiguration(QRVAnalyticsHandle, const TQRVAnalyticsRemovedObjectsZonePoints*, int32_t,
                                    TQRVAnalyticsRemovedObjectCallback) {}

}  // extern "C"
