// The MPEG-4, H.263, H.264 and H.265 road of a session, frame after frame: the dynamic
// decoder choosing the decoder over the codec library for each frame type, the metadata
// block skipped, the packet's start found, the library's picture sized and converted to a
// top-down bitmap, and the choice made again when the type, the libraries or a re-creation
// request change. Frames come from cameras through peers: any bytes must give a picture
// within the cap, drNotEnoughData or drFailed. Frames and pictures end at a guard page, so a
// read past a frame or a write past a picture faults even inside the outside libraries.
//
// Input: frames, each a 3-byte head and its bytes: control (1), length (2, little-endian).
// Control bits 0-3 pick the frame type (100-103, 200-205, 300-302, 400-402); bit 4 puts an
// interlace block in front of the frame; bit 5 asks the held decoder to be re-created;
// bit 6 takes the image-utility library away, bit 7 the codec library.
#include <algorithm>

#include "platform/tests/temp_registry.h"
#include "video/bitstream/frame_start.h"
#include "video/decoders/dynamic_video_decoder.h"
#include "video/decoders/video_decoder_ffmpeg.h"
#include "video/tests/fuzz_road.h"

namespace {

using namespace ostravix;
using test::Check;
using test::GuardedFrame;
using test::SwitchableLibrary;

constexpr uint16_t kFrameTypes[16] = {100, 101, 102, 103, 200, 201, 202, 203,
                                      204, 205, 300, 301, 302, 400, 401, 402};
constexpr int kMaxFrames = 64;

struct Road {
  TempRegistry registry;  // every decoder switch absent, so on
  SwitchableLibrary<TCodecsEntries> codecs{CodecsLibrary(), "QRV32Codecs.dll"};
  SwitchableLibrary<TImageUtilsEntries> utils{ImageUtilsLibrary(), "QRV32ImageUtils.dll"};

  Road() {
    // Keep the fuzzer's memory bounded: larger pictures are refused as over the cap.
    test::GuardBitmapPixels(2048);
  }
};

TVideoCodecType CodecOf(uint16_t frameType) {
  switch (frameType / 100) {
    case 1: return TVideoCodecType::vcMPEG4;
    case 2: return TVideoCodecType::vcH263;
    case 3: return TVideoCodecType::vcH264;
    default: return TVideoCodecType::vcH265;
  }
}

// The first start code the plain way: FindFrameStartCode's skipping must find the same.
int32_t NaiveStartCode(const uint8_t* data, int32_t len) {
  for (int32_t i = 0; i + 5 <= len; ++i) {
    if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return i;
  }
  return -1;
}

void CheckPicture(const TFastDIB& output) {
  Check(!output.IsEmpty() && output.BitCount() == 24 && output.IsTopDown());
  Check(output.Width() > 0 && int64_t(output.Width()) * output.AbsHeight() <= kMaxDecodedPixels);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  static Road road;
  GuardedFrame frame(test::GuardedFrameCapacity(size));
  if (!frame.Ok()) return 0;
  TDynamicVideoDecoder decoder;
  TFastDIB output;
  test::ForEachFrameRecord(data, size, 0, kMaxFrames, [&](uint8_t control, const uint8_t* bytes, size_t length) {
    const bool codecsPresent = (control & 128) == 0;
    road.codecs.SetPresent(codecsPresent);
    road.utils.SetPresent((control & 64) == 0);
    if ((control & 32) && decoder.Decoder()) decoder.Decoder()->RequestRecreation();
    const uint16_t frameType = kFrameTypes[control & 15];
    const TVideoFrame video = frame.Fill(control & 16, bytes, length, frameType);
    Check(FindFrameStartCode(video.Data, video.Len) == NaiveStartCode(video.Data, video.Len));
    const TDecodeResult result = decoder.DecodeVideoFrame(video, &output);
    Check(result == drOK || result == drNotEnoughData || result == drFailed);
    // With the library at hand a decoder is always found; a held one is of the frame's codec.
    if (codecsPresent) Check(decoder.Decoder() != nullptr);
    if (const auto* held = dynamic_cast<const TVideoDecoderFFMPEG*>(decoder.Decoder())) {
      Check(held->GetCodecType() == CodecOf(frameType));
    } else {
      Check(decoder.Decoder() == nullptr && result == drFailed);
    }
    if (result == drOK) CheckPicture(output);
  });
  road.codecs.SetPresent(true);
  road.utils.SetPresent(true);
  return 0;
}
