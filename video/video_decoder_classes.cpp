// The decoder classes by type.
#include "video/video_decoder.h"
#include "video/video_decoder_jpeg.h"
#include "video/video_decoder_mxpeg.h"
#include "video/video_decoder_quicksync.h"

namespace ostravix {
namespace {

constexpr TVideoDecoderClass kJPEGIJL15 = VideoDecoderClassOf<TVideoDecoderJPEGIJL15>("TVideoDecoderJPEGIJL15");
constexpr TVideoDecoderClass kJPEGIPP = VideoDecoderClassOf<TVideoDecoderJPEGIPP>("TVideoDecoderJPEGIPP");
constexpr TVideoDecoderClass kJPEGNative = VideoDecoderClassOf<TVideoDecoderJPEGNative>("TVideoDecoderJPEGNative");
constexpr TVideoDecoderClass kH264QuickSync =
    VideoDecoderClassOf<TVideoDecoderH264QuickSync>("TVideoDecoderH264QuickSync");
constexpr TVideoDecoderClass kH265QuickSync =
    VideoDecoderClassOf<TVideoDecoderH265QuickSync>("TVideoDecoderH265QuickSync");
constexpr TVideoDecoderClass kMxPEG = VideoDecoderClassOf<TVideoDecoderMxPEG>("TVideoDecoderMxPEG");

constexpr size_t kSlots = EnumCount<TVideoDecoderType>();

// Indexed by TVideoDecoderType. An empty slot is a class this build does not have; the
// chooser passes over it as over a class that is never ready.
std::array<std::atomic<const TVideoDecoderClass*>, kSlots> classes = {
    nullptr,       // vdNone
    &kJPEGIJL15,   // vdJPEGIJL15
    &kJPEGIPP,     // vdJPEGIPP
    &kJPEGNative,  // vdJPEGNative
    nullptr,       // vdH263IPP
    nullptr,       // vdH263FFMPEG
    nullptr,       // vdH264IPP
    nullptr,       // vdH264FFMPEG
    &kH264QuickSync,  // vdH264QuickSync
    nullptr,       // vdH264Cuda
    nullptr,       // vdH265FFMPEG
    &kH265QuickSync,  // vdH265QuickSync
    nullptr,       // vdH265Cuda
    nullptr,       // vdMPEG4IPP
    nullptr,       // vdMPEG4FFMPEG
    &kMxPEG,       // vdMxPEG
};

bool HasSlot(TVideoDecoderType DecoderType) {
  const size_t slot = DecoderType;
  return slot > 0 && slot < kSlots;
}

}  // namespace

const TVideoDecoderClass* GetVideoDecoderClass(TVideoDecoderType DecoderType) {
  if (!HasSlot(DecoderType)) return nullptr;
  return classes[DecoderType].load(std::memory_order_acquire);
}

const TVideoDecoderClass* SetVideoDecoderClass(TVideoDecoderType DecoderType, const TVideoDecoderClass* Class) {
  if (!HasSlot(DecoderType)) return nullptr;
  return classes[DecoderType].exchange(Class, std::memory_order_acq_rel);
}

}  // namespace ostravix
