// The MPEG-4 (type 3) and H.264 (type 4) encoders over the encoder procedures of the
// product line's codec libraries, as chosen in the deferred initialization. Without the
// library they answer erLibraryNotLoaded; while the library refuses the parameters,
// erNotInitialized (the set-up is tried again on every picture).
#pragma once

#include "video/decoders/codec_selection.h"
#include "video/encoders/video_encoder.h"

namespace ostravix {

// The frame type codes of the library's frame kinds 1 (intra) and 2 (predicted).
struct TEncodedFrameTypes {
  uint16_t Intra;
  uint16_t Predicted;
};

class TVideoEncoderIPP : public TVideoEncoder {
public:
  ~TVideoEncoderIPP() override;

  bool HasHandle() const { return Handle != nullptr; }

protected:
  // Takes an encoder handle when the procedures are all there.
  TVideoEncoderIPP(const TVideoEncodingParameters& AEncodingParameters, const TIPPEncoderProcs& AProcs,
                   TEncodedFrameTypes AFrameTypes);

private:
  // Fits the size and hands the parameters to the library, until it accepts them.
  bool SetUpParameters(const TFastDIB& Bitmap);
  TEncodeResult EncodeInto(const TFastDIB& Bitmap, TEncodeTarget& Target, uint16_t& FrameType) override;

  TIPPEncoderProcs Procs;
  TEncodedFrameTypes FrameTypes;
  void* Handle = nullptr;
  bool ParametersSet = false;
};

class TVideoEncoderMPEG4IPP : public TVideoEncoderIPP {
public:
  // Over the process-wide choice of MPEG-4 encoder procedures.
  explicit TVideoEncoderMPEG4IPP(const TVideoEncodingParameters& AEncodingParameters);
  TVideoEncoderMPEG4IPP(const TVideoEncodingParameters& AEncodingParameters, const TIPPEncoderProcs& AProcs);
  static TVideoCompressionType GetCompressionType() { return vcMPEG4; }
};

class TVideoEncoderH264IPP : public TVideoEncoderIPP {
public:
  explicit TVideoEncoderH264IPP(const TVideoEncodingParameters& AEncodingParameters);
  TVideoEncoderH264IPP(const TVideoEncodingParameters& AEncodingParameters, const TIPPEncoderProcs& AProcs);
  static TVideoCompressionType GetCompressionType() { return vcH264; }
};

}  // namespace ostravix
