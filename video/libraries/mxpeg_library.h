// The MxPEG codec library "QRV32CodecMxPEG.dll": version 1.0 or a later minor.
#pragma once

#include <cstdint>

#include "video/libraries/codec_libraries.h"
#include "video/libraries/library_binding.h"

namespace ostravix {

// 0 is success; the picture (24-bit, bottom-up, of the size the video parameters give)
// belongs to the library.
using TMxPEGDecodeData = int32_t (*)(void* decoder, const void* data, int32_t length, void** picture,
                                     int32_t* pictureLength);

#define QRV_CODEC_MXPEG_ENTRIES(X)                          \
  X(TCodecCreateDecoder, MxPEGCreateDecoder)                \
  X(TCodecFreeDecoder, MxPEGFreeDecoder)                    \
  X(TMxPEGDecodeData, MxPEGDecodeData)                      \
  X(TCodecGetVideoParameters, MxPEGGetVideoParameters)      \
  QRV_VERSION_ENTRIES(X)

struct TCodecMxPEGEntries {
  QRV_ENTRY_LIST(QRV_CODEC_MXPEG_ENTRIES)
};
using TCodecMxPEGLibrary = TLibraryBinding<TCodecMxPEGEntries>;

extern const TLibrarySpec<TCodecMxPEGEntries> kCodecMxPEGSpec;

TCodecMxPEGLibrary& CodecMxPEGLibrary();
bool CodecMxPEGLoaded();

}  // namespace ostravix
