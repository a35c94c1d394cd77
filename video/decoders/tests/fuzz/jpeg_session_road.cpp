// The JPEG road of a session, frame after frame: the dynamic decoder choosing among the
// three JPEG decoders as frame types and the libraries at hand change, the decoders that
// read the metadata block in front of a frame skipping it, and the weave its interlace item
// asks for. Frames come from cameras through peers: any bytes must give a picture within
// the decoders' cap or drFailed. Every picture, and every frame's bytes, ends at a guard
// page, so a write past a picture (or a read past a frame) faults even from the system's
// libjpeg, which no sanitizer sees.
//
// Input: frames, each a 3-byte head and its bytes: control (1), length (2, little-endian).
// Control bits 0-1 pick the frame type (1, 10, 11, or an H.264 type no decoder here takes);
// bit 2 takes the Intel JPEG library away, bit 3 the JPEG codec library; bit 4 puts an
// interlace block in front of the frame; bit 5 asks the held decoder to be re-created; bit
// 6 tells the decoder the session's engine size (320 x 240), so JPEGs decode scaled.
#include <algorithm>

#include "platform/tests/temp_registry.h"
#include "video/decoders/dynamic_video_decoder.h"
#include "video/decoders/video_decoder_jpeg.h"
#include "video/libraries/codec_jpeg_library.h"
#include "video/libraries/ijl15_library.h"
#include "video/tests/fuzz_road.h"

namespace {

using namespace ostravix;
using test::Check;
using test::GuardedFrame;
using test::SwitchableLibrary;

constexpr uint16_t kFrameTypes[4] = {1, 10, 11, 300};
constexpr int kMaxFrames = 64;

struct Road {
  TempRegistry registry;  // decoder switches and the IJL processor setting land here
  SwitchableLibrary<TIJL15Entries> ijl{IJL15Library(), "VideoIJLDecode.dll"};  // the tests' stand-in
  SwitchableLibrary<TCodecJPEGEntries> codec{CodecJPEGLibrary(), "QRV32CodecJPEG.dll"};

  Road() {
    // Keep the fuzzer's memory bounded: larger headers are refused as over the cap.
    test::GuardBitmapPixels(2048);
  }
};

// What a decoded picture must be, given the decoder that made it.
void CheckPicture(const TVideoDecoder* decoder, const TFastDIB& output) {
  Check(!output.IsEmpty() && (output.BitCount() == 8 || output.BitCount() == 24));
  Check(int64_t(output.Width()) * output.AbsHeight() <= kMaxDecodedPixels);
  const bool ipp = dynamic_cast<const TVideoDecoderJPEGIPP*>(decoder) != nullptr;
  Check(output.IsTopDown() == ipp);
  if (dynamic_cast<const TVideoDecoderJPEGNative*>(decoder)) Check(decoder->FrameMetadata.Count() == 0);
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
    road.ijl.SetPresent((control & 4) == 0);
    road.codec.SetPresent((control & 8) == 0);
    if ((control & 32) && decoder.Decoder()) decoder.Decoder()->RequestRecreation();
    if (control & 64) {
      decoder.SetMinimumPictureSize(320, 240);
    } else {
      decoder.SetMinimumPictureSize(0, 0);
    }
    const uint16_t frameType = kFrameTypes[control & 3];
    const TDecodeResult result = decoder.DecodeVideoFrame(frame.Fill(control & 16, bytes, length, frameType), &output);
    // The native decoder always serves JPEG; nothing here serves H.264.
    Check((decoder.Decoder() != nullptr) == (frameType != 300));
    Check(result == drOK || result == drFailed);
    if (result == drOK) CheckPicture(decoder.Decoder(), output);
  });
  road.ijl.SetPresent(true);
  road.codec.SetPresent(true);
  return 0;
}
