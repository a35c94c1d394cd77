// The decoders over the FFmpeg-based codec library "QRV32Codecs.dll" (decoding) and the
// image-utility library "QRV32ImageUtils.dll" (the conversion of its 4:2:0 pictures to
// 24-bit BGR): H.263, MPEG-4, H.264 and H.265, each writing top-down 24-bit bitmaps. The
// GPU decoders (video/decoders/video_decoder_cuda.h) derive from the H.264 and H.265 classes.
//
// A decoder holds one codec of the library from construction to destruction; it is ready
// when it got one, which it tries only when the library is loaded and its class activated.
// Every picture the library hands over is freed before the decode returns.
#pragma once

#include <atomic>
#include <cstdint>

#include "video/decoders/decoder_activation.h"
#include "video/decoders/video_decoder.h"
#include "video/libraries/codecs_library.h"
#include "video/libraries/image_utils_library.h"

namespace ostravix {

class TVideoDecoderFFMPEGCudaManager;

// Process-wide settings, fixed here and written nowhere else.
inline constexpr int32_t VideoDecoderThreadCount = 1;
inline constexpr bool CudaDecoderOption = false;

// The outside procedures a decoder calls, copied when it is made, so it frees its codec
// through the procedures that made it.
struct TFFMPEGDecoderLibraries {
  bool CodecsLoaded = false;
  TCodecsEntries Codecs;
  bool ImageUtilsLoaded = false;
  TImageUtilsEntries ImageUtils;
};

// The process's bindings.
TFFMPEGDecoderLibraries ProcessFFMPEGDecoderLibraries();

// What a decoder is made with. The classes' default constructors use the class's switch
// and the process's libraries (and, for the GPU classes, the process's GPU manager).
struct TFFMPEGDecoderSetup {
  // Asked only when the codec library is loaded; null counts as not activated.
  bool (*GetDecoderActivated)() = nullptr;
  TFFMPEGDecoderLibraries Libraries;
  // The GPU classes' manager; null: GetCudaManager().
  TVideoDecoderFFMPEGCudaManager* CudaManager = nullptr;
};

// Pixels decoded per second, over windows of at least one second. Fed by the decoder's
// thread; PixelRate may be read from any thread.
class TDecodeRateMeter {
public:
  void Start();
  void AddPixels(int64_t Pixels);
  // Of the last completed window; 0 before the first.
  int64_t PixelRate() const { return pixelRate_.load(std::memory_order_relaxed); }

private:
  int64_t pixelTotal_ = 0;
  uint32_t windowStart_ = 0;
  std::atomic<int64_t> pixelRate_{0};
};

class TVideoDecoderFFMPEG : public TVideoDecoder {
public:
  ~TVideoDecoderFFMPEG() override;

  bool IsReady() override { return Handle != nullptr; }
  // drFailed when Output is null, the decoder is not ready, the frame is empty (also once
  // its metadata block is skipped) or has no place to start; else DecodePacket from there.
  TDecodeResult DecodeVideoFrame(const TVideoFrame& VideoFrame, TFastDIB* Output) override;
  // GPU classes: 1 with CudaDecoderOption; the others: 1 with more than one thread.
  int32_t GetFrameDecodingLatency() override;

  // Decodes one packet: a picture is converted into Output (top-down 24-bit) and answers
  // drOK; status -11 without one answers drNotEnoughData; anything else, a decoder without
  // a codec included, drFailed.
  virtual TDecodeResult DecodePacket(uint16_t FrameType, const uint8_t* Data, int32_t Len, TFastDIB& Output);

  TVideoCodecType GetCodecType() const { return CodecType; }
  // The options of the first call ({VideoDecoderThreadCount, 0, 0}; the GPU types take the
  // GPU index and CudaDecoderOption too); every later call answers those, whatever GPUIndex.
  TVideoDecoderOptions GetDecoderOptions(int32_t GPUIndex);
  // Whether options were built, and which (read by the GPU manager's timer thread: built
  // before the decoder is registered, never changed after).
  bool HasDecoderOptions() const { return OptionsCached; }
  const TVideoDecoderOptions& CachedDecoderOptions() const { return Options; }

  // Converts a picture of the library into Output, which must already have its size.
  TDecodeResult ConvertFrame(void* Frame, TFastDIB& Output);
  // Replaces the codec by a new one with the same options (a GPU decoder on a picture size
  // change: the same GPU). Nothing happens without a codec.
  void ResetCodec();

  void* CodecHandle() const { return Handle; }
  const TCodecsEntries& CodecsProcs() const { return Libraries.Codecs; }

  TDecodeRateMeter RateMeter;

protected:
  TVideoDecoderFFMPEG(TVideoCodecType CodecType, const TFFMPEGDecoderSetup& Setup);

  // Where in the frame's data (behind its metadata block) the packet starts; -1: nowhere.
  virtual int32_t FindPacketStart(const uint8_t* /*Data*/, int32_t /*Len*/) { return 0; }

  // A GPU decoder's key frame announced Width x Height: a size other than the last one's
  // gets a fresh codec (the first key frame never does).
  void KeyFrameSize(int64_t Width, int64_t Height);

private:
  const TVideoCodecType CodecType;
  const TFFMPEGDecoderLibraries Libraries;
  void* Handle = nullptr;
  // Set while the decoder is registered with it (a GPU decoder that got a codec).
  TVideoDecoderFFMPEGCudaManager* CudaManager = nullptr;
  TVideoDecoderOptions Options = DefaultVideoDecoderOptions;
  bool OptionsCached = false;
  int64_t LastWidth = 0;
  int64_t LastHeight = 0;
};

// The library's files, the same for every class of the family.
TStringArray FFMPEGDecoderFiles();

class TVideoDecoderH263FFMPEG : public TVideoDecoderFFMPEG {
public:
  TVideoDecoderH263FFMPEG();
  explicit TVideoDecoderH263FFMPEG(const TFFMPEGDecoderSetup& Setup);

  static bool GetDecoderActivated() { return ReadDecoderActivation("VideoDecoder_H263_FFMPEG_Activated"); }
  static TBitmapOrientation GetBitmapOrientation() { return boTopDown; }
  static TVideoCompressionType GetCompressionType() { return vcH263; }
  static TVideoFrameTypes GetSupportedFrames();
  static TVideoDecoderType GetDecoderType() { return vdH263FFMPEG; }
  static TStringArray GetDecoderFiles() { return FFMPEGDecoderFiles(); }
};

class TVideoDecoderMPEG4FFMPEG : public TVideoDecoderFFMPEG {
public:
  TVideoDecoderMPEG4FFMPEG();
  explicit TVideoDecoderMPEG4FFMPEG(const TFFMPEGDecoderSetup& Setup);

  static bool GetDecoderActivated() { return ReadDecoderActivation("VideoDecoder_MPEG4_FFMPEG_Activated"); }
  static TBitmapOrientation GetBitmapOrientation() { return boTopDown; }
  static TVideoCompressionType GetCompressionType() { return vcMPEG4; }
  static TVideoFrameTypes GetSupportedFrames();
  static TVideoDecoderType GetDecoderType() { return vdMPEG4FFMPEG; }
  static TStringArray GetDecoderFiles() { return FFMPEGDecoderFiles(); }
};

// Packets start at the frame's first start code.
class TVideoDecoderH264FFMPEG : public TVideoDecoderFFMPEG {
public:
  TVideoDecoderH264FFMPEG();
  explicit TVideoDecoderH264FFMPEG(const TFFMPEGDecoderSetup& Setup);

  static bool GetDecoderActivated() { return ReadDecoderActivation("VideoDecoder_H264_FFMPEG_Activated"); }
  static TBitmapOrientation GetBitmapOrientation() { return boTopDown; }
  static TVideoCompressionType GetCompressionType() { return vcH264; }
  static TVideoFrameTypes GetSupportedFrames();
  static TVideoDecoderType GetDecoderType() { return vdH264FFMPEG; }
  static TStringArray GetDecoderFiles() { return FFMPEGDecoderFiles(); }

protected:
  TVideoDecoderH264FFMPEG(TVideoCodecType CodecType, const TFFMPEGDecoderSetup& Setup);
  int32_t FindPacketStart(const uint8_t* Data, int32_t Len) override;
};

// Packets start at the frame's first H.265 start code.
class TVideoDecoderH265FFMPEG : public TVideoDecoderFFMPEG {
public:
  TVideoDecoderH265FFMPEG();
  explicit TVideoDecoderH265FFMPEG(const TFFMPEGDecoderSetup& Setup);

  static bool GetDecoderActivated() { return ReadDecoderActivation("VideoDecoder_H265_FFMPEG_Activated"); }
  static TBitmapOrientation GetBitmapOrientation() { return boTopDown; }
  static TVideoCompressionType GetCompressionType() { return vcH265; }
  static TVideoFrameTypes GetSupportedFrames();
  static TVideoDecoderType GetDecoderType() { return vdH265FFMPEG; }
  static TStringArray GetDecoderFiles() { return FFMPEGDecoderFiles(); }

protected:
  TVideoDecoderH265FFMPEG(TVideoCodecType CodecType, const TFFMPEGDecoderSetup& Setup);
  int32_t FindPacketStart(const uint8_t* Data, int32_t Len) override;
};

// The setup of a class's default constructor.
template <class T>
TFFMPEGDecoderSetup DefaultFFMPEGDecoderSetup() {
  return {T::GetDecoderActivated, ProcessFFMPEGDecoderLibraries(), nullptr};
}

}  // namespace ostravix
