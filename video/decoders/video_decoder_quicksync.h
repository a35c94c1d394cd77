// The H.264 and H.265 decoders on Intel graphics, over the system's hardware decoder
// library, whose NV12 pictures the image-utility library converts to 24-bit BGR. They are
// activated only while the QuickSync master switch is on, which it never is in this
// system; tests pass the activation to the constructor.
#pragma once

#include "video/decoders/decoder_activation.h"
#include "video/decoders/video_decoder.h"
#include "video/libraries/quicksync_library.h"

namespace ostravix {

// A top-down 24-bit bitmap, converted before the call returns (the library's picture is
// valid only until its next call on the handle).
class TVideoDecoderQuickSync : public TVideoDecoder {
public:
  ~TVideoDecoderQuickSync() override;

  bool IsReady() override { return Handle != nullptr; }
  TDecodeResult DecodeVideoFrame(const TVideoFrame& VideoFrame, TFastDIB* Output) override;

protected:
  // Takes a handle for Codec (QRV_QUICKSYNC_CODEC_H264 or _H265) when the library is
  // loaded and Activated holds.
  TVideoDecoderQuickSync(int32_t Codec, bool Activated);

private:
  // The offset of the first start code the library is handed from; -1 when none.
  int FirstStartCode(const uint8_t* Data, int32_t Len) const;

  const int32_t Codec;
  // Copied, so the handle is freed with the library's own procedure.
  TQuickSyncEntries Procs;
  void* Handle = nullptr;
};

class TVideoDecoderH264QuickSync : public TVideoDecoderQuickSync {
public:
  explicit TVideoDecoderH264QuickSync(bool Activated = GetDecoderActivated())
      : TVideoDecoderQuickSync(QRV_QUICKSYNC_CODEC_H264, Activated) {}

  int32_t GetFrameDecodingLatency() override { return 1; }

  static bool GetDecoderActivated() {
    return ReadHardwareDecoderActivation(QuickSyncDecodingEnabled, QuickSyncH264DecodingEnabled,
                                         "VideoDecoder_H264_QuickSync_Activated");
  }
  static TBitmapOrientation GetBitmapOrientation() { return boTopDown; }
  static TVideoCompressionType GetCompressionType() { return vcH264; }
  static TVideoFrameTypes GetSupportedFrames();
  static TVideoDecoderType GetDecoderType() { return vdH264QuickSync; }
  static TStringArray GetDecoderFiles() { return {"QRV32QuickSync.dll", "QRV32ImageUtils.dll"}; }
};

class TVideoDecoderH265QuickSync : public TVideoDecoderQuickSync {
public:
  explicit TVideoDecoderH265QuickSync(bool Activated = GetDecoderActivated())
      : TVideoDecoderQuickSync(QRV_QUICKSYNC_CODEC_H265, Activated) {}

  static bool GetDecoderActivated() {
    return ReadHardwareDecoderActivation(QuickSyncDecodingEnabled, QuickSyncH265DecodingEnabled,
                                         "VideoDecoder_H265_QuickSync_Activated");
  }
  static TBitmapOrientation GetBitmapOrientation() { return boTopDown; }
  static TVideoCompressionType GetCompressionType() { return vcH265; }
  static TVideoFrameTypes GetSupportedFrames();
  static TVideoDecoderType GetDecoderType() { return vdH265QuickSync; }
  static TStringArray GetDecoderFiles() { return {"QRV32QuickSync.dll", "QRV32ImageUtils.dll"}; }
};

}  // namespace ostravix
