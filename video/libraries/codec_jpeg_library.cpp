/*
 * Binds the JPEG codec library once per process; CodecJPEGLoaded reports whether that binding
 * loaded.
 */
#include "video/libraries/codec_jpeg_library.h"

namespace ostravix {

constexpr TLibrarySpec<TCodecJPEGEntries> kCodecJPEGSpec{
    .FileName = "QRV32CodecJPEG.dll", .Gate = TLibraryGate::Required, .Major = 1, .MinMinor = 0};

TCodecJPEGLibrary& CodecJPEGLibrary() { return ProcessBinding<kCodecJPEGSpec>(); }
bool CodecJPEGLoaded() { return CodecJPEGLibrary().Loaded(); }

}  // namespace ostravix
