/*
 * Builds procedure sets from library bindings and stores the first complete one in a selection.
 * Each Select function first clears its slots, then tries the codec-specific library and falls
 * back to the common decoders library through a short-circuiting ||. Encoder sets are tried only
 * from the codec-specific library. The overloads without arguments apply this to the process-wide
 * bindings and CodecSelection().
 */
#include "video/decoders/codec_selection.h"

namespace ostravix {
namespace {

template <class E>
TIPPDecoderProcs H263DecoderProcs(const E& e) {
  // H.263 and MPEG-4 export no decoding-speed procedure, so the fifth slot stays null; Complete
  // does not check it.
  return {e.H263CreateDecoder, e.H263FreeDecoder, e.H263DecodeData, e.H263GetVideoParameters, nullptr};
}

template <class E>
TIPPDecoderProcs H264DecoderProcs(const E& e) {
  return {e.H264CreateDecoder, e.H264FreeDecoder, e.H264DecodeData, e.H264GetVideoParameters,
          e.H264ChangeVideoDecodingSpeed};
}

template <class E>
TIPPDecoderProcs MPEG4DecoderProcs(const E& e) {
  return {e.MPEG4CreateDecoder, e.MPEG4FreeDecoder, e.MPEG4DecodeData, e.MPEG4GetVideoParameters, nullptr};
}

// Not a template, because only the codec-specific H.264 and MPEG-4 entry lists carry encoder
// procedures.
TIPPEncoderProcs H264EncoderProcs(const TCodecH264Entries& e) {
  return {e.H264CreateEncoder, e.H264FreeEncoder, e.H264SetGeneralEncodingParameters, e.H264EncodeData,
          e.H264GetEncodedData};
}

TIPPEncoderProcs MPEG4EncoderProcs(const TCodecMPEG4Entries& e) {
  return {e.MPEG4CreateEncoder, e.MPEG4FreeEncoder, e.MPEG4SetGeneralEncodingParameters, e.MPEG4EncodeData,
          e.MPEG4GetEncodedData};
}

// Takes the library's set when the library is loaded and the set complete.
template <class P, class Entries>
bool Take(const TLibraryBinding<Entries>& library, const P& procs, TCodecProcSet<P>& set) {
  // On refusal the set is left as it was, which is why every caller clears its slots first.
  if (!library.Loaded() || !procs.Complete()) return false;
  set = {procs, true, library.Spec().FileName};
  return true;
}

}  // namespace

void SelectH263DecoderLibrary(const TCodecH263Library& h263, const TDecodersLibrary& decoders,
                              TCodecSelection& selection) {
  selection.H263Decoder = {};
  // The decoders library is consulted only when the H.263 library gives no complete set. If
  // neither does, the slot stays unavailable with an empty name.
  Take(h263, H263DecoderProcs(h263.Procs()), selection.H263Decoder) ||
      Take(decoders, H263DecoderProcs(decoders.Procs()), selection.H263Decoder);
}

void SelectH264CodecLibraries(const TCodecH264Library& h264, const TDecodersLibrary& decoders,
                              TCodecSelection& selection) {
  selection.H264Decoder = {};
  selection.H264Encoder = {};
  Take(h264, H264DecoderProcs(h264.Procs()), selection.H264Decoder) ||
      Take(decoders, H264DecoderProcs(decoders.Procs()), selection.H264Decoder);
  // There is no fallback here, so without a complete H.264 library the encoder stays unavailable.
  Take(h264, H264EncoderProcs(h264.Procs()), selection.H264Encoder);
}

void SelectMPEG4CodecLibraries(const TCodecMPEG4Library& mpeg4, const TDecodersLibrary& decoders,
                               TCodecSelection& selection) {
  selection.MPEG4Decoder = {};
  selection.MPEG4Encoder = {};
  Take(mpeg4, MPEG4DecoderProcs(mpeg4.Procs()), selection.MPEG4Decoder) ||
      Take(decoders, MPEG4DecoderProcs(decoders.Procs()), selection.MPEG4Decoder);
  Take(mpeg4, MPEG4EncoderProcs(mpeg4.Procs()), selection.MPEG4Encoder);
}

TCodecSelection& CodecSelection() {
  // A function-local static, built on the first call and shared by every later one.
  static TCodecSelection selection;
  return selection;
}

void SelectH263DecoderLibrary() { SelectH263DecoderLibrary(CodecH263Library(), DecodersLibrary(), CodecSelection()); }
void SelectH264CodecLibraries() { SelectH264CodecLibraries(CodecH264Library(), DecodersLibrary(), CodecSelection()); }
void SelectMPEG4CodecLibraries() {
  SelectMPEG4CodecLibraries(CodecMPEG4Library(), DecodersLibrary(), CodecSelection());
}

}  // namespace ostravix
