/*
 * Adds a key-frame step to the H.264 and H.265 library decoders. Each key frame is run through a
 * freshly reset stream parser, and the picture size it reads goes to KeyFrameSize. KeyFrameSize
 * replaces the codec when the size changed, and only then does the inherited DecodePacket decode
 * the frame. Because of this order, a new codec always starts on the key frame that announced the
 * new size.
 */
#include "video/decoders/video_decoder_cuda.h"

namespace ostravix {

// Both default constructors take this class's own activation switch rather than the plain library
// class's. They also pass the GPU codec type to the base, which then takes its GPU path.
TVideoDecoderH264Cuda::TVideoDecoderH264Cuda()
    : TVideoDecoderH264Cuda(DefaultFFMPEGDecoderSetup<TVideoDecoderH264Cuda>()) {}
TVideoDecoderH264Cuda::TVideoDecoderH264Cuda(const TFFMPEGDecoderSetup& Setup)
    : TVideoDecoderH264FFMPEG(TVideoCodecType::vcH264Cuda, Setup) {}

TDecodeResult TVideoDecoderH264Cuda::DecodePacket(uint16_t FrameType, const uint8_t* Data, int32_t Len,
                                                  TFastDIB& Output) {
  if (IsKeyFrameType(FrameType)) {
    Parser.Reset();
    Parser.AddH264Frame(Data, Len, TDateTime(0), 0);
    KeyFrameSize(Parser.SPS().GetWidth(), Parser.SPS().GetHeight());
  }
  return TVideoDecoderH264FFMPEG::DecodePacket(FrameType, Data, Len, Output);
}

TVideoDecoderH265Cuda::TVideoDecoderH265Cuda()
    : TVideoDecoderH265Cuda(DefaultFFMPEGDecoderSetup<TVideoDecoderH265Cuda>()) {}
TVideoDecoderH265Cuda::TVideoDecoderH265Cuda(const TFFMPEGDecoderSetup& Setup)
    : TVideoDecoderH265FFMPEG(TVideoCodecType::vcH265Cuda, Setup) {}

TDecodeResult TVideoDecoderH265Cuda::DecodePacket(uint16_t FrameType, const uint8_t* Data, int32_t Len,
                                                  TFastDIB& Output) {
  if (IsKeyFrameType(FrameType)) {
    Parser.Reset();
    Parser.AddH265Data(Data, Len, true, TDateTime(0));
    KeyFrameSize(Parser.GetWidth(), Parser.GetHeight());
  }
  return TVideoDecoderH265FFMPEG::DecodePacket(FrameType, Data, Len, Output);
}

}  // namespace ostravix
