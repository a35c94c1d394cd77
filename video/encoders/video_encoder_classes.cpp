// The encoder types and their classes.
#include "video/encoders/video_encoder.h"
#include "video/encoders/video_encoder_ipp.h"
#include "video/encoders/video_encoder_jpeg.h"

namespace ostravix {
namespace {

// Pairs the type's static GetCompressionType with a lambda that builds it; the lambda captures
// nothing, so it converts to the plain function pointer the struct holds.
template <class T>
constexpr TVideoEncoderClass ClassOf() {
  return {T::GetCompressionType,
          [](const TVideoEncodingParameters& parameters) -> std::unique_ptr<TVideoEncoder> {
            return std::make_unique<T>(parameters);
          }};
}

// The index is the encoder type minus one, so this order must follow the type numbers.
constexpr TVideoEncoderClass kEncoderClasses[] = {
    ClassOf<TVideoEncoderJPEGIPP>(),   // 1
    ClassOf<TVideoEncoderJPEGNative>(),  // 2
    ClassOf<TVideoEncoderMPEG4IPP>(),  // 3
    ClassOf<TVideoEncoderH264IPP>(),   // 4
};

}  // namespace

const TVideoEncoderClass* GetVideoEncoderClass(int32_t EncoderType) {
  // Type 0, negative types and 5 or more all answer null.
  if (EncoderType < 1 || EncoderType > int32_t(std::size(kEncoderClasses))) return nullptr;
  return &kEncoderClasses[EncoderType - 1];
}

std::unique_ptr<TVideoEncoder> CreateVideoEncoderOfType(int32_t EncoderType,
                                                        const TVideoEncodingParameters& Parameters) {
  const TVideoEncoderClass* encoderClass = GetVideoEncoderClass(EncoderType);
  return encoderClass ? encoderClass->Create(Parameters) : nullptr;
}

}  // namespace ostravix
