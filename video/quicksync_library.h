// The hardware decoder library "QRV32QuickSync.dll" (our libQRV32QuickSync.so), bound at
// start-up: version 1.1 or a later minor of major 1.
#pragma once

#include <cstdint>

#include "video/library_binding.h"

namespace ostravix {

// codec 0: H.264, 1: H.265. Null when no hardware session opens.
using TQuickSyncCreateVideoDecoder = void* (*)(int32_t codec);
using TQuickSyncFreeVideoDecoder = void (*)(void* decoder);
// Status 0: a picture is ready (an NV12 picture owned by the library until the next call on
// the handle; the CbCr plane follows at planeY + pitch * alignedHeight); 2: more data
// needed; anything else: failure. keyFrame is a Boolean.
using TQuickSyncDecodeVideoFrame = int32_t (*)(void* decoder, const void* data, int32_t length, int32_t keyFrame,
                                               int32_t* consumed, uint8_t** planeY, int32_t* width,
                                               int32_t* height, int32_t* pitch, int32_t* alignedHeight);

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
