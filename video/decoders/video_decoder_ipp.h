// The decoders over the product line's IPP codec libraries: H.263, H.264 and MPEG-4 through
// the procedure set the codec choice took for each (video/decoders/codec_selection.h). They write
// 24-bit top-down pictures straight into the output bitmap. None of those libraries exists
// on Linux, so as shipped these decoders are never ready.
#pragma once

#include "video/decoders/codec_selection.h"
#include "video/decoders/decoder_activation.h"
#include "video/decoders/video_decoder.h"

namespace ostravix {

class TVideoDecoderIPP : public TVideoDecoder {
public:
  ~TVideoDecoderIPP() override;

  bool IsReady() override { return Handle != nullptr; }
  // The library decodes into Output sized as the last picture was (empty before the
  // first); when the picture turns out to have another size, Output is resized and the
  // same data decoded again.
  TDecodeResult DecodeVideoFrame(const TVideoFrame& VideoFrame, TFastDIB* Output) override;

protected:
  // Takes a decoder handle when the set is available and GetActivated answers true.
  TVideoDecoderIPP(const TIPPDecoderSet& Set, bool (*GetActivated)());

  // Where in the frame's data the library's data starts; -1: nowhere.
  virtual int32_t FindDataStart(const uint8_t* /*Data*/, int32_t /*Len*/) { return 0; }
  // Runs after a first decode that went on.
  virtual void AfterDecode() {}

  TIPPDecoderProcs Procs;
  void* Handle = nullptr;

private:
  // Sizes Output to the last known picture.
  bool SizeOutput(TFastDIB& Output) const;

  TCodecVideoParameters Parameters;
};

class TVideoDecoderH263IPP : public TVideoDecoderIPP {
public:
  TVideoDecoderH263IPP();
  TVideoDecoderH263IPP(const TIPPDecoderSet& Set, bool (*GetActivated)());

  static bool GetDecoderActivated() { return ReadDecoderActivation("VideoDecoder_H263_IPP_Activated"); }
  static TBitmapOrientation GetBitmapOrientation() { return boTopDown; }
  static TVideoCompressionType GetCompressionType() { return vcH263; }
  static TVideoFrameTypes GetSupportedFrames();
  static TVideoDecoderType GetDecoderType() { return vdH263IPP; }
  // The file the codec choice took the procedures from.
  static TStringArray GetDecoderFiles();
};

class TVideoDecoderMPEG4IPP : public TVideoDecoderIPP {
public:
  TVideoDecoderMPEG4IPP();
  TVideoDecoderMPEG4IPP(const TIPPDecoderSet& Set, bool (*GetActivated)());

  static bool GetDecoderActivated() { return ReadDecoderActivation("VideoDecoder_MPEG4_IPP_Activated"); }
  static TBitmapOrientation GetBitmapOrientation() { return boTopDown; }
  static TVideoCompressionType GetCompressionType() { return vcMPEG4; }
  static TVideoFrameTypes GetSupportedFrames();
  static TVideoDecoderType GetDecoderType() { return vdMPEG4IPP; }
  static TStringArray GetDecoderFiles();
};

// Hands the library the frame from its first start code, and applies a changed decoding
// speed after a decode (nothing in the system changes it).
class TVideoDecoderH264IPP : public TVideoDecoderIPP {
public:
  TVideoDecoderH264IPP();
  TVideoDecoderH264IPP(const TIPPDecoderSet& Set, bool (*GetActivated)());

  static bool GetDecoderActivated() { return ReadDecoderActivation("VideoDecoder_H264_IPP_Activated"); }
  static TBitmapOrientation GetBitmapOrientation() { return boTopDown; }
  static TVideoCompressionType GetCompressionType() { return vcH264; }
  static TVideoFrameTypes GetSupportedFrames();
  static TVideoDecoderType GetDecoderType() { return vdH264IPP; }
  static TStringArray GetDecoderFiles();

  int32_t AppliedDecodingSpeed = 0;
  int32_t DecodingSpeed = 0;

protected:
  int32_t FindDataStart(const uint8_t* Data, int32_t Len) override;
  void AfterDecode() override;
};

}  // namespace ostravix
