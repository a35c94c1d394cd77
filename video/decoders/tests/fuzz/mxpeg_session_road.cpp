// The MxPEG road of a session, frame after frame: the dynamic decoder over frame types 500
// and 501, the decoder skipping the metadata block, following the frame's markers, keeping
// a frame it cannot follow as the debug dump, handing the rest to the codec library and
// copying the library's picture into a bottom-up bitmap of the size the library reports.
// Frames come from cameras through peers; the library is the tests' stand-in, whose answers
// the input scripts, since a real one may report any size for its picture. Any bytes must
// give a picture of the reported size or drFailed, never hand the library an empty frame
// or less than the frame, and dump exactly the frame that came. Frames and pictures end at a
// guard page.
//
// Input: the script (8 bytes): width and height (2 each, little-endian, signed), picture
// length (3, little-endian), flags (bit 0: the decode fails; bit 1: no video parameters).
// Then frames, each a 3-byte head and its bytes: control (1), length (2, little-endian).
// Control bit 0 picks type 500 or 501; bit 1 puts an interlace block in front of the frame;
// bit 2 takes the library away; bit 3 asks the held decoder to be re-created.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/dynamic_library.h"
#include "platform/tests/temp_registry.h"
#include "video/decoders/dynamic_video_decoder.h"
#include "video/decoders/mxpeg_debug_dump.h"
#include "video/decoders/mxpeg_frame_parser.h"
#include "video/decoders/video_decoder_mxpeg.h"
#include "video/tests/fixtures/decoder_library_fixtures.h"
#include "video/tests/fuzz_road.h"

namespace {

using namespace ostravix;
using test::Check;
using test::GuardedFrame;
using test::MxPEGFixtureRecord;
using test::MxPEGFixtureScript;
using test::SwitchableLibrary;
namespace fs = std::filesystem;

constexpr int kMaxFrames = 32;
constexpr int32_t kMaxPictureLength = 1 << 20;

// The dump lands in the current directory: a private one, entered only while a frame is
// decoded and checked (libFuzzer's and the replay's own paths may be relative), removed at
// exit.
class DumpDirectory {
public:
  DumpDirectory() {
    std::string pattern = (fs::temp_directory_path() / "ostravix-mxpeg-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
  }
  ~DumpDirectory() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  class Inside {
  public:
    explicit Inside(const fs::path& dir) : back_(fs::current_path()) { fs::current_path(dir); }
    ~Inside() { fs::current_path(back_); }
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;

  private:
    fs::path back_;
  };
  Inside Enter() const { return Inside(dir_); }

private:
  fs::path dir_;
};

struct Road {
  TempRegistry registry;  // every decoder switch absent, so on
  DumpDirectory dumps;
  SwitchableLibrary<TCodecMxPEGEntries> library{CodecMxPEGLibrary(), "VideoMxPEGFake.dll"};
  test::TMxPEGFixtureScriptProc script;
  test::TMxPEGFixtureRecordProc record;

  Road() {
    // Keep the fuzzer's memory bounded: larger pictures are refused as over the cap.
    test::GuardBitmapPixels(2048);
    HMODULE handle = CodecMxPEGLibrary().Handle();
    script = reinterpret_cast<test::TMxPEGFixtureScriptProc>(GetProcAddress(handle, "FixtureMxPEGScript"));
    record = reinterpret_cast<test::TMxPEGFixtureRecordProc>(GetProcAddress(handle, "FixtureMxPEGRecord"));
    Check(script != nullptr && record != nullptr);
  }
};

int32_t Little(const uint8_t* bytes, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return int32_t(value);
}

MxPEGFixtureScript ScriptOf(const uint8_t* head) {
  MxPEGFixtureScript script;
  script.Width = int16_t(Little(head, 2));
  script.Height = int16_t(Little(head + 2, 2));
  script.PictureLength = std::min(Little(head + 4, 3), kMaxPictureLength);
  script.DecodeAnswer = (head[7] & 1) ? 1 : 0;
  script.ParametersAnswer = (head[7] & 2) == 0;
  return script;
}

std::vector<uint8_t> DumpBytes() {
  std::ifstream in(kMxPEGDebugFileName, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What one frame must have led to, given what the decoder was handed.
void CheckFrame(const TVideoFrame& frame, TDecodeResult result, const MxPEGFixtureRecord& before,
                const MxPEGFixtureRecord& after, const MxPEGFixtureScript& script, const TFastDIB& output) {
  Check(result == drOK || result == drFailed);
  const bool dumped = fs::exists(kMxPEGDebugFileName);
  const uint8_t* data = frame.Data;
  int32_t len = frame.Len;
  TVideoFrameMetadataList metadata;
  const int32_t block = ParseVideoFrameMetadata(data, len, &metadata);
  if (block > 0) data += block, len -= block;
  TMxPEGSimpleFrameData parsed;
  const bool followed = len > 0 && TMxPEGSimpleFrameParser::ParseFrame(data, len, parsed);
  if (dumped) {
    Check(result == drFailed && after.Decodes == before.Decodes);
    const std::vector<uint8_t> dump = DumpBytes();
    Check(dump == std::vector<uint8_t>(frame.Data, frame.Data + frame.Len));
  }
  if (after.Decodes != before.Decodes) {
    // The whole frame behind its metadata block, never an empty one.
    Check(followed && after.LastData == data && after.LastLength == len && len > 0);
  }
  if (result != drOK) return;
  Check(after.Decodes == before.Decodes + 1 && !script.DecodeAnswer && script.ParametersAnswer);
  Check(output.BitCount() == 24 && !output.IsTopDown());
  Check(output.Width() == script.Width && output.Height() == script.Height);
  // The library's bytes as they came, unless a metadata item asked for a weave.
  const size_t copied = std::min(size_t(script.PictureLength), output.ImageSize());
  const uint8_t* bits = static_cast<const uint8_t*>(output.Bits());
  if (copied > 0 && metadata.Count() == 0) Check(bits[0] == 0 && bits[copied - 1] == uint8_t((copied - 1) * 7));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || size > 1 << 20) return 0;
  static Road road;
  const MxPEGFixtureScript script = ScriptOf(data);
  road.script(&script);
  GuardedFrame frame(test::GuardedFrameCapacity(size));
  if (!frame.Ok()) return 0;
  TDynamicVideoDecoder decoder;
  TFastDIB output;
  test::ForEachFrameRecord(data, size, 8, kMaxFrames, [&](uint8_t control, const uint8_t* bytes, size_t length) {
    road.library.SetPresent((control & 4) == 0);
    if ((control & 8) && decoder.Decoder()) decoder.Decoder()->RequestRecreation();
    const TVideoFrame video = frame.Fill(control & 2, bytes, length, (control & 1) ? 501 : 500);
    const auto inside = road.dumps.Enter();
    std::error_code ignored;
    fs::remove(kMxPEGDebugFileName, ignored);
    const MxPEGFixtureRecord before = *road.record();
    const TDecodeResult result = decoder.DecodeVideoFrame(video, &output);
    CheckFrame(video, result, before, *road.record(), script, output);
    if (decoder.Decoder()) Check(dynamic_cast<const TVideoDecoderMxPEG*>(decoder.Decoder()) != nullptr);
  });
  road.library.SetPresent(true);
  return 0;
}
