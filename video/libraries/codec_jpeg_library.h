// The JPEG codec library "QRV32CodecJPEG.dll" (ours: outside/codec_jpeg.h): the JPEG
// decoder of frames and the encoder of event pictures. Version 1.0 or a later minor;
// JPEGReadScaled, from 1.1 on, may be missing (the decoder then reads at full size).
#pragma once

#include "outside/codec_jpeg.h"
#include "video/libraries/library_binding.h"

namespace ostravix {

#define QRV_CODEC_JPEG_ENTRIES(X)             \
  X(TJPEGCreateDecoder, JPEGCreateDecoder)    \
  X(TJPEGFreeDecoder, JPEGFreeDecoder)        \
  X(TJPEGRead, JPEGRead)                      \
  X(TJPEGDecode, JPEGDecode)                  \
  X(TJPEGReadScaled, JPEGReadScaled)          \
  X(TJPEGCreateEncoder, JPEGCreateEncoder)    \
  X(TJPEGFreeEncoder, JPEGFreeEncoder)        \
  X(TJPEGEncode, JPEGEncode)                  \
  QRV_VERSION_ENTRIES(X)

struct TCodecJPEGEntries {
  QRV_ENTRY_LIST(QRV_CODEC_JPEG_ENTRIES)
};
using TCodecJPEGLibrary = TLibraryBinding<TCodecJPEGEntries>;

extern const TLibrarySpec<TCodecJPEGEntries> kCodecJPEGSpec;

TCodecJPEGLibrary& CodecJPEGLibrary();
bool CodecJPEGLoaded();

}  // namespace ostravix
