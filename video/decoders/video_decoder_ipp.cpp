/*
 * Wraps the procedure sets the codec choice picked for H.263, MPEG-4 and H.264. The constructor
 * takes a decoder handle only when the set is available, complete and activated. DecodeVideoFrame
 * sizes the bitmap from the last known picture, decodes straight into it, reads the parameters
 * back and decodes again on a size change. Subclasses hook in where the data starts and what runs
 * after a decode.
 */
#include "video/decoders/video_decoder_ipp.h"

#include "video/bitstream/frame_start.h"

namespace ostravix {
namespace {

constexpr uint16_t kH263Frames[] = {200, 201, 202, 203, 204, 205};
constexpr uint16_t kMPEG4Frames[] = {100, 101, 102, 103};
constexpr uint16_t kH264Frames[] = {300, 301, 302};

// What a decode call answered: 1 waits for more data, 0, 2 and 3 go on, the rest fail.
enum TDecodeStep { dsGoOn, dsNotEnoughData, dsFailed };

// For example, 0, 2 or 3 give dsGoOn, 1 gives dsNotEnoughData, and -1 gives dsFailed.
TDecodeStep StepOf(int32_t result) {
  if (result == 1) return dsNotEnoughData;
  return result == 0 || result == 2 || result == 3 ? dsGoOn : dsFailed;
}

TStringArray LibraryFileOf(const TIPPDecoderSet& set) {
  if (set.LibraryName.empty()) return {};
  return {set.LibraryName};
}

}  // namespace

TVideoDecoderIPP::TVideoDecoderIPP(const TIPPDecoderSet& Set, bool (*GetActivated)()) {
  // Procs is copied only here, so an unactivated decoder keeps the default set. A null handle from
  // CreateDecoder leaves the decoder not ready.
  if (Set.Available && Set.Procs.Complete() && GetActivated && GetActivated()) {
    Procs = Set.Procs;
    Handle = Procs.CreateDecoder();
  }
}

TVideoDecoderIPP::~TVideoDecoderIPP() {
  if (Handle) Procs.FreeDecoder(Handle);
}

bool TVideoDecoderIPP::SizeOutput(TFastDIB& Output) const {
  if (Parameters.Width < 0 || Parameters.Height < 0) return false;
  // Negative sizes fail. A zero side gives an empty bitmap, and any other size gives a top-down
  // one through the negated height.
  if (Parameters.Width == 0 || Parameters.Height == 0) return Output.SetSize(0, 0, 24);
  return SizeDecoderOutput(Output, Parameters.Width, -Parameters.Height, 24);
}

TDecodeResult TVideoDecoderIPP::DecodeVideoFrame(const TVideoFrame& VideoFrame, TFastDIB* Output) {
  if (!Output || !IsReady() || !VideoFrame.Data || VideoFrame.Len <= 0) return drFailed;
  const uint8_t* data = VideoFrame.Data;
  int32_t len = VideoFrame.Len;
  if (!SkipFrameMetadata(data, len)) return drFailed;
  if (!SizeOutput(*Output)) return drFailed;
  const int32_t start = FindDataStart(data, len);
  if (start < 0) return drFailed;
  data += start;
  len -= start;
  // Output was sized from the previous picture, and that picture's Parameters.Fourth goes along
  // with the data.
  const TDecodeStep first = StepOf(Procs.DecodeData(Handle, data, len, Output->Bits(), Parameters.Fourth));
  if (first != dsGoOn) return first == dsNotEnoughData ? drNotEnoughData : drFailed;
  AfterDecode();
  // The parameters of the picture just decoded replace the stored ones; a zero Fourth counts as
  // failure.
  if (!Procs.GetVideoParameters(Handle, &Parameters) || Parameters.Fourth == 0) return drFailed;
  // For example, before the first picture Output is empty. A 704x576 stream decodes into it,
  // reports 704x576, and the data is decoded again into a 704x576 bitmap; later frames of that
  // size decode once.
  if (Parameters.Width != Output->Width() || Parameters.Height != Output->AbsHeight()) {
    // The picture has another size: decode the same data again into a bitmap of that size.
    if (!SizeOutput(*Output)) return drFailed;
    const int32_t again = Procs.DecodeData(Handle, data, len, Output->Bits(), Parameters.Fourth);
    // Here only 0 counts as going on, and 1 as needing more data.
    if (again != 0) return again == 1 ? drNotEnoughData : drFailed;
  }
  PostProcessFrame(*Output);
  return drOK;
}

TVideoDecoderH263IPP::TVideoDecoderH263IPP()
    : TVideoDecoderH263IPP(CodecSelection().H263Decoder, GetDecoderActivated) {}
TVideoDecoderH263IPP::TVideoDecoderH263IPP(const TIPPDecoderSet& Set, bool (*GetActivated)())
    : TVideoDecoderIPP(Set, GetActivated) {}
TVideoFrameTypes TVideoDecoderH263IPP::GetSupportedFrames() { return kH263Frames; }
TStringArray TVideoDecoderH263IPP::GetDecoderFiles() { return LibraryFileOf(CodecSelection().H263Decoder); }

TVideoDecoderMPEG4IPP::TVideoDecoderMPEG4IPP()
    : TVideoDecoderMPEG4IPP(CodecSelection().MPEG4Decoder, GetDecoderActivated) {}
TVideoDecoderMPEG4IPP::TVideoDecoderMPEG4IPP(const TIPPDecoderSet& Set, bool (*GetActivated)())
    : TVideoDecoderIPP(Set, GetActivated) {}
TVideoFrameTypes TVideoDecoderMPEG4IPP::GetSupportedFrames() { return kMPEG4Frames; }
TStringArray TVideoDecoderMPEG4IPP::GetDecoderFiles() { return LibraryFileOf(CodecSelection().MPEG4Decoder); }

TVideoDecoderH264IPP::TVideoDecoderH264IPP()
    : TVideoDecoderH264IPP(CodecSelection().H264Decoder, GetDecoderActivated) {}
TVideoDecoderH264IPP::TVideoDecoderH264IPP(const TIPPDecoderSet& Set, bool (*GetActivated)())
    : TVideoDecoderIPP(Set, GetActivated) {}
TVideoFrameTypes TVideoDecoderH264IPP::GetSupportedFrames() { return kH264Frames; }
TStringArray TVideoDecoderH264IPP::GetDecoderFiles() { return LibraryFileOf(CodecSelection().H264Decoder); }

int32_t TVideoDecoderH264IPP::FindDataStart(const uint8_t* Data, int32_t Len) { return FindFrameStartCode(Data, Len); }

void TVideoDecoderH264IPP::AfterDecode() {
  // AppliedDecodingSpeed moves only when the procedure exists and accepts the speed, so a refused
  // change is tried again after the next decode.
  if (DecodingSpeed != AppliedDecodingSpeed && Procs.ChangeVideoDecodingSpeed &&
      Procs.ChangeVideoDecodingSpeed(Handle, DecodingSpeed)) {
    AppliedDecodingSpeed = DecodingSpeed;
  }
}

}  // namespace ostravix
