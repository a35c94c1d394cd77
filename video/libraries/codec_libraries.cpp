/*
 * Defines the version specs of the three per-codec libraries and the fallback decoder library, and
 * the accessors over them. Every spec is Required and names a major version and the lowest
 * accepted minor. Each accessor returns ProcessBinding for its spec, and each Loaded function asks
 * that same binding whether its library is loaded.
 */
#include "video/libraries/codec_libraries.h"

namespace ostravix {

constexpr TLibrarySpec<TCodecH263Entries> kCodecH263Spec{
    .FileName = "QRV32CodecH263.dll", .Gate = TLibraryGate::Required, .Major = 1, .MinMinor = 0};
// The H.264 and MPEG-4 libraries need minor 1, while the H.263 library accepts minor 0.
constexpr TLibrarySpec<TCodecH264Entries> kCodecH264Spec{
    .FileName = "QRV32CodecH264.dll", .Gate = TLibraryGate::Required, .Major = 1, .MinMinor = 1};
constexpr TLibrarySpec<TCodecMPEG4Entries> kCodecMPEG4Spec{
    .FileName = "QRV32CodecMPEG4.dll", .Gate = TLibraryGate::Required, .Major = 1, .MinMinor = 1};
constexpr TLibrarySpec<TDecodersEntries> kDecodersSpec{
    .FileName = "QRVDecoders.dll", .Gate = TLibraryGate::Required, .Major = 4, .MinMinor = 1};

TCodecH263Library& CodecH263Library() { return ProcessBinding<kCodecH263Spec>(); }
TCodecH264Library& CodecH264Library() { return ProcessBinding<kCodecH264Spec>(); }
TCodecMPEG4Library& CodecMPEG4Library() { return ProcessBinding<kCodecMPEG4Spec>(); }
TDecodersLibrary& DecodersLibrary() { return ProcessBinding<kDecodersSpec>(); }

bool CodecH263Loaded() { return CodecH263Library().Loaded(); }
bool CodecH264Loaded() { return CodecH264Library().Loaded(); }
bool CodecMPEG4Loaded() { return CodecMPEG4Library().Loaded(); }
bool DecodersLoaded() { return DecodersLibrary().Loaded(); }

}  // namespace ostravix
