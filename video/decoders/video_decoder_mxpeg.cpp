/*
 * Decodes MxPEG frames through a decoder handle that the constructor takes from the codec library
 * and the destructor frees with the copied procedure set. Each decode skips any metadata block and
 * checks the frame's structure with the simple frame parser. The library then decodes the same
 * bytes, and the picture size is read back from the handle. The library's picture is then copied
 * into a bottom-up 24-bit Output.
 */
#include "video/decoders/video_decoder_mxpeg.h"

#include <algorithm>
#include <cstring>

#include "video/decoders/mxpeg_debug_dump.h"
#include "video/decoders/mxpeg_frame_parser.h"

namespace ostravix {
namespace {

constexpr uint16_t kMxPEGFrames[] = {500, 501};

}  // namespace

TVideoFrameTypes TVideoDecoderMxPEG::GetSupportedFrames() { return kMxPEGFrames; }

TVideoDecoderMxPEG::TVideoDecoderMxPEG(bool Activated) : Procs(CodecMxPEGLibrary().Procs()) {
  if (Activated && CodecMxPEGLoaded() && Procs.MxPEGCreateDecoder && Procs.MxPEGFreeDecoder && Procs.MxPEGDecodeData &&
      Procs.MxPEGGetVideoParameters) {
    Handle = Procs.MxPEGCreateDecoder();
  }
}

TVideoDecoderMxPEG::~TVideoDecoderMxPEG() {
  if (Handle) Procs.MxPEGFreeDecoder(Handle);
}

TDecodeResult TVideoDecoderMxPEG::DecodeVideoFrame(const TVideoFrame& VideoFrame, TFastDIB* Output) {
  if (!Output || !IsReady() || VideoFrame.Data == nullptr || VideoFrame.Len <= 0) return drFailed;
  const uint8_t* data = VideoFrame.Data;
  int32_t len = VideoFrame.Len;
  // The return value is not checked, so the parser below decides whether the bytes, as this call
  // left them, can be followed.
  SkipFrameMetadata(data, len);
  TMxPEGSimpleFrameData parsed;
  if (!TMxPEGSimpleFrameParser::ParseFrame(data, len, parsed)) {
    // The frame exactly as it came, metadata block and all.
    WriteMxPEGDebugDump(VideoFrame.Data, VideoFrame.Len);
    return drFailed;
  }
  void* picture = nullptr;
  int32_t pictureLen = 0;
  // The library takes the whole frame, audio and all, not only the parsed picture.
  if (Procs.MxPEGDecodeData(Handle, data, len, &picture, &pictureLen) != 0 || picture == nullptr) return drFailed;
  TCodecVideoParameters parameters;
  if (!Procs.MxPEGGetVideoParameters(Handle, &parameters)) return drFailed;
  // A non-positive height answers drFailed before sizing, and the positive height given to
  // SizeDecoderOutput makes the bottom-up bitmap.
  if (parameters.Height <= 0 || !SizeDecoderOutput(*Output, parameters.Width, parameters.Height, 24)) return drFailed;
  // The copy is the smaller of the library's length and the bitmap's image size, and a negative
  // length counts as 0. For example, 640x480 at 24 bits is 1920 x 480 = 921600 bytes, so a
  // pictureLen of 1000000 copies only 921600 bytes.
  const size_t count = std::min(size_t(std::max(pictureLen, 0)), Output->ImageSize());
  std::memcpy(Output->Bits(), picture, count);
  PostProcessFrame(*Output);
  return drOK;
}

}  // namespace ostravix
