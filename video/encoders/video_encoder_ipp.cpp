/*
 * One class serves both MPEG-4 and H.264; the two subclasses differ only in the procedure set they
 * take and in the frame type codes given to intra and predicted frames. The constructor takes a
 * library handle only when the procedure set is complete. Each encode sets up the parameters until
 * the library accepts them, scales the picture, and has the library encode it. The encoded bytes
 * are then fetched into the room the target reserved.
 */
#include "video/encoders/video_encoder_ipp.h"

namespace ostravix {

TVideoEncoderIPP::TVideoEncoderIPP(const TVideoEncodingParameters& AEncodingParameters,
                                   const TIPPEncoderProcs& AProcs, TEncodedFrameTypes AFrameTypes)
    : TVideoEncoder(AEncodingParameters), Procs(AProcs), FrameTypes(AFrameTypes) {
  // Without a complete procedure set, Handle stays null and every encode answers
  // erLibraryNotLoaded.
  if (Procs.Complete()) Handle = Procs.CreateEncoder();
}

TVideoEncoderIPP::~TVideoEncoderIPP() {
  if (Handle) Procs.FreeEncoder(Handle);
}

bool TVideoEncoderIPP::SetUpParameters(const TFastDIB& Bitmap) {
  // Once the parameters are accepted, this returns true at once. After a refusal, ParametersSet
  // stays false and the next picture tries again, while the size stays as first fitted.
  if (ParametersSet || !Handle) return ParametersSet;
  FitEncodingSize(Bitmap);
  const TVideoEncodingParameters& p = EncodingParameters_;
  // Rate control is passed as 1 for bitrate and 0 for quality.
  ParametersSet = Procs.SetGeneralEncodingParameters(Handle, p.Width, p.Height, p.FrameRate,
                                                     p.RateControl == rcBitrate ? 1 : 0, p.Bitrate, p.Quality,
                                                     p.IDistance) != 0;
  return ParametersSet;
}

TEncodeResult TVideoEncoderIPP::EncodeInto(const TFastDIB& Bitmap, TEncodeTarget& Target, uint16_t& FrameType) {
  if (!Handle) return erLibraryNotLoaded;
  if (!SetUpParameters(Bitmap)) return erNotInitialized;
  const TFastDIB* scaled = ScaleToEncodingSize(Bitmap);
  if (!scaled) return erError;
  // The room reserved is the scaled picture's raw pixel size, so the encoded frame must fit within
  // it.
  const int32_t capacity = static_cast<int32_t>(scaled->ImageSize());
  uint8_t* dest = Target.Reserve(capacity);
  // size starts at the capacity, and EncodeData replaces it with the encoded length.
  int32_t size = capacity;
  int32_t kind = 0;
  // A length beyond the room would have the library write past it.
  if (!dest || Procs.EncodeData(Handle, scaled->Bits(), capacity, &size) != 0 || size < 0 || size > capacity ||
      !Procs.GetEncodedData(Handle, dest, size, &kind)) {
    // Any failure restores the target's length from before this call.
    Target.Abandon();
    return erError;
  }
  Target.Commit(size);
  // Library kinds other than 1 and 2 give frame type 0; for example, H.264 kind 2 gives 301.
  FrameType = kind == 1 ? FrameTypes.Intra : kind == 2 ? FrameTypes.Predicted : 0;
  return erOK;
}

TVideoEncoderMPEG4IPP::TVideoEncoderMPEG4IPP(const TVideoEncodingParameters& AEncodingParameters)
    : TVideoEncoderMPEG4IPP(AEncodingParameters, CodecSelection().MPEG4Encoder.Procs) {}

TVideoEncoderMPEG4IPP::TVideoEncoderMPEG4IPP(const TVideoEncodingParameters& AEncodingParameters,
                                             const TIPPEncoderProcs& AProcs)
    : TVideoEncoderIPP(AEncodingParameters, AProcs, {.Intra = 101, .Predicted = 102}) {}

TVideoEncoderH264IPP::TVideoEncoderH264IPP(const TVideoEncodingParameters& AEncodingParameters)
    : TVideoEncoderH264IPP(AEncodingParameters, CodecSelection().H264Encoder.Procs) {}

TVideoEncoderH264IPP::TVideoEncoderH264IPP(const TVideoEncodingParameters& AEncodingParameters,
                                           const TIPPEncoderProcs& AProcs)
    : TVideoEncoderIPP(AEncodingParameters, AProcs, {.Intra = 300, .Predicted = 301}) {}

}  // namespace ostravix
