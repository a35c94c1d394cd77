/*
 * Defines the QuickSync spec, a required gate of major 1 with minor 1 or later, and its
 * process-wide binding.
 */
#include "video/libraries/quicksync_library.h"

namespace ostravix {

constexpr TLibrarySpec<TQuickSyncEntries> kQuickSyncSpec{
    .FileName = "QRV32QuickSync.dll", .Gate = TLibraryGate::Required, .Major = 1, .MinMinor = 1};

TQuickSyncLibrary& QuickSyncLibrary() { return ProcessBinding<kQuickSyncSpec>(); }
bool QuickSyncLoaded() { return QuickSyncLibrary().Loaded(); }

}  // namespace ostravix
