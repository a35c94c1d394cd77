/*
 * Holds the base decoder's behaviour and the free functions that look classes up in the table,
 * size output and skip the metadata block in front of a frame.
 */
#include "video/decoders/video_decoder.h"

#include <typeinfo>

namespace ostravix {

TDecodeResult TVideoDecoder::DecodeVideoFrame(const TVideoFrame&, TFastDIB*) { return drFailed; }

void TVideoDecoder::PostProcessFrame(TFastDIB& Bitmap) {
  TVideoPostProcessingFilters filters;
  for (int32_t i = 0; i < FrameMetadata.Count(); ++i) {
    // Exactly this class: an item type of its own derived from it asks for nothing.
    const TVideoFrameMetadata& item = *FrameMetadata.Items(i);
    // typeid compares the dynamic types, so a subclass of the interlace item is not counted.
    if (typeid(item) == typeid(TVideoFrameMetadataFrameInterlace)) filters.Include(pfFrameInterlace);
  }
  PostProcessing.ApplyPostProcessing(Bitmap, filters);
}

bool SizeDecoderOutput(TFastDIB& Output, int32_t Width, int32_t Height, int BitCount) {
  // Widened before negating, so a Height of INT32_MIN gives a positive row count without overflow.
  const int64_t rows = Height < 0 ? -int64_t{Height} : Height;
  // The product is computed in 64 bits; 8192 x 8193 is 67,117,056 pixels, above the limit of
  // 67,108,864, and refused.
  if (Width <= 0 || rows == 0 || Width * rows > kMaxDecodedPixels) return false;
  return Output.SetSize(Width, Height, BitCount);
}

bool TVideoDecoder::SkipFrameMetadata(const uint8_t*& Data, int32_t& Len) {
  const int32_t blockSize = ParseVideoFrameMetadata(Data, Len, &FrameMetadata);
  // Zero or below means no block was read; Data and Len are then left as they were.
  if (blockSize > 0) {
    Data += blockSize;
    Len -= blockSize;
  }
  return Len > 0;
}

void GetVideoDecoderSupportedFrames(TVideoDecoderType DecoderType, TVideoFrameTypeSet& Frames) {
  const TVideoFrameTypes frames = VideoDecoderSupportedFrames(DecoderType);
  Frames.assign(frames.begin(), frames.end());
}

TVideoFrameTypes VideoDecoderSupportedFrames(TVideoDecoderType DecoderType) {
  const TVideoDecoderClass* decoderClass = GetVideoDecoderClass(DecoderType);
  return decoderClass ? decoderClass->GetSupportedFrames() : TVideoFrameTypes();
}

std::unique_ptr<TVideoDecoder> CreateActivatedVideoDecoder(TVideoDecoderType DecoderType) {
  const TVideoDecoderClass* decoderClass = GetVideoDecoderClass(DecoderType);
  if (!decoderClass || !decoderClass->GetDecoderActivated()) return nullptr;
  return decoderClass->Create();
}

}  // namespace ostravix
