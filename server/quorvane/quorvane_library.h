// The binding of our analytics library "QRVAnalytics.dll" (libQRVAnalytics.so in the
// program folder, else by its soname; analytics-lib/qrv_analytics.h is its C interface).
// Bound once when the server object is created; it stays loaded until the process ends,
// as every outside library does (video/video_modules.h says why).
//
// The library is kept only when the 12 entry points the engine needs resolve: the instance,
// the picture, segmentation, camera tampering, loitering and foreign objects. The
// missing-object, flow-control and face-detection ones may be absent; the engine calls them
// only when they are bound. Without the library every session over it is refused.
#pragma once

#include "analytics-lib/qrv_analytics.h"
#include "video/libraries/library_binding.h"

namespace ostravix {

using TQRVAnalyticsCreate = decltype(&::QRVAnalyticsCreate);
using TQRVAnalyticsDestroy = decltype(&::QRVAnalyticsDestroy);
using TQRVAnalyticInputImage = decltype(&::QRVAnalyticInputImage);
using TQRVSetSegmentationConfiguration = decltype(&::SetSegmentationConfiguration);
using TQRVActivateCameraTampering = decltype(&::ActivateCameraTampering);
using TQRVHandleProc = decltype(&::DeactivateCameraTampering);  // every (handle) entry point
using TQRVActivateLoitering = decltype(&::ActivateLoitering);
using TQRVSetLoiteringConfiguration = decltype(&::SetLoiteringConfiguration);
using TQRVSetForeignObjectsConfiguration = decltype(&::SetForeignObjectsConfiguration);
using TQRVSetMissingObjectsConfiguration = decltype(&::SetMissingObjectsConfiguration);
using TQRVSetFlowControlConfiguration = decltype(&::SetFlowControlConfiguration);
using TQRVActivateFaceDetect = decltype(&::ActivateFaceDetect);

// The 12 required entry points first, then the 8 optional ones.
#define QRV_ANALYTICS_ENTRIES(X)                                        \
  X(TQRVAnalyticsCreate, QRVAnalyticsCreate)                            \
  X(TQRVAnalyticsDestroy, QRVAnalyticsDestroy)                          \
  X(TQRVAnalyticInputImage, QRVAnalyticInputImage)                      \
  X(TQRVSetSegmentationConfiguration, SetSegmentationConfiguration)     \
  X(TQRVActivateCameraTampering, ActivateCameraTampering)               \
  X(TQRVHandleProc, DeactivateCameraTampering)                          \
  X(TQRVActivateLoitering, ActivateLoitering)                           \
  X(TQRVHandleProc, DeactivateLoitering)                                \
  X(TQRVSetLoiteringConfiguration, SetLoiteringConfiguration)           \
  X(TQRVHandleProc, ActivateForeignObjects)                             \
  X(TQRVHandleProc, DeactivateForeignObjects)                           \
  X(TQRVSetForeignObjectsConfiguration, SetForeignObjectsConfiguration) \
  X(TQRVHandleProc, ActivateMissingObjects)                             \
  X(TQRVHandleProc, DeactivateMissingObjects)                           \
  X(TQRVSetMissingObjectsConfiguration, SetMissingObjectsConfiguration) \
  X(TQRVHandleProc, ActivateFlowControl)                                \
  X(TQRVHandleProc, DeactivateFlowControl)                              \
  X(TQRVSetFlowControlConfiguration, SetFlowControlConfiguration)       \
  X(TQRVActivateFaceDetect, ActivateFaceDetect)                         \
  X(TQRVHandleProc, DeactivateFaceDetect)

struct TQRVAnalyticsEntries {
  QRV_ENTRY_LIST(QRV_ANALYTICS_ENTRIES)
};
using TQRVAnalyticsLibrary = TLibraryBinding<TQRVAnalyticsEntries>;

extern const TLibrarySpec<TQRVAnalyticsEntries> kQRVAnalyticsSpec;

// Whether the 12 required entry points are bound.
bool RequiredAnalyticsEntriesBound(const TQRVAnalyticsEntries& Entries);

TQRVAnalyticsLibrary& AnalyticsLibrary();
// Loads and checks the library unless it is loaded already. Never raises.
void LoadAnalyticsLibrary();
bool IsAnalyticsLibraryLoaded();

}  // namespace ostravix
