// The three JPEG decoders, tried in this order for frame types 1, 10 and 11: over the
// Intel JPEG Library 1.5 (types 1 and 10 only), over the JPEG codec library, and over
// libjpeg-turbo, which needs no outside library and so always works. The first two read
// and skip the frame's metadata block; the native decoder hands the whole frame to libjpeg.
#pragma once

#include "platform/jpeg_image.h"
#include "video/decoders/decoder_activation.h"
#include "video/decoders/video_decoder.h"
#include "video/libraries/codec_jpeg_library.h"

namespace ostravix {

// A bottom-up bitmap: 8-bit with the grey palette for a greyscale JPEG, else 24-bit.
// Always the full picture: a minimum picture size is not used.
class TVideoDecoderJPEGIJL15 : public TVideoDecoder {
public:
  // The library is loaded and the class activated (the switch is asked again).
  bool IsReady() override;
  TDecodeResult DecodeVideoFrame(const TVideoFrame& VideoFrame, TFastDIB* Output) override;

  static bool GetDecoderActivated() { return ReadDecoderActivation("VideoDecoder_JPEG_IJL15_Activated"); }
  static TBitmapOrientation GetBitmapOrientation() { return boBottomUp; }
  static TVideoCompressionType GetCompressionType() { return vcJPEG; }
  static TVideoFrameTypes GetSupportedFrames();
  static TVideoDecoderType GetDecoderType() { return vdJPEGIJL15; }
  static TStringArray GetDecoderFiles() { return {"IJL15fix.dll"}; }
};

// A top-down 24-bit bitmap, written by the library straight into its pixel memory. With a
// minimum picture size and a library that reads scaled (1.1 on), decoded at the largest DCT
// scale whose picture still reaches that size.
class TVideoDecoderJPEGIPP : public TVideoDecoder {
public:
  // Takes a decoder handle when the library is loaded and the class activated.
  TVideoDecoderJPEGIPP();
  ~TVideoDecoderJPEGIPP() override;

  bool IsReady() override { return Handle != nullptr; }
  TDecodeResult DecodeVideoFrame(const TVideoFrame& VideoFrame, TFastDIB* Output) override;

  static bool GetDecoderActivated() { return ReadDecoderActivation("VideoDecoder_JPEG_IPP_Activated"); }
  static TBitmapOrientation GetBitmapOrientation() { return boTopDown; }
  static TVideoCompressionType GetCompressionType() { return vcJPEG; }
  static TVideoFrameTypes GetSupportedFrames();
  static TVideoDecoderType GetDecoderType() { return vdJPEGIPP; }
  static TStringArray GetDecoderFiles() { return {"QRV32CodecJPEG.dll"}; }

private:
  // Copied, so the handle is freed with the library's own procedure.
  TCodecJPEGEntries Procs;
  void* Handle = nullptr;
};

// A bottom-up bitmap, 24-bit or (greyscale JPEG) 8-bit, decoded straight into its rows;
// with a minimum picture size, at the largest DCT scale whose picture still reaches it.
class TVideoDecoderJPEGNative : public TVideoDecoder {
public:
  bool IsReady() override { return true; }
  TDecodeResult DecodeVideoFrame(const TVideoFrame& VideoFrame, TFastDIB* Output) override;

  static bool GetDecoderActivated() { return ReadDecoderActivation("VideoDecoder_JPEG_Native_Activated"); }
  static TBitmapOrientation GetBitmapOrientation() { return boBottomUp; }
  static TVideoCompressionType GetCompressionType() { return vcJPEG; }
  static TVideoFrameTypes GetSupportedFrames();
  static TVideoDecoderType GetDecoderType() { return vdJPEGNative; }

private:
  TJPEGImage Image;  // reused from frame to frame
};

}  // namespace ostravix
