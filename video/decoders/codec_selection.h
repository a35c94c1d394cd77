// Which library serves H.263, H.264 and MPEG-4: the codec-specific library when it is
// loaded, else the common "QRVDecoders.dll". Chosen once, in the deferred initialization
// (H.263, then H.264, then MPEG-4); before that no codec is available. Encoders come only
// from the codec-specific H.264 and MPEG-4 libraries.
//
// A set is taken only when its library exports every procedure the decoders or encoders
// call (the decoding-speed procedure of H.264 may be missing), so no user ever calls
// through a null procedure; a library lacking one is passed over as if absent.
#pragma once

#include "core/base/types.h"
#include "video/libraries/codec_libraries.h"

namespace ostravix {

struct TIPPDecoderProcs {
  TCodecCreateDecoder CreateDecoder = nullptr;
  TCodecFreeDecoder FreeDecoder = nullptr;
  TCodecDecodeData DecodeData = nullptr;
  TCodecGetVideoParameters GetVideoParameters = nullptr;
  TCodecChangeDecodingSpeed ChangeVideoDecodingSpeed = nullptr;  // H.264 only; may be null

  bool Complete() const { return CreateDecoder && FreeDecoder && DecodeData && GetVideoParameters; }
};

struct TIPPEncoderProcs {
  TCodecCreateEncoder CreateEncoder = nullptr;
  TCodecFreeEncoder FreeEncoder = nullptr;
  TCodecSetGeneralEncodingParameters SetGeneralEncodingParameters = nullptr;
  TCodecEncodeData EncodeData = nullptr;
  TCodecGetEncodedData GetEncodedData = nullptr;

  bool Complete() const {
    return CreateEncoder && FreeEncoder && SetGeneralEncodingParameters && EncodeData && GetEncodedData;
  }
};

// The chosen procedures of one codec, and the file that supplied them.
template <class P>
struct TCodecProcSet {
  P Procs;
  bool Available = false;
  String LibraryName;  // "" while not available
};

using TIPPDecoderSet = TCodecProcSet<TIPPDecoderProcs>;
using TIPPEncoderSet = TCodecProcSet<TIPPEncoderProcs>;

struct TCodecSelection {
  TIPPDecoderSet H263Decoder;
  TIPPDecoderSet H264Decoder;
  TIPPDecoderSet MPEG4Decoder;
  TIPPEncoderSet H264Encoder;
  TIPPEncoderSet MPEG4Encoder;
};

// The process-wide choice, filled by the deferred initialization.
TCodecSelection& CodecSelection();

// The three steps of the deferred initialization, over the process-wide bindings.
void SelectH263DecoderLibrary();
void SelectH264CodecLibraries();
void SelectMPEG4CodecLibraries();

// The same over given bindings, into a given choice.
void SelectH263DecoderLibrary(const TCodecH263Library& h263, const TDecodersLibrary& decoders,
                              TCodecSelection& selection);
void SelectH264CodecLibraries(const TCodecH264Library& h264, const TDecodersLibrary& decoders,
                              TCodecSelection& selection);
void SelectMPEG4CodecLibraries(const TCodecMPEG4Library& mpeg4, const TDecodersLibrary& decoders,
                               TCodecSelection& selection);

}  // namespace ostravix
