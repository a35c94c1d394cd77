// The hardware decoder library "QRV32QuickSync.dll" (ours: quicksync/qrv32_quicksync.h),
// bound at start-up: version 1.1 or a later minor of major 1.
#pragma once

#define QRV_QUICKSYNC_BINDING
#include "quicksync/qrv32_quicksync.h"
#include "video/libraries/library_binding.h"

namespace ostravix {

#define QRV_QUICKSYNC_ENTRIES(X)                           \
  X(TQuickSyncCreateVideoDecoder, CreateVideoDecoder)      \
  X(TQuickSyncFreeVideoDecoder, FreeVideoDecoder)          \
  X(TQuickSyncDecodeVideoFrame, DecodeVideoFrame)          \
  QRV_VERSION_ENTRIES(X)

struct TQuickSyncEntries {
  QRV_ENTRY_LIST(QRV_QUICKSYNC_ENTRIES)
};
using TQuickSyncLibrary = TLibraryBinding<TQuickSyncEntries>;

extern const TLibrarySpec<TQuickSyncEntries> kQuickSyncSpec;

TQuickSyncLibrary& QuickSyncLibrary();
bool QuickSyncLoaded();

}  // namespace ostravix
