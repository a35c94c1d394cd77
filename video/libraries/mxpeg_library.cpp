/*
 * Defines the MxPEG spec, a required gate of major 1 with any minor from 0, and its process-wide
 * binding, made on first call.
 */
#include "video/libraries/mxpeg_library.h"

namespace ostravix {

constexpr TLibrarySpec<TCodecMxPEGEntries> kCodecMxPEGSpec{
    .FileName = "QRV32CodecMxPEG.dll", .Gate = TLibraryGate::Required, .Major = 1, .MinMinor = 0};

TCodecMxPEGLibrary& CodecMxPEGLibrary() { return ProcessBinding<kCodecMxPEGSpec>(); }
bool CodecMxPEGLoaded() { return CodecMxPEGLibrary().Loaded(); }

}  // namespace ostravix
