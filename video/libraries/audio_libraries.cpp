/*
 * Defines the specs for the two audio libraries; each accessor returns the process-wide binding
 * made from its spec.
 */
#include "video/libraries/audio_libraries.h"

namespace ostravix {

constexpr TLibrarySpec<TSpeechCodecsEntries> kSpeechCodecsSpec{
    .FileName = "QRV32SpeechCodecs.dll", .Gate = TLibraryGate::Required, .Major = 1, .MinMinor = 0};
// Only the AAC library is loaded with MaskFPU set.
constexpr TLibrarySpec<TCodecAACEntries> kCodecAACSpec{
    .FileName = "QRV32CodecAAC.dll", .MaskFPU = true, .Gate = TLibraryGate::Required, .Major = 2, .MinMinor = 0};

TSpeechCodecsLibrary& SpeechCodecsLibrary() { return ProcessBinding<kSpeechCodecsSpec>(); }
TCodecAACLibrary& CodecAACLibrary() { return ProcessBinding<kCodecAACSpec>(); }

}  // namespace ostravix
