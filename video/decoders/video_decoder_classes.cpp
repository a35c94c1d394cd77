// The decoder classes by type.
#include "video/decoders/video_decoder.h"
#include "video/decoders/video_decoder_cuda.h"
#include "video/decoders/video_decoder_ffmpeg.h"
#include "video/decoders/video_decoder_ipp.h"
#include "video/decoders/video_decoder_jpeg.h"
#include "video/decoders/video_decoder_mxpeg.h"
#include "video/decoders/video_decoder_quicksync.h"

namespace ostravix {
namespace {

// Each record is built at compile time from a decoder class and the name given. As namespace-scope
// constants they last for the whole program, so the table below can point at them.
constexpr TVideoDecoderClass kJPEGIJL15 = VideoDecoderClassOf<TVideoDecoderJPEGIJL15>("TVideoDecoderJPEGIJL15");
constexpr TVideoDecoderClass kJPEGIPP = VideoDecoderClassOf<TVideoDecoderJPEGIPP>("TVideoDecoderJPEGIPP");
constexpr TVideoDecoderClass kJPEGNative = VideoDecoderClassOf<TVideoDecoderJPEGNative>("TVideoDecoderJPEGNative");
constexpr TVideoDecoderClass kH264QuickSync =
    VideoDecoderClassOf<TVideoDecoderH264QuickSync>("TVideoDecoderH264QuickSync");
constexpr TVideoDecoderClass kH265QuickSync =
    VideoDecoderClassOf<TVideoDecoderH265QuickSync>("TVideoDecoderH265QuickSync");
constexpr TVideoDecoderClass kMxPEG = VideoDecoderClassOf<TVideoDecoderMxPEG>("TVideoDecoderMxPEG");
constexpr TVideoDecoderClass kH263IPP = VideoDecoderClassOf<TVideoDecoderH263IPP>("TVideoDecoderH263IPP");
constexpr TVideoDecoderClass kH263FFMPEG = VideoDecoderClassOf<TVideoDecoderH263FFMPEG>("TVideoDecoderH263FFMPEG");
constexpr TVideoDecoderClass kH264IPP = VideoDecoderClassOf<TVideoDecoderH264IPP>("TVideoDecoderH264IPP");
constexpr TVideoDecoderClass kH264FFMPEG = VideoDecoderClassOf<TVideoDecoderH264FFMPEG>("TVideoDecoderH264FFMPEG");
constexpr TVideoDecoderClass kH264Cuda = VideoDecoderClassOf<TVideoDecoderH264Cuda>("TVideoDecoderH264Cuda");
constexpr TVideoDecoderClass kH265FFMPEG = VideoDecoderClassOf<TVideoDecoderH265FFMPEG>("TVideoDecoderH265FFMPEG");
constexpr TVideoDecoderClass kH265Cuda = VideoDecoderClassOf<TVideoDecoderH265Cuda>("TVideoDecoderH265Cuda");
constexpr TVideoDecoderClass kMPEG4IPP = VideoDecoderClassOf<TVideoDecoderMPEG4IPP>("TVideoDecoderMPEG4IPP");
constexpr TVideoDecoderClass kMPEG4FFMPEG = VideoDecoderClassOf<TVideoDecoderMPEG4FFMPEG>("TVideoDecoderMPEG4FFMPEG");

// There is one slot per value of TVideoDecoderType. The enum value itself is the index, so the
// initializer must list the records in the enum's order.
constexpr size_t kSlots = EnumCount<TVideoDecoderType>();

// Indexed by TVideoDecoderType. An empty slot is a class this build does not have; the
// chooser passes over it as over a class that is never ready.
std::array<std::atomic<const TVideoDecoderClass*>, kSlots> classes = {
    nullptr,       // vdNone
    &kJPEGIJL15,   // vdJPEGIJL15
    &kJPEGIPP,     // vdJPEGIPP
    &kJPEGNative,  // vdJPEGNative
    &kH263IPP,        // vdH263IPP
    &kH263FFMPEG,     // vdH263FFMPEG
    &kH264IPP,        // vdH264IPP
    &kH264FFMPEG,     // vdH264FFMPEG
    &kH264QuickSync,  // vdH264QuickSync
    &kH264Cuda,       // vdH264Cuda
    &kH265FFMPEG,     // vdH265FFMPEG
    &kH265QuickSync,  // vdH265QuickSync
    &kH265Cuda,       // vdH265Cuda
    &kMPEG4IPP,       // vdMPEG4IPP
    &kMPEG4FFMPEG,    // vdMPEG4FFMPEG
    &kMxPEG,          // vdMxPEG
};

// Rejects vdNone (slot 0) and any value at or past kSlots. With the sixteen values listed above,
// types 1 to 15 pass.
bool HasSlot(TVideoDecoderType DecoderType) {
  const size_t slot = DecoderType;
  return slot > 0 && slot < kSlots;
}

}  // namespace

// Answers null for a rejected type or an empty slot. The acquire load pairs with the exchange in
// SetVideoDecoderClass, so a reader sees whatever was written before a record was stored there.
const TVideoDecoderClass* GetVideoDecoderClass(TVideoDecoderType DecoderType) {
  if (!HasSlot(DecoderType)) return nullptr;
  return classes[DecoderType].load(std::memory_order_acquire);
}

// Swaps Class into the slot (null empties it) and answers the previous record so a caller can put
// it back. A rejected type stores nothing and also answers null, which looks the same as an empty
// previous slot.
const TVideoDecoderClass* SetVideoDecoderClass(TVideoDecoderType DecoderType, const TVideoDecoderClass* Class) {
  if (!HasSlot(DecoderType)) return nullptr;
  return classes[DecoderType].exchange(Class, std::memory_order_acq_rel);
}

}  // namespace ostravix
