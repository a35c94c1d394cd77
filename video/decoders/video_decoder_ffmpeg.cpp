/*
 * Drives the FFmpeg-based codec library for H.263, MPEG-4, H.264 and H.265. The constructor takes
 * one codec, through the GPU manager for GPU codec types and directly otherwise. DecodeVideoFrame
 * strips the metadata and finds the packet start; DecodePacket decodes, sizes the bitmap, converts
 * the picture to BGR and post-processes it. Options are built once and cached, so a codec made
 * again by ResetCodec gets the same ones.
 */
#include "video/decoders/video_decoder_ffmpeg.h"

#include "core/base/ticks.h"
#include "video/bitstream/frame_start.h"
#include "video/bitstream/h265_parser.h"
#include "video/decoders/cuda_manager.h"

namespace ostravix {

// The library refuses larger pictures itself; the two caps are one.
static_assert(QRV_CODECS_MAX_PIXELS == kMaxDecodedPixels);

namespace {

constexpr uint16_t kH263Frames[] = {200, 201, 202, 203, 204, 205};
constexpr uint16_t kMPEG4Frames[] = {100, 101, 102, 103};
constexpr uint16_t kH264Frames[] = {300, 301, 302};
constexpr uint16_t kH265Frames[] = {400, 401, 402};

// Frees the library's picture however the decode ends.
class TFrameGuard {
public:
  // Holds a reference to the caller's procedure table, which must outlive the guard. A null frame
  // or a missing free procedure makes destruction do nothing.
  TFrameGuard(const TCodecsEntries& codecs, void* frame) : codecs_(codecs), frame_(frame) {}
  ~TFrameGuard() {
    if (frame_ && codecs_.FreeAVFrame) codecs_.FreeAVFrame(frame_);
  }
  TFrameGuard(const TFrameGuard&) = delete;
  TFrameGuard& operator=(const TFrameGuard&) = delete;

private:
  const TCodecsEntries& codecs_;
  void* frame_;
};

}  // namespace

// A snapshot of each library's loaded flag and procedures at the time of the call. Every
// default-constructed decoder takes a fresh one.
TFFMPEGDecoderLibraries ProcessFFMPEGDecoderLibraries() {
  return {CodecsLoaded(), CodecsLibrary().Procs(), ImageUtilsLoaded(), ImageUtilsLibrary().Procs()};
}

TStringArray FFMPEGDecoderFiles() { return {"QRV32Codecs.dll", "QRV32ImageUtils.dll"}; }

// Clears the published rate, so PixelRate answers 0 until a full window has passed.
void TDecodeRateMeter::Start() {
  pixelTotal_ = 0;
  windowStart_ = GetTicks();
  pixelRate_.store(0, std::memory_order_relaxed);
}

// A window closes on the first call at least 1000 ticks after it began, so windows can run longer.
// For example, 62,208,000 pixels over 1250 ticks publish 62,208,000 * 1000 / 1250 = 49,766,400.
void TDecodeRateMeter::AddPixels(int64_t Pixels) {
  pixelTotal_ += Pixels;
  const uint32_t now = GetTicks();
  const uint32_t elapsed = TickDiff(windowStart_, now);
  if (elapsed < 1000) return;
  pixelRate_.store(pixelTotal_ * 1000 / elapsed, std::memory_order_relaxed);
  pixelTotal_ = 0;
  windowStart_ = now;
}

TVideoDecoderFFMPEG::TVideoDecoderFFMPEG(TVideoCodecType CodecType, const TFFMPEGDecoderSetup& Setup)
    : CodecType(CodecType), Libraries(Setup.Libraries) {
  // GetDecoderActivated is asked only when the codec library is loaded. If no codec results,
  // Handle stays null and the decoder is never ready.
  if (Libraries.CodecsLoaded && Setup.GetDecoderActivated && Setup.GetDecoderActivated()) {
    if (IsCudaCodecType(CodecType)) {
      TVideoDecoderFFMPEGCudaManager* manager = Setup.CudaManager ? Setup.CudaManager : GetCudaManager();
      if (manager) Handle = manager->CreateAVCodec(*this, CodecType);
      // CudaManager is set only when the manager gave a codec, and that choice decides how the
      // destructor gives the codec back.
      if (Handle) CudaManager = manager;
    } else {
      Handle = CreateCodecsVideoDecoder(Libraries.Codecs, CodecType, GetDecoderOptions(0));
    }
  }
  RateMeter.Start();
}

TVideoDecoderFFMPEG::~TVideoDecoderFFMPEG() {
  // A registered decoder leaves its manager's list whether or not it still has a codec,
  // so the manager's timer never meets a freed decoder.
  if (CudaManager) {
    CudaManager->ReleaseAVCodec(*this, Handle);
  } else {
    FreeCodecsAVCodec(Libraries.Codecs, Handle);
  }
}

TDecodeResult TVideoDecoderFFMPEG::DecodeVideoFrame(const TVideoFrame& VideoFrame, TFastDIB* Output) {
  // SkipFrameMetadata moves data and len past the metadata block, and fails when nothing is left
  // to decode.
  if (!Output || !IsReady() || !VideoFrame.Data || VideoFrame.Len <= 0) return drFailed;
  const uint8_t* data = VideoFrame.Data;
  int32_t len = VideoFrame.Len;
  if (!SkipFrameMetadata(data, len)) return drFailed;
  const int32_t start = FindPacketStart(data, len);
  if (start < 0) return drFailed;
  return DecodePacket(VideoFrame.FrameType, data + start, len - start, *Output);
}

int32_t TVideoDecoderFFMPEG::GetFrameDecodingLatency() {
  // With the settings fixed in the header (CudaDecoderOption false, one thread), every class
  // answers 0.
  if (IsCudaCodecType(CodecType)) return CudaDecoderOption ? 1 : 0;
  return VideoDecoderThreadCount > 1 ? 1 : 0;
}

TDecodeResult TVideoDecoderFFMPEG::DecodePacket(uint16_t /*FrameType*/, const uint8_t* Data, int32_t Len,
                                                TFastDIB& Output) {
  if (!Handle || !Libraries.Codecs.DecodeVideoPacket) return drFailed;
  int32_t width = 0, height = 0, gotFrame = 0, status = 0;
  // The guard below frees any returned picture on every path out of this method.
  void* frame = Libraries.Codecs.DecodeVideoPacket(Handle, Data, Len, &width, &height, &gotFrame, &status);
  TFrameGuard guard(Libraries.Codecs, frame);
  // Only the library's need-more-data status maps to drNotEnoughData; any other failure gives
  // drFailed.
  if (status < 0 || !gotFrame || !frame) return status == QRV_CODECS_NEED_MORE_DATA ? drNotEnoughData : drFailed;
  TDecodeResult result = drFailed;
  // The negated height asks for the top-down layout. For example, a 640x480 picture sizes Output
  // as 640 by -480 at 24 bits, and ConvertFrame then fills it.
  if (height > 0 && SizeDecoderOutput(Output, width, -height, 24)) result = ConvertFrame(frame, Output);
  if (result == drOK) PostProcessFrame(Output);
  // GPU codecs count a picture whenever one came out, even if sizing or conversion failed.
  if (IsCudaCodecType(CodecType)) RateMeter.AddPixels(int64_t{width} * height);
  return result;
}

TVideoDecoderOptions TVideoDecoderFFMPEG::GetDecoderOptions(int32_t GPUIndex) {
  // Only the first call builds the options, so its GPUIndex sticks. Later calls, ResetCodec's
  // included, answer the same set.
  if (!OptionsCached) {
    Options = DefaultVideoDecoderOptions;
    Options.Threads = VideoDecoderThreadCount;
    if (IsCudaCodecType(CodecType)) {
      Options.HardwareFlag = CudaDecoderOption ? 1 : 0;
      Options.GPUIndex = GPUIndex;
    }
    OptionsCached = true;
  }
  return Options;
}

TDecodeResult TVideoDecoderFFMPEG::ConvertFrame(void* Frame, TFastDIB& Output) {
  const TImageUtilsEntries& utils = Libraries.ImageUtils;
  const TCodecsEntries& codecs = Libraries.Codecs;
  if (!Libraries.ImageUtilsLoaded || !codecs.GetAVFrameData) return drFailed;
  uint8_t* planes[3] = {};
  int32_t rowLengths[3] = {};
  bool converted = false;
  // Format 0 fetches three planes for the YUV converter; any other format fetches two planes for
  // the YCbCr converter. Output must already be sized, because its width and absolute height bound
  // the conversion.
  if (GetCodecFrameFormat(CodecType) == 0) {
    if (!utils.ConvertYUV420ToBGR) return drFailed;
    for (int32_t plane = 0; plane < 3; ++plane) codecs.GetAVFrameData(Frame, plane, &planes[plane], &rowLengths[plane]);
    converted = utils.ConvertYUV420ToBGR(planes, rowLengths, Output.Bits(), Output.RowLength(), Output.Width(),
                                         Output.AbsHeight()) != 0;
  } else {
    if (!utils.ConvertYCbCr420ToBGR) return drFailed;
    for (int32_t plane = 0; plane < 2; ++plane) codecs.GetAVFrameData(Frame, plane, &planes[plane], &rowLengths[plane]);
    converted = utils.ConvertYCbCr420ToBGR(planes[0], rowLengths[0], planes[1], rowLengths[1], Output.Bits(),
                                           Output.RowLength(), Output.Width(), Output.AbsHeight()) != 0;
  }
  return converted ? drOK : drFailed;
}

void TVideoDecoderFFMPEG::ResetCodec() {
  if (!Handle) return;
  FreeCodecsAVCodec(Libraries.Codecs, Handle);
  Handle = CreateCodecsVideoDecoder(Libraries.Codecs, CodecType, GetDecoderOptions(0));
  RateMeter.Start();
}

void TVideoDecoderFFMPEG::KeyFrameSize(int64_t Width, int64_t Height) {
  // Zero last sizes mean no key frame yet, so the first key frame never resets. For example,
  // 1920x1080 followed by 1280x720 replaces the codec. A key frame that reports a zero side leaves
  // the next one unable to reset.
  if (LastWidth != 0 && LastHeight != 0 && (Width != LastWidth || Height != LastHeight)) ResetCodec();
  LastWidth = Width;
  LastHeight = Height;
}

TVideoDecoderH263FFMPEG::TVideoDecoderH263FFMPEG()
    : TVideoDecoderH263FFMPEG(DefaultFFMPEGDecoderSetup<TVideoDecoderH263FFMPEG>()) {}
TVideoDecoderH263FFMPEG::TVideoDecoderH263FFMPEG(const TFFMPEGDecoderSetup& Setup)
    : TVideoDecoderFFMPEG(TVideoCodecType::vcH263, Setup) {}
TVideoFrameTypes TVideoDecoderH263FFMPEG::GetSupportedFrames() { return kH263Frames; }

TVideoDecoderMPEG4FFMPEG::TVideoDecoderMPEG4FFMPEG()
    : TVideoDecoderMPEG4FFMPEG(DefaultFFMPEGDecoderSetup<TVideoDecoderMPEG4FFMPEG>()) {}
TVideoDecoderMPEG4FFMPEG::TVideoDecoderMPEG4FFMPEG(const TFFMPEGDecoderSetup& Setup)
    : TVideoDecoderFFMPEG(TVideoCodecType::vcMPEG4, Setup) {}
TVideoFrameTypes TVideoDecoderMPEG4FFMPEG::GetSupportedFrames() { return kMPEG4Frames; }

TVideoDecoderH264FFMPEG::TVideoDecoderH264FFMPEG()
    : TVideoDecoderH264FFMPEG(DefaultFFMPEGDecoderSetup<TVideoDecoderH264FFMPEG>()) {}
TVideoDecoderH264FFMPEG::TVideoDecoderH264FFMPEG(const TFFMPEGDecoderSetup& Setup)
    : TVideoDecoderH264FFMPEG(TVideoCodecType::vcH264, Setup) {}
TVideoDecoderH264FFMPEG::TVideoDecoderH264FFMPEG(TVideoCodecType CodecType, const TFFMPEGDecoderSetup& Setup)
    : TVideoDecoderFFMPEG(CodecType, Setup) {}
TVideoFrameTypes TVideoDecoderH264FFMPEG::GetSupportedFrames() { return kH264Frames; }

int32_t TVideoDecoderH264FFMPEG::FindPacketStart(const uint8_t* Data, int32_t Len) {
  return FindFrameStartCode(Data, Len);
}

TVideoDecoderH265FFMPEG::TVideoDecoderH265FFMPEG()
    : TVideoDecoderH265FFMPEG(DefaultFFMPEGDecoderSetup<TVideoDecoderH265FFMPEG>()) {}
TVideoDecoderH265FFMPEG::TVideoDecoderH265FFMPEG(const TFFMPEGDecoderSetup& Setup)
    : TVideoDecoderH265FFMPEG(TVideoCodecType::vcH265, Setup) {}
TVideoDecoderH265FFMPEG::TVideoDecoderH265FFMPEG(TVideoCodecType CodecType, const TFFMPEGDecoderSetup& Setup)
    : TVideoDecoderFFMPEG(CodecType, Setup) {}
TVideoFrameTypes TVideoDecoderH265FFMPEG::GetSupportedFrames() { return kH265Frames; }

int32_t TVideoDecoderH265FFMPEG::FindPacketStart(const uint8_t* Data, int32_t Len) {
  // The search begins at offset 0, and the NAL type it reports is not used.
  int nalType = 0;
  return FindH265StartCode(Data, Len, 0, nalType);
}

}  // namespace ostravix
