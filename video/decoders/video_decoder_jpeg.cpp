#include "video/decoders/video_decoder_jpeg.h"

#include "video/libraries/ijl15_library.h"
#include "video/pictures/jpeg_scale.h"

namespace ostravix {

// The codec library refuses larger pictures itself; the two caps are one.
static_assert(QRV_JPEG_MAX_PIXELS == kMaxDecodedPixels);

namespace {

constexpr uint16_t kIJL15Frames[] = {1, 10};
constexpr uint16_t kJPEGFrames[] = {1, 10, 11};

bool HasData(const TVideoFrame& VideoFrame) { return VideoFrame.Data != nullptr && VideoFrame.Len > 0; }

bool IJLProcsBound(const TIJL15Entries& ijl) { return ijl.ijlInit && ijl.ijlRead && ijl.ijlFree; }

// Frees the library's properties once they were initialized, however the decode ends.
class TIJLPropertiesGuard {
public:
  TIJLPropertiesGuard(const TIJL15Entries& ijl, JPEG_CORE_PROPERTIES& properties)
      : ijl_(ijl), properties_(properties) {}
  ~TIJLPropertiesGuard() { ijl_.ijlFree(&properties_); }
  TIJLPropertiesGuard(const TIJLPropertiesGuard&) = delete;
  TIJLPropertiesGuard& operator=(const TIJLPropertiesGuard&) = delete;

private:
  const TIJL15Entries& ijl_;
  JPEG_CORE_PROPERTIES& properties_;
};

// Reads the header, sizes Output as a bottom-up bitmap (within the decoders' pixel cap,
// before any pixel memory is touched) and has the library write the picture into it.
bool ReadIJLPicture(const TIJL15Entries& ijl, JPEG_CORE_PROPERTIES& p, const uint8_t* data, int32_t len,
                    TFastDIB& output) {
  p.JPGBytes = data;
  p.JPGSizeBytes = len;
  if (ijl.ijlRead(&p, kIJLReadParamsFromBuffer) != 0) return false;
  if (p.JPGHeight <= 0) return false;
  const bool grey = p.JPGChannels == 1;
  if (!SizeDecoderOutput(output, p.JPGWidth, p.JPGHeight, grey ? 8 : 24)) return false;
  if (grey) output.MakeGreyPalette();
  p.DIBChannels = grey ? 1 : 3;
  p.DIBColor = grey ? kIJLColorGrey : kIJLColorBGR;
  p.DIBWidth = p.JPGWidth;
  p.DIBHeight = -p.JPGHeight;
  p.DIBBytes = output.Bits();
  p.DIBPadBytes = output.Gap();
  return ijl.ijlRead(&p, kIJLReadImageFromBuffer) == 0;
}

}  // namespace

TVideoFrameTypes TVideoDecoderJPEGIJL15::GetSupportedFrames() { return kIJL15Frames; }
TVideoFrameTypes TVideoDecoderJPEGIPP::GetSupportedFrames() { return kJPEGFrames; }
TVideoFrameTypes TVideoDecoderJPEGNative::GetSupportedFrames() { return kJPEGFrames; }

bool TVideoDecoderJPEGIJL15::IsReady() {
  return IJL15Loaded() && IJLProcsBound(IJL15Library().Procs()) && GetDecoderActivated();
}

TDecodeResult TVideoDecoderJPEGIJL15::DecodeVideoFrame(const TVideoFrame& VideoFrame, TFastDIB* Output) {
  const TIJL15Entries& ijl = IJL15Library().Procs();
  if (!Output || !IJL15Loaded() || !IJLProcsBound(ijl) || !HasData(VideoFrame)) return drFailed;
  const uint8_t* data = VideoFrame.Data;
  int32_t len = VideoFrame.Len;
  if (!SkipFrameMetadata(data, len)) return drFailed;
  JPEG_CORE_PROPERTIES properties{};  // the whole published record, zeroed
  if (ijl.ijlInit(&properties) != 0) return drFailed;
  bool decoded;
  {
    TIJLPropertiesGuard guard(ijl, properties);
    decoded = ReadIJLPicture(ijl, properties, data, len, *Output);
  }
  if (!decoded) return drFailed;
  PostProcessFrame(*Output);
  return drOK;
}

TVideoDecoderJPEGIPP::TVideoDecoderJPEGIPP() : Procs(CodecJPEGLibrary().Procs()) {
  if (CodecJPEGLoaded() && Procs.JPEGCreateDecoder && Procs.JPEGFreeDecoder && Procs.JPEGRead && Procs.JPEGDecode &&
      GetDecoderActivated()) {
    Handle = Procs.JPEGCreateDecoder();
  }
}

TVideoDecoderJPEGIPP::~TVideoDecoderJPEGIPP() {
  if (Handle) Procs.JPEGFreeDecoder(Handle);
}

TDecodeResult TVideoDecoderJPEGIPP::DecodeVideoFrame(const TVideoFrame& VideoFrame, TFastDIB* Output) {
  if (!Output || !IsReady() || !HasData(VideoFrame)) return drFailed;
  const uint8_t* data = VideoFrame.Data;
  int32_t len = VideoFrame.Len;
  if (!SkipFrameMetadata(data, len)) return drFailed;
  int32_t width = 0, height = 0;
  if (!Procs.JPEGRead(Handle, data, len, &width, &height)) return drFailed;
  // A library without scaled reads (before 1.1) decodes the full picture.
  const int32_t scale = ChooseJPEGScaleDenominator(width, height, MinimumPictureWidth(), MinimumPictureHeight());
  if (scale > 1 && Procs.JPEGReadScaled && !Procs.JPEGReadScaled(Handle, data, len, scale, &width, &height)) {
    return drFailed;
  }
  if (height <= 0 || !SizeDecoderOutput(*Output, width, -height, 24)) return drFailed;
  if (!Procs.JPEGDecode(Handle, data, len, Output->Bits())) return drFailed;
  PostProcessFrame(*Output);
  return drOK;
}

TDecodeResult TVideoDecoderJPEGNative::DecodeVideoFrame(const TVideoFrame& VideoFrame, TFastDIB* Output) {
  if (!Output || !HasData(VideoFrame)) return drFailed;
  // The frame is read in place; libjpeg sees its first byte, metadata block or not.
  if (!Image.LoadFromMemory(VideoFrame.Data, static_cast<size_t>(VideoFrame.Len))) return drFailed;
  const int bits = Image.PixelBits();
  if (bits != 8 && bits != 24) return drFailed;
  // The cap holds for the picture in the frame, whatever scale it is decoded at: the
  // entropy data of all its pixels is read either way.
  const int width = Image.Width(), height = Image.Height();
  if (int64_t{width} * height > kMaxDecodedPixels) return drFailed;
  const int32_t scale = ChooseJPEGScaleDenominator(width, height, MinimumPictureWidth(), MinimumPictureHeight());
  if (scale > 1 && !Image.SetScale(scale)) return drFailed;
  if (!SizeDecoderOutput(*Output, Image.Width(), Image.Height(), bits)) return drFailed;
  if (bits == 8) Output->MakeGreyPalette();
  if (!Image.DecodeInto(*Output)) return drFailed;
  PostProcessFrame(*Output);
  return drOK;
}

}  // namespace ostravix
