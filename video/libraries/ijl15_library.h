// The Intel JPEG Library 1.5, "IJL15fix.dll". No gate; right after it loads, and before
// its entry points are bound, the processor setting is written (video/libraries/ijl_use_cpu.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "video/libraries/library_binding.h"

namespace ostravix {

// The published size of the library's properties record. The library owns all of it
// (ijlInit fills in its defaults across the whole record), so the record handed to it
// always has this size.
inline constexpr size_t kIJLPropertiesSize = 20072;

// The fields of the properties record that the decoder sets and reads, as this system lays
// them out, shared with the stand-in libraries that tests build.
struct TIJLPropertiesFields {
  // The JPEG in memory.
  const void* JPGBytes;
  int32_t JPGSizeBytes;
  // Read from the header.
  int32_t JPGWidth;
  int32_t JPGHeight;
  int32_t JPGChannels;
  // Where the picture goes: rows of DIBWidth pixels of DIBChannels bytes, each followed by
  // DIBPadBytes. A negative DIBHeight is a bottom-up DIB: the picture's top row is the last
  // one in memory.
  void* DIBBytes;
  int32_t DIBWidth;
  int32_t DIBHeight;
  int32_t DIBPadBytes;
  int32_t DIBChannels;
  int32_t DIBColor;
};

// The properties record the entry points take: our fields at the front, the rest of the
// published size the library's (zeroed with the rest before ijlInit).
struct JPEG_CORE_PROPERTIES : TIJLPropertiesFields {
  uint8_t LibraryPart[kIJLPropertiesSize - sizeof(TIJLPropertiesFields)];
};
static_assert(sizeof(JPEG_CORE_PROPERTIES) == kIJLPropertiesSize);

// ijlRead's I/O types.
inline constexpr int32_t kIJLReadParamsFromBuffer = 1;
inline constexpr int32_t kIJLReadImageFromBuffer = 3;
// DIBColor values.
inline constexpr int32_t kIJLColorBGR = 2;
inline constexpr int32_t kIJLColorGrey = 4;

// Each takes the properties record; 0 is success.
using TIJLProc = int32_t (*)(JPEG_CORE_PROPERTIES* properties);
using TIJLIOProc = int32_t (*)(JPEG_CORE_PROPERTIES* properties, int32_t ioType);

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
