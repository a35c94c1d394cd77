// The MxPEG decoder (frame types 500 and 501) over the MxPEG codec library, which lies
// outside the system. Each frame's marker structure is checked first; a frame that cannot
// be followed is kept in "MxPEGDebug" for diagnosis and answered drFailed.
#pragma once

#include "video/decoders/decoder_activation.h"
#include "video/decoders/video_decoder.h"
#include "video/libraries/mxpeg_library.h"

namespace ostravix {

// A bottom-up 24-bit bitmap, copied from the library's picture.
class TVideoDecoderMxPEG : public TVideoDecoder {
public:
  // Takes a decoder handle when the library is loaded and the class activated.
  explicit TVideoDecoderMxPEG(bool Activated = GetDecoderActivated());
  ~TVideoDecoderMxPEG() override;

  bool IsReady() override { return Handle != nullptr; }
  TDecodeResult DecodeVideoFrame(const TVideoFrame& VideoFrame, TFastDIB* Output) override;

  static bool GetDecoderActivated() { return ReadDecoderActivation("VideoDecoder_MXPEG_Activated"); }
  static TBitmapOrientation GetBitmapOrientation() { return boBottomUp; }
  static TVideoCompressionType GetCompressionType() { return vcMxPEG; }
  static TVideoFrameTypes GetSupportedFrames();
  static TVideoDecoderType GetDecoderType() { return vdMxPEG; }
  static TStringArray GetDecoderFiles() { return {"QRV32CodecMxPEG.dll"}; }

private:
  // Copied, so the handle is freed with the library's own procedure.
  TCodecMxPEGEntries Procs;
  void* Handle = nullptr;
};

}  // namespace ostravix
