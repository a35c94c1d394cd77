// The video decoder family: one class per codec and implementation, each turning
// compressed frames of its frame types into a TFastDIB. Capabilities are class-level
// answers (TVideoDecoderClass), so a chooser asks a class without making an instance.
//
// The classes are found by type in a table of TVideoDecoderClass records, one slot per
// TVideoDecoderType. A slot may be empty: a class that is not built here is simply absent,
// which the chooser treats like a class that is never ready. Decoders never raise to their
// callers; every failure is drFailed.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "core/base/delimited_text.h"
#include "core/serialization/enum_names.h"
#include "core/serialization/video_frame.h"
#include "platform/fast_dib.h"
#include "video/pictures/video_frame_metadata.h"
#include "video/pictures/video_post_processing.h"
#include "video/pictures/video_types.h"

namespace ostravix {

QRV_ENUM(TVideoDecoderType, uint8_t, vdNone, vdJPEGIJL15, vdJPEGIPP, vdJPEGNative, vdH263IPP, vdH263FFMPEG,
         vdH264IPP, vdH264FFMPEG, vdH264QuickSync, vdH264Cuda, vdH265FFMPEG, vdH265QuickSync, vdH265Cuda,
         vdMPEG4IPP, vdMPEG4FFMPEG, vdMxPEG);

// The most pixels a decoder accepts from a frame's header, as the JPEG codec library has
// it: a larger picture is refused before its bitmap is sized, so a few hundred hostile
// bytes cannot claim hundreds of megabytes.
inline constexpr int64_t kMaxDecodedPixels = int64_t{8192} * 8192;

// Sizes a decoder's Output for a picture of Width x |Height| read from a header (a negative
// Height is top-down). False, leaving Output as it was, for a picture without pixels or
// with more than kMaxDecodedPixels. Every decoder sizes its output through this.
bool SizeDecoderOutput(TFastDIB& Output, int32_t Width, int32_t Height, int BitCount);

// The frame type codes a class accepts, in ascending order; a view of the class's own
// constant list, so asking costs nothing.
using TVideoFrameTypes = std::span<const uint16_t>;

class TVideoDecoder {
public:
  TVideoDecoder() = default;
  virtual ~TVideoDecoder() = default;
  TVideoDecoder(const TVideoDecoder&) = delete;
  TVideoDecoder& operator=(const TVideoDecoder&) = delete;

  // The decoder holds what it needs to decode (its library handle).
  virtual bool IsReady() { return false; }
  // Decodes one frame into Output, which the decoder sizes (width, height, bit count, row
  // order) as the picture needs. drOK: a picture was written; drNotEnoughData: the data was
  // taken but no picture is due yet; drFailed: anything else, Output null included.
  virtual TDecodeResult DecodeVideoFrame(const TVideoFrame& VideoFrame, TFastDIB* Output);
  // Frames by which the output lags the input.
  virtual int32_t GetFrameDecodingLatency() { return 0; }

  // The class-level answers of the base. Each class hides them with its own, and its
  // TVideoDecoderClass record (VideoDecoderClassOf) carries them.
  static bool GetDecoderActivated() { return false; }
  static TBitmapOrientation GetBitmapOrientation() { return boBottomUp; }
  static TVideoCompressionType GetCompressionType() { return vcNone; }
  static TVideoFrameTypes GetSupportedFrames() { return {}; }
  static TVideoDecoderType GetDecoderType() { return vdNone; }
  // The outside files the class needs.
  static TStringArray GetDecoderFiles() { return {}; }

  // Applies what the last frame's metadata asks for (the weave of a frame-interlace item)
  // to a decoded picture. Every decoder calls it before answering drOK.
  void PostProcessFrame(TFastDIB& Bitmap);

  // The smallest picture the caller needs, Width x Height (0 or less in either: no hint,
  // the full picture, as at creation). A decoder that can decode at a reduced scale may
  // then deliver any picture at least this large in both directions, which the caller
  // resamples as before; the others ignore it.
  void SetMinimumPictureSize(int32_t Width, int32_t Height) {
    minimumWidth_ = Width;
    minimumHeight_ = Height;
  }
  int32_t MinimumPictureWidth() const { return minimumWidth_; }
  int32_t MinimumPictureHeight() const { return minimumHeight_; }

  // Asks the owner to free this decoder and choose again at the next key frame. The only
  // call that may come from another thread; never undone.
  void RequestRecreation() { recreateRequested_.store(true, std::memory_order_relaxed); }
  bool RecreateRequested() const { return recreateRequested_.load(std::memory_order_relaxed); }

  // The items of the metadata block in front of the last frame.
  TVideoFrameMetadataList FrameMetadata;
  TVideoPostProcessing PostProcessing;

protected:
  // Reads the frame's metadata block into FrameMetadata and moves Data and Len behind it.
  // False when no data is left: no library is ever handed an empty frame.
  bool SkipFrameMetadata(const uint8_t*& Data, int32_t& Len);

private:
  std::atomic<bool> recreateRequested_{false};
  int32_t minimumWidth_ = 0;
  int32_t minimumHeight_ = 0;
};

// A decoder class: its class-level answers and its constructor.
struct TVideoDecoderClass {
  const char* ClassName;
  TVideoDecoderType (*GetDecoderType)();
  bool (*GetDecoderActivated)();
  TBitmapOrientation (*GetBitmapOrientation)();
  TVideoCompressionType (*GetCompressionType)();
  TVideoFrameTypes (*GetSupportedFrames)();
  TStringArray (*GetDecoderFiles)();
  std::unique_ptr<TVideoDecoder> (*Create)();
};

// The record of class T, from T's static answers.
template <class T>
constexpr TVideoDecoderClass VideoDecoderClassOf(const char* ClassName) {
  return {ClassName,
          T::GetDecoderType,
          T::GetDecoderActivated,
          T::GetBitmapOrientation,
          T::GetCompressionType,
          T::GetSupportedFrames,
          T::GetDecoderFiles,
          []() -> std::unique_ptr<TVideoDecoder> { return std::make_unique<T>(); }};
}

// The class of a decoder type; null for vdNone, a value outside the enumeration, or a
// class not built here.
const TVideoDecoderClass* GetVideoDecoderClass(TVideoDecoderType DecoderType);
// Frames := the class's frame types; empty when the type has no class.
void GetVideoDecoderSupportedFrames(TVideoDecoderType DecoderType, TVideoFrameTypeSet& Frames);
// The class's frame types as a view (empty when the type has no class).
TVideoFrameTypes VideoDecoderSupportedFrames(TVideoDecoderType DecoderType);
// A new instance of the type's class, owned by the caller; null when the type has no class
// or the class is not activated.
std::unique_ptr<TVideoDecoder> CreateActivatedVideoDecoder(TVideoDecoderType DecoderType);

// Puts Class into the type's slot (null empties it) and answers the class it held: lets
// tests stand classes of their own in. Not for use while decoders are being chosen.
const TVideoDecoderClass* SetVideoDecoderClass(TVideoDecoderType DecoderType, const TVideoDecoderClass* Class);

struct TVideoDecoderEntry {
  TVideoDecoderType DecoderType;
  const char* Name;  // display text only
};

// The order in which the dynamic decoder tries the classes for a frame.
inline constexpr std::array<TVideoDecoderEntry, 15> VideoDecoderPreferenceOrder{{
    {vdJPEGIJL15, "JPEG Intel IJL 1.5"},
    {vdJPEGIPP, "JPEG Intel IPP"},
    {vdJPEGNative, "JPEG Native"},
    {vdMPEG4IPP, "MPEG-4 Intel IPP"},
    {vdMPEG4FFMPEG, "MPEG-4"},
    {vdH263IPP, "H.263 Intel IPP"},
    {vdH263FFMPEG, "H.263"},
    {vdH264Cuda, "H.264 NVidia Cuda"},
    {vdH264QuickSync, "H.264 Intel QuickSync"},
    {vdH264FFMPEG, "H.264"},
    {vdH264IPP, "H.264 Intel IPP"},
    {vdH265Cuda, "H.265 NVidia Cuda"},
    {vdH265QuickSync, "H.265 Intel QuickSync"},
    {vdH265FFMPEG, "H.265"},
    {vdMxPEG, "MxPEG"},
}};

}  // namespace ostravix
