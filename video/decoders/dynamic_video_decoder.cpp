#include "video/decoders/dynamic_video_decoder.h"

#include <algorithm>

namespace ostravix {
namespace {

// More failed key frames than this since the last success and the next key frame gets a
// new decoder.
constexpr int32_t kMaxKeyFrameFailures = 3;

bool Supports(TVideoFrameTypes frames, uint16_t frameType) {
  return std::find(frames.begin(), frames.end(), frameType) != frames.end();
}

// An activated and ready instance of the type's class, or null. A class that raises while
// it is made or asked is passed over like one that is not ready.
std::unique_ptr<TVideoDecoder> CreateReadyDecoder(TVideoDecoderType decoderType) {
  try {
    std::unique_ptr<TVideoDecoder> decoder = CreateActivatedVideoDecoder(decoderType);
    if (decoder && decoder->IsReady()) return decoder;
  } catch (...) {
  }
  return nullptr;
}

}  // namespace

TDynamicVideoDecoder::~TDynamicVideoDecoder() { FreeDecoder(); }

void TDynamicVideoDecoder::FreeDecoder() {
  // Detached first, so nothing reaches a decoder that is being destroyed.
  std::unique_ptr<TVideoDecoder> decoder = std::move(Decoder_);
  DecoderClass_ = nullptr;
  decoder.reset();
}

std::unique_ptr<TVideoDecoder> TDynamicVideoDecoder::ChooseDecoder(const TVideoFrame& VideoFrame,
                                                                   const TVideoDecoderClass*& DecoderClass) {
  for (const TVideoDecoderEntry& entry : VideoDecoderPreferenceOrder) {
    if (!Supports(VideoDecoderSupportedFrames(entry.DecoderType), VideoFrame.FrameType)) continue;
    std::unique_ptr<TVideoDecoder> decoder = CreateReadyDecoder(entry.DecoderType);
    if (decoder) {
      DecoderClass = GetVideoDecoderClass(entry.DecoderType);
      return decoder;
    }
  }
  DecoderClass = nullptr;
  return nullptr;
}

bool TDynamicVideoDecoder::PrepareDecoder(const TVideoFrame& VideoFrame) {
  const uint16_t frameType = VideoFrame.FrameType;
  if (Decoder_ && !Supports(DecoderClass_->GetSupportedFrames(), frameType)) FreeDecoder();
  const bool keyFrame = IsKeyFrameType(frameType);
  if (Decoder_ && keyFrame && Decoder_->RecreateRequested()) FreeDecoder();
  if (Decoder_ && keyFrame && FailCount_ > kMaxKeyFrameFailures) FreeDecoder();
  if (!Decoder_) {
    Decoder_ = ChooseDecoder(VideoFrame, DecoderClass_);
    FailCount_ = 0;
    if (Decoder_) Decoder_->SetMinimumPictureSize(MinimumWidth_, MinimumHeight_);
  }
  return Decoder_ != nullptr;
}

TDecodeResult TDynamicVideoDecoder::DecodeVideoFrame(const TVideoFrame& VideoFrame, TFastDIB* Output) {
  if (!PrepareDecoder(VideoFrame)) return drFailed;
  TDecodeResult result;
  try {
    result = Decoder_->DecodeVideoFrame(VideoFrame, Output);
  } catch (...) {
    result = drFailed;
  }
  if (result == drOK) {
    FailCount_ = 0;
  } else if (IsKeyFrameType(VideoFrame.FrameType)) {
    ++FailCount_;
  }
  return result;
}

void TDynamicVideoDecoder::SetMinimumPictureSize(int32_t Width, int32_t Height) {
  MinimumWidth_ = Width;
  MinimumHeight_ = Height;
  if (Decoder_) Decoder_->SetMinimumPictureSize(Width, Height);
}

int32_t TDynamicVideoDecoder::GetFrameDecodingLatency() const {
  return Decoder_ ? Decoder_->GetFrameDecodingLatency() : 0;
}

}  // namespace ostravix
