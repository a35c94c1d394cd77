// TDynamicVideoDecoder: what an analytics session owns to decode its frames. It picks the
// first activated and ready decoder class for the frame type at hand (in the order of
// VideoDecoderPreferenceOrder), keeps the decoder while frames of its types keep coming,
// and frees it and chooses again when a frame type leaves the decoder's set, or at a key
// frame once the decoder asked to be re-created or failed on more than three key frames
// since its last success.
//
// At steady state a frame costs a look at the decoder's frame types and the decode; the
// decoder and the caller's bitmap are reused. Used by one thread at a time; no lock.
#pragma once

#include <cstdint>
#include <memory>

#include "core/serialization/video_frame.h"
#include "platform/fast_dib.h"
#include "video/decoders/video_decoder.h"

namespace ostravix {

class TDynamicVideoDecoder {
public:
  TDynamicVideoDecoder() = default;
  ~TDynamicVideoDecoder();
  TDynamicVideoDecoder(const TDynamicVideoDecoder&) = delete;
  TDynamicVideoDecoder& operator=(const TDynamicVideoDecoder&) = delete;

  // Brings the decoder in line with the frame; whether a decoder is present afterwards.
  bool PrepareDecoder(const TVideoFrame& VideoFrame);
  // Prepares and decodes. drFailed without a decoder (the failure count unchanged) or when
  // the decoder raises. A result other than drOK on a key frame counts as a failure; drOK
  // clears the count.
  TDecodeResult DecodeVideoFrame(const TVideoFrame& VideoFrame, TFastDIB* Output);
  // The decoder's latency; 0 without one.
  int32_t GetFrameDecodingLatency() const;

  // The smallest picture the caller needs (see TVideoDecoder::SetMinimumPictureSize):
  // handed to the present decoder and to every decoder chosen later.
  void SetMinimumPictureSize(int32_t Width, int32_t Height);

  TVideoDecoder* Decoder() const { return Decoder_.get(); }
  int32_t FailCount() const { return FailCount_; }

private:
  // The first activated and ready decoder for the frame type, with its class; null when
  // none is. Instances that are not ready are freed on the way.
  static std::unique_ptr<TVideoDecoder> ChooseDecoder(const TVideoFrame& VideoFrame,
                                                      const TVideoDecoderClass*& DecoderClass);
  void FreeDecoder();

  std::unique_ptr<TVideoDecoder> Decoder_;
  const TVideoDecoderClass* DecoderClass_ = nullptr;  // what Decoder_ was made from
  int32_t FailCount_ = 0;
  int32_t MinimumWidth_ = 0;
  int32_t MinimumHeight_ = 0;
};

}  // namespace ostravix
