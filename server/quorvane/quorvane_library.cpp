/*
 * Holds the binding of QRVAnalytics.dll that AnalyticsLibrary returns through ProcessBinding keyed
 * on kQRVAnalyticsSpec. A load is kept only when RequiredAnalyticsEntriesBound accepts the
 * resolved entries, and both the load and the loaded check go through AnalyticsLibrary.
 */
#include "server/quorvane/quorvane_library.h"

namespace ostravix {

bool RequiredAnalyticsEntriesBound(const TQRVAnalyticsEntries& Entries) {
  return Entries.QRVAnalyticsCreate && Entries.QRVAnalyticsDestroy && Entries.QRVAnalyticInputImage &&
         Entries.SetSegmentationConfiguration && Entries.ActivateCameraTampering &&
         Entries.DeactivateCameraTampering && Entries.ActivateLoitering && Entries.DeactivateLoitering &&
         Entries.SetLoiteringConfiguration && Entries.ActivateForeignObjects && Entries.DeactivateForeignObjects &&
         Entries.SetForeignObjectsConfiguration;
}

constexpr TLibrarySpec<TQRVAnalyticsEntries> kQRVAnalyticsSpec{.FileName = "QRVAnalytics.dll",
                                                              .Accept = RequiredAnalyticsEntriesBound};

TQRVAnalyticsLibrary& AnalyticsLibrary() { return ProcessBinding<kQRVAnalyticsSpec>(); }

void LoadAnalyticsLibrary() {
  // Checking first keeps a second call from loading the library again.
  if (!IsAnalyticsLibraryLoaded()) AnalyticsLibrary().Load();
}

bool IsAnalyticsLibraryLoaded() { return AnalyticsLibrary().Loaded(); }

}  // namespace ostravix
