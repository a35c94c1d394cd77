/*
 * Runs the H.264 and H.265 QuickSync decoder classes, each as one parameter of the same suite,
 * against a fixture library bound in for the test's lifetime. Each test scripts the library's next
 * answers (status, a failing create, the NV12 surface to hand back) through its exported script
 * function, and reads back its exported record of creates, decodes, frees and the last data handed
 * over. SetUp resets the script to its defaults, so a script holds until the next Script call in
 * the same test. NV12Picture builds the surface whose conversion is checked pixel by pixel against
 * the quadrant colours.
 */
#include "video/decoders/video_decoder_quicksync.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "video/libraries/image_utils_library.h"
#include "video/tests/fixtures/decoder_library_fixtures.h"
#include "video/tests/frame_bytes.h"
#include "video/tests/scoped_binding.h"
#include "video/tests/temp_decoder_switches.h"
#include "video/tests/test_pictures.h"

namespace ostravix {
namespace {

using Bytes = std::vector<uint8_t>;
using test::QuickSyncFixtureRecord;
using test::QuickSyncFixtureScript;

constexpr const char* kH264Switch = "VideoDecoder_H264_QuickSync_Activated";
constexpr const char* kH265Switch = "VideoDecoder_H265_QuickSync_Activated";

using test::Concat;
using test::Frame;
using test::kInterlaceBlock;

// An NV12 surface of the quadrant picture, as the library hands one over: rows of Pitch
// bytes, the CbCr plane AlignedHeight rows below the Y plane (BT.601, studio range).
struct NV12Picture {
  int width, height, pitch, alignedHeight;
  Bytes memory;

  NV12Picture(int w, int h, int p, int ah) : width(w), height(h), pitch(p), alignedHeight(ah) {
    // Luma takes Pitch x AlignedHeight bytes and the interleaved CbCr plane half that again, e.g.
    // 32 x 16 gives 768 bytes with CbCr starting at 512; padding bytes stay 0.
    memory.assign(size_t(pitch) * size_t(alignedHeight) * 3 / 2, 0);
    uint8_t* cbcr = memory.data() + size_t(pitch) * size_t(alignedHeight);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const test::Colour c = test::QuadrantColour(x, y, width, height);
        const double b = c[0], g = c[1], r = c[2];
        memory[size_t(y * pitch + x)] = uint8_t(std::lround(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255));
        // Each 2x2 block of pixels shares one CbCr pair, so every pixel of the block rewrites it
        // and the last one written stays; for x=5, y=3, pitch 32 the pair sits at 1*32 + 2*2 = 36.
        uint8_t* pair = cbcr + size_t((y / 2) * pitch + (x / 2) * 2);
        pair[0] = uint8_t(std::lround(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255));
        pair[1] = uint8_t(std::lround(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255));
      }
    }
  }

  // The script points at this object's memory, so the NV12Picture must outlive every decode that
  // uses the script.
  QuickSyncFixtureScript Picture() {
    QuickSyncFixtureScript script;
    script.PlaneY = memory.data();
    script.Width = width;
    script.Height = height;
    script.Pitch = pitch;
    script.AlignedHeight = alignedHeight;
    return script;
  }
};

// An access unit behind a four-byte start code, after a few bytes that are none.
const Bytes kH264Frame = {0x09, 0x10, 0x00, 0x00, 0x00, 0x01, 0x65, 0x88, 0x84, 0x21, 0xA0};
// The first start code announces NAL type 41, which no H.265 stream has; the second a VPS.
const Bytes kH265Frame = {0x00, 0x00, 0x01, 0x52, 0x01, 0x00, 0x00, 0x01, 0x40, 0x01, 0x0C, 0x01, 0xFF};

struct CodecCase {
  const char* name;
  TVideoDecoderType type;
  // The codec number the library records as LastCodec when the decoder creates its handle.
  int32_t codec;
  const char* switchName;
  TVideoFrameTypeSet frames;
  TVideoCompressionType compression;
  int32_t latency;
  Bytes frame;
  int32_t handedOffset;  // where the data handed to the library begins
  Bytes handedFrom;      // its first bytes
};

// Lets gtest print a parameter by its name instead of its bytes.
void PrintTo(const CodecCase& c, std::ostream* os) { *os << c.name; }

const CodecCase kH264{"H264", vdH264QuickSync, 0, kH264Switch, {300, 301, 302}, vcH264, 1, kH264Frame,
                      3, {0x00, 0x00, 0x01, 0x65}};
const CodecCase kH265{"H265", vdH265QuickSync, 1, kH265Switch, {400, 401, 402}, vcH265, 0, kH265Frame,
                      5, {0x00, 0x00, 0x01, 0x40}};

class QuickSyncDecoderTest : public testing::TestWithParam<CodecCase> {
protected:
  void SetUp() override {
    // Script resets the fixture to its defaults for every test, since the library's state would
    // otherwise carry over from the test before.
    ASSERT_TRUE(QuickSyncLoaded()) << "stand-in library missing";
    Script(QuickSyncFixtureScript());
  }

  // A decoder as the server would make one with the master switch on.
  std::unique_ptr<TVideoDecoder> Make() {
    // Passing true for both global switches leaves only the registry switch to decide, which the
    // shipped master switches would otherwise keep off.
    const bool activated = ReadHardwareDecoderActivation(true, true, GetParam().switchName);
    if (GetParam().type == vdH264QuickSync) return std::make_unique<TVideoDecoderH264QuickSync>(activated);
    return std::make_unique<TVideoDecoderH265QuickSync>(activated);
  }

  static void Script(const QuickSyncFixtureScript& script) {
    // The script and record functions are reached by name in the bound library, so the tests talk
    // to the same instance the decoder calls.
    reinterpret_cast<test::TQuickSyncFixtureScriptProc>(
        GetProcAddress(QuickSyncLibrary().Handle(), "FixtureQuickSyncScript"))(&script);
  }
  static const QuickSyncFixtureRecord& Record() {
    return *reinterpret_cast<test::TQuickSyncFixtureRecordProc>(
        GetProcAddress(QuickSyncLibrary().Handle(), "FixtureQuickSyncRecord"))();
  }

  test::TempDecoderSwitches switches_;
  // Binds the fixture library into the QuickSync entry table for each test; a ScopedBinding made
  // without a file name leaves the table unbound for its scope.
  test::ScopedBinding<TQuickSyncEntries> library_{QuickSyncLibrary(), "VideoQuickSyncFake.dll"};
  TFastDIB output_;
};

// The class answers without an instance, and the master switch wins over the registry switch.
TEST_P(QuickSyncDecoderTest, ClassAnswersAndTheMasterSwitchKeepsItOff) {
  const CodecCase& c = GetParam();
  const TVideoDecoderClass* decoderClass = GetVideoDecoderClass(c.type);
  ASSERT_NE(decoderClass, nullptr);
  EXPECT_STREQ(decoderClass->ClassName, c.type == vdH264QuickSync ? "TVideoDecoderH264QuickSync"
                                                                  : "TVideoDecoderH265QuickSync");
  EXPECT_EQ(decoderClass->GetDecoderType(), c.type);
  EXPECT_EQ(decoderClass->GetCompressionType(), c.compression);
  EXPECT_EQ(decoderClass->GetBitmapOrientation(), boTopDown);
  EXPECT_EQ(decoderClass->GetDecoderFiles(), (TStringArray{"QRV32QuickSync.dll", "QRV32ImageUtils.dll"}));
  TVideoFrameTypeSet frames;
  GetVideoDecoderSupportedFrames(c.type, frames);
  EXPECT_EQ(frames, c.frames);
  // The switch is on in the registry, the master switch is off: never activated, never made.
  test::TempDecoderSwitches::Write(c.switchName, true);
  EXPECT_FALSE(decoderClass->GetDecoderActivated());
  // CreateActivatedVideoDecoder asks the class first, so with the class not activated no instance
  // is made and the library never sees a create.
  EXPECT_EQ(CreateActivatedVideoDecoder(c.type), nullptr);
  EXPECT_EQ(Record().Creates, 0);
  // Create bypasses activation, so latency can still be asked of an instance: 1 frame for H.264, 0
  // for H.265.
  EXPECT_EQ(decoderClass->Create()->GetFrameDecodingLatency(), c.latency);
}

TEST_P(QuickSyncDecoderTest, AnActivatedDecoderHoldsAHandleOfItsCodecUntilDestroyed) {
  {
    auto decoder = Make();
    EXPECT_TRUE(decoder->IsReady());
    EXPECT_EQ(Record().Creates, 1);
    EXPECT_EQ(Record().LastCodec, GetParam().codec);
  }
  // The handle is freed in the destructor, once, when the scope above ends.
  EXPECT_EQ(Record().Frees, 1);
}

// Three ways to get no handle: registry switch off, a failing create, no library bound.
TEST_P(QuickSyncDecoderTest, WithoutHandleTheDecoderIsNotReady) {
  // Switched off in the registry.
  test::TempDecoderSwitches::Write(GetParam().switchName, false);
  EXPECT_FALSE(Make()->IsReady());
  test::TempDecoderSwitches::Write(GetParam().switchName, true);
  // No decoder from the library.
  QuickSyncFixtureScript script;
  script.CreateFails = true;
  Script(script);
  auto decoder = Make();
  EXPECT_FALSE(decoder->IsReady());
  // A decoder without a handle fails before reaching the library, and nothing is freed because
  // nothing was created.
  EXPECT_EQ(decoder->DecodeVideoFrame(Frame(GetParam().frame, GetParam().frames[0]), &output_), drFailed);
  EXPECT_EQ(Record().Decodes, 0);
  EXPECT_EQ(Record().Frees, 0);
  // No library at all.
  test::ScopedBinding<TQuickSyncEntries> absent(QuickSyncLibrary());
  EXPECT_FALSE(Make()->IsReady());
}

TEST_P(QuickSyncDecoderTest, APictureBecomesATopDownBGRBitmap) {
  // A pitch and aligned height larger than the picture check that padding is skipped when reading
  // rows.
  NV12Picture nv12(16, 8, 32, 16);
  Script(nv12.Picture());
  auto decoder = Make();
  ASSERT_EQ(decoder->DecodeVideoFrame(Frame(GetParam().frame, GetParam().frames[0]), &output_), drOK);
  EXPECT_EQ(output_.Width(), 16);
  // A negative height is the top-down row order the class reports.
  EXPECT_EQ(output_.Height(), -8);
  EXPECT_EQ(output_.BitCount(), 24);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      EXPECT_TRUE(test::Near(test::PixelAt(output_, x, y), test::QuadrantColour(x, y, 16, 8), 4)) << x << "," << y;
    }
  }
  // Handed from the start code on, as a key frame.
  const Bytes& from = GetParam().handedFrom;
  // For H.264, 11 bytes minus offset 3 gives 8 bytes, starting with the last three bytes of the
  // four-byte start code; for H.265, 13 minus 5 gives 8, starting at the second start code.
  EXPECT_EQ(Record().LastLength, int32_t(GetParam().frame.size()) - GetParam().handedOffset);
  EXPECT_TRUE(std::equal(from.begin(), from.end(), Record().LastFirstBytes));
  EXPECT_EQ(Record().LastKeyFrame, 1);
  EXPECT_EQ(decoder->DecodeVideoFrame(Frame(GetParam().frame, GetParam().frames[1]), &output_), drOK);
  // The second frame type of each case is handed as a non-key frame.
  EXPECT_EQ(Record().LastKeyFrame, 0);
}

TEST_P(QuickSyncDecoderTest, TheMetadataBlockIsSkippedAndItsInterlaceItemWeaves) {
  NV12Picture nv12(16, 8, 16, 8);
  Script(nv12.Picture());
  auto decoder = Make();
  // The metadata block is cut off before the data is handed over, yet its interlace item still
  // drives post-processing.
  ASSERT_EQ(decoder->DecodeVideoFrame(Frame(Concat(kInterlaceBlock, GetParam().frame), GetParam().frames[0]), &output_),
            drOK);
  EXPECT_TRUE(std::equal(GetParam().handedFrom.begin(), GetParam().handedFrom.end(), Record().LastFirstBytes));
  // Memory row 1 of the woven picture is the first row of the lower half.
  EXPECT_TRUE(test::Near(test::PixelAt(output_, 0, 1), test::kBlue, 4));
  // Memory row 2 is the second row of the upper half, so it keeps the upper colour.
  EXPECT_TRUE(test::Near(test::PixelAt(output_, 0, 2), test::kRed, 4));
}

TEST_P(QuickSyncDecoderTest, MoreDataNeededLeavesTheOutputUntouched) {
  QuickSyncFixtureScript script;
  script.Status = 2;
  Script(script);
  auto decoder = Make();
  // The output is sized and filled with a marker byte so any write or resize would show.
  ASSERT_TRUE(output_.SetSize(4, -2, 24));
  std::memset(output_.Bits(), 0x3C, output_.ImageSize());
  EXPECT_EQ(decoder->DecodeVideoFrame(Frame(GetParam().frame, GetParam().frames[0]), &output_), drNotEnoughData);
  EXPECT_EQ(output_.Width(), 4);
  EXPECT_EQ(output_.Height(), -2);
  EXPECT_TRUE(std::all_of(output_.Bits(), output_.Bits() + output_.ImageSize(), [](uint8_t b) { return b == 0x3C; }));
}

TEST_P(QuickSyncDecoderTest, EveryOtherStatusFails) {
  auto decoder = Make();
  // Each status except 2 (more data) among those tried answers drFailed with the same decoder.
  for (int32_t status : {1, 3, 4, -1, 5}) {
    QuickSyncFixtureScript script;
    script.Status = status;
    Script(script);
    EXPECT_EQ(decoder->DecodeVideoFrame(Frame(GetParam().frame, GetParam().frames[0]), &output_), drFailed) << status;
  }
  // No failing status sized the output, so it is still empty from construction.
  EXPECT_TRUE(output_.IsEmpty());
}

TEST_P(QuickSyncDecoderTest, APictureThatCannotBeAnNV12SurfaceFails) {
  NV12Picture nv12(16, 8, 16, 8);
  auto decoder = Make();
  // Each call changes one field of a valid surface, so each failure is owed to that field alone.
  const auto answer = [&](int width, int height, int pitch, int alignedHeight, bool plane) {
    QuickSyncFixtureScript script = nv12.Picture();
    script.Width = width, script.Height = height, script.Pitch = pitch, script.AlignedHeight = alignedHeight;
    if (!plane) script.PlaneY = nullptr;
    Script(script);
    return decoder->DecodeVideoFrame(Frame(GetParam().frame, GetParam().frames[0]), &output_);
  };
  EXPECT_EQ(answer(16, 8, 16, 8, false), drFailed);
  EXPECT_EQ(answer(16, 8, 8, 8, true), drFailed);    // pitch below the width
  EXPECT_EQ(answer(16, 8, 16, 4, true), drFailed);   // aligned height below the height
  EXPECT_EQ(answer(0, 8, 16, 8, true), drFailed);
  EXPECT_EQ(answer(16, -8, 16, 8, true), drFailed);
  // The same decoder still decodes a valid surface after the refusals above.
  EXPECT_EQ(answer(16, 8, 16, 8, true), drOK);
}

TEST_P(QuickSyncDecoderTest, WithoutTheImageUtilityLibraryAPictureFails) {
  NV12Picture nv12(16, 8, 16, 8);
  Script(nv12.Picture());
  auto decoder = Make();
  test::ScopedBinding<TImageUtilsEntries> absent(ImageUtilsLibrary());
  EXPECT_EQ(decoder->DecodeVideoFrame(Frame(GetParam().frame, GetParam().frames[0]), &output_), drFailed);
  // The library did decode; the failure comes from the missing NV12-to-BGR conversion after it.
  EXPECT_EQ(Record().Decodes, 1);
}

TEST_P(QuickSyncDecoderTest, FramesWithoutAStartCodeOrDataNeverReachTheLibrary) {
  auto decoder = Make();
  // 00 00 02 is not a start code, and the start code at the end has no NAL byte behind it.
  const Bytes noStartCode = {0x00, 0x00, 0x02, 0x65, 0x00, 0x00, 0x00, 0x01};  // 00 00 01 too close to the end
  const Bytes onlyBadNal = {0x00, 0x00, 0x01, 0x52, 0x01, 0x00, 0x00};
  const uint16_t type = GetParam().frames[0];
  EXPECT_EQ(decoder->DecodeVideoFrame(Frame(noStartCode, type), &output_), drFailed);
  // Only the H.265 decoder rejects a stream whose sole NAL type is not one H.265 has, so only it
  // is checked here.
  if (GetParam().type == vdH265QuickSync) {
    EXPECT_EQ(decoder->DecodeVideoFrame(Frame(onlyBadNal, type), &output_), drFailed);
  }
  // A frame that is nothing but a metadata block leaves no data after the skip.
  EXPECT_EQ(decoder->DecodeVideoFrame(Frame(kInterlaceBlock, type), &output_), drFailed);
  TVideoFrame empty = Frame(GetParam().frame, type);
  empty.Len = 0;
  EXPECT_EQ(decoder->DecodeVideoFrame(empty, &output_), drFailed);
  // Null data with a nonzero length must fail before it is read.
  empty.Data = nullptr;
  empty.Len = 10;
  EXPECT_EQ(decoder->DecodeVideoFrame(empty, &output_), drFailed);
  EXPECT_EQ(decoder->DecodeVideoFrame(Frame(GetParam().frame, type), nullptr), drFailed);
  // None of the malformed frames above reached the library's decode.
  EXPECT_EQ(Record().Decodes, 0);
}

// The name generator makes the test names end in H264 and H265 instead of an index.
INSTANTIATE_TEST_SUITE_P(Codecs, QuickSyncDecoderTest, testing::Values(kH264, kH265),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostravix
