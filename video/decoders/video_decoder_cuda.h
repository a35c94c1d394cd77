// The GPU decoders: H.264 and H.265 through the codec library on an NVIDIA GPU, chosen by
// the GPU manager (video/decoders/cuda_manager.h). The master switch CudaDecodingEnabled is off, so
// the server never activates them; they are built and tested all the same.
//
// At each key frame a decoder reads the picture size from the stream's parameter sets and
// gets a fresh codec, on the same GPU, when the size changed.
#pragma once

#include "video/bitstream/h264_stream_parser.h"
#include "video/bitstream/h265_parser.h"
#include "video/decoders/video_decoder_ffmpeg.h"

namespace ostravix {

class TVideoDecoderH264Cuda : public TVideoDecoderH264FFMPEG {
public:
  TVideoDecoderH264Cuda();
  explicit TVideoDecoderH264Cuda(const TFFMPEGDecoderSetup& Setup);

  TDecodeResult DecodePacket(uint16_t FrameType, const uint8_t* Data, int32_t Len, TFastDIB& Output) override;

  static bool GetDecoderActivated() {
    return ReadHardwareDecoderActivation(CudaDecodingEnabled, CudaH264DecodingEnabled,
                                         "VideoDecoder_H264_CUDA_Activated");
  }
  static TVideoDecoderType GetDecoderType() { return vdH264Cuda; }

private:
  TH264StreamParser Parser;
};

class TVideoDecoderH265Cuda : public TVideoDecoderH265FFMPEG {
public:
  TVideoDecoderH265Cuda();
  explicit TVideoDecoderH265Cuda(const TFFMPEGDecoderSetup& Setup);

  TDecodeResult DecodePacket(uint16_t FrameType, const uint8_t* Data, int32_t Len, TFastDIB& Output) override;

  static bool GetDecoderActivated() {
    return ReadHardwareDecoderActivation(CudaDecodingEnabled, CudaH265DecodingEnabled,
                                         "VideoDecoder_H265_CUDA_Activated");
  }
  static TVideoDecoderType GetDecoderType() { return vdH265Cuda; }

private:
  TH265Parser Parser;
};

}  // namespace ostravix
