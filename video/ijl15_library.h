// The Intel JPEG Library 1.5, "IJL15fix.dll". No gate; right after it loads, and before
// its entry points are bound, the processor setting is written (video/ijl_use_cpu.h).
#pragma once

#include <cstdint>

#include "video/library_binding.h"

namespace ostravix {

// The library's published properties record (JPEG_CORE_PROPERTIES) is passed as a
// pointer; 0 is success.
using TIJLProc = int32_t (*)(void* properties);
using TIJLIOProc = int32_t (*)(void* properties, int32_t ioType);

#define QRV_IJL15_ENTRIES(X) \
  X(TIJLProc, ijlInit)       \
  X(TIJLProc, ijlFree)       \
  X(TIJLIOProc, ijlRead)     \
  X(TIJLIOProc, ijlWrite)

struct TIJL15Entries {
  QRV_ENTRY_LIST(QRV_IJL15_ENTRIES)
};
using TIJL15Library = TLibraryBinding<TIJL15Entries>;

extern const TLibrarySpec<TIJL15Entries> kIJL15Spec;

TIJL15Library& IJL15Library();
bool IJL15Loaded();

}  // namespace ostravix
