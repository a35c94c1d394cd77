/*
 * Tests how TDynamicVideoDecoder picks, keeps and replaces a decoder class for each frame. It
 * walks a preference order per frame type, skipping classes that are not activated, absent, raise
 * when made, or are not ready. It keeps the held decoder while frame types stay within that
 * decoder's set. It frees the decoder on a change of codec family, and re-creates it at a key
 * frame after four counted failures or a re-creation request. The fake table records, for each
 * class, how many instances were made and are alive, and scripts their activation, readiness,
 * results and exceptions.
 */
#include "video/decoders/dynamic_video_decoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "video/tests/decoder_fakes.h"

namespace ostravix {
namespace {

using test::Behaviour;
using test::FakeDecoderBase;

// The bytes are static, so the returned frame's pointer stays valid after the call.
TVideoFrame Frame(uint16_t frameType) {
  static const uint8_t data[4] = {1, 2, 3, 4};
  TVideoFrame frame;
  frame.Data = data;
  frame.Len = sizeof data;
  frame.FrameType = frameType;
  return frame;
}

// table_ is declared before decoder_, so the decoder and the fakes it holds are destroyed while
// the fake table is still installed.
class DynamicVideoDecoderTest : public testing::Test {
protected:
  void SetUp() override { table_.InstallFakes(); }

  TDecodeResult Decode(uint16_t frameType) { return decoder_.DecodeVideoFrame(Frame(frameType), &output_); }

  // The type of the fake decoder held; vdNone without one.
  TVideoDecoderType Held() const {
    auto* fake = dynamic_cast<FakeDecoderBase*>(decoder_.Decoder());
    return fake ? fake->Type : vdNone;
  }

  test::ScopedDecoderTable table_;
  TDynamicVideoDecoder decoder_;
  TFastDIB output_;
};

struct ChoiceCase {
  const char* name;
  uint16_t frameType;
  std::vector<TVideoDecoderType> notActivated, notReady;
  TVideoDecoderType chosen;  // vdNone: no decoder
};

class DecoderChoiceTest : public DynamicVideoDecoderTest, public testing::WithParamInterface<ChoiceCase> {};

// Types 1 to 15 cover every class in the table. A not-activated class is never constructed. A
// not-ready class is made exactly once and freed, and only the chosen one stays alive.
TEST_P(DecoderChoiceTest, FirstActivatedAndReadyClassInPreferenceOrderWins) {
  const ChoiceCase& c = GetParam();
  for (TVideoDecoderType t : c.notActivated) Behaviour(t).activated = false;
  for (TVideoDecoderType t : c.notReady) Behaviour(t).ready = false;
  EXPECT_EQ(decoder_.PrepareDecoder(Frame(c.frameType)), c.chosen != vdNone);
  EXPECT_EQ(Held(), c.chosen);
  for (int t = 1; t < 16; ++t) {
    const auto type = TVideoDecoderType(t);
    // Classes not ready were made, asked and freed; classes not activated never made.
    EXPECT_EQ(Behaviour(type).Alive(), type == c.chosen ? 1 : 0) << EnumName(type);
    if (std::count(c.notActivated.begin(), c.notActivated.end(), type)) {
      EXPECT_EQ(Behaviour(type).created, 0) << EnumName(type);
    }
    if (std::count(c.notReady.begin(), c.notReady.end(), type)) {
      EXPECT_EQ(Behaviour(type).created, 1) << EnumName(type);
    }
  }
}

// Type 11 skips IJL entirely, and types 0 and 999 find no class. H.264 goes Cuda, QuickSync,
// FFMPEG, then IPP last, and H.265 has the same order without IPP.
INSTANTIATE_TEST_SUITE_P(
    Frames, DecoderChoiceTest,
    testing::Values(
        ChoiceCase{"Jpeg1", 1, {}, {}, vdJPEGIJL15}, ChoiceCase{"Jpeg10", 10, {}, {}, vdJPEGIJL15},
        ChoiceCase{"Jpeg11NeverGoesToIJL", 11, {}, {}, vdJPEGIPP},
        ChoiceCase{"JpegIJLNotActivated", 1, {vdJPEGIJL15}, {}, vdJPEGIPP},
        ChoiceCase{"JpegIJLNotReady", 1, {}, {vdJPEGIJL15}, vdJPEGIPP},
        ChoiceCase{"JpegOnlyNative", 1, {}, {vdJPEGIJL15, vdJPEGIPP}, vdJPEGNative},
        ChoiceCase{"JpegNoneReady", 10, {vdJPEGNative}, {vdJPEGIJL15, vdJPEGIPP}, vdNone},
        ChoiceCase{"Mpeg4PrefersIPP", 100, {}, {}, vdMPEG4IPP},
        ChoiceCase{"Mpeg4FallsToFFMPEG", 103, {}, {vdMPEG4IPP}, vdMPEG4FFMPEG},
        ChoiceCase{"H263PrefersIPP", 203, {}, {}, vdH263IPP},
        ChoiceCase{"H263FallsToFFMPEG", 205, {vdH263IPP}, {}, vdH263FFMPEG},
        ChoiceCase{"H264PrefersCuda", 300, {}, {}, vdH264Cuda},
        ChoiceCase{"H264ThenQuickSync", 301, {}, {vdH264Cuda}, vdH264QuickSync},
        ChoiceCase{"H264ThenFFMPEG", 302, {vdH264QuickSync}, {vdH264Cuda}, vdH264FFMPEG},
        ChoiceCase{"H264IPPLast", 300, {vdH264Cuda, vdH264QuickSync}, {vdH264FFMPEG}, vdH264IPP},
        ChoiceCase{"H265PrefersCuda", 400, {}, {}, vdH265Cuda},
        ChoiceCase{"H265ThenQuickSync", 401, {vdH265Cuda}, {}, vdH265QuickSync},
        ChoiceCase{"H265ThenFFMPEG", 402, {}, {vdH265Cuda, vdH265QuickSync}, vdH265FFMPEG},
        ChoiceCase{"MxPEG", 501, {}, {}, vdMxPEG}, ChoiceCase{"UnknownType", 999, {}, {}, vdNone},
        ChoiceCase{"TypeZero", 0, {}, {}, vdNone}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

// Empty table slots are skipped like refusing classes, leaving the native JPEG decoder.
TEST_F(DynamicVideoDecoderTest, EmptySlotsArePassedOver) {
  table_.Install(vdJPEGIJL15, nullptr);
  table_.Install(vdJPEGIPP, nullptr);
  EXPECT_EQ(Decode(1), drOK);
  EXPECT_EQ(Held(), vdJPEGNative);
}

TEST_F(DynamicVideoDecoderTest, ClassThatRaisesWhenMadeIsPassedOver) {
  Behaviour(vdJPEGIJL15).throwOnCreate = true;
  EXPECT_EQ(Decode(1), drOK);
  EXPECT_EQ(Held(), vdJPEGIPP);
}

// A frame of another family frees the held decoder even when it is not a key frame, and the choice
// runs again for that frame, so the Cuda class is made a second time.
TEST_F(DynamicVideoDecoderTest, ChangeOfCodecFamilyFreesTheDecoderOnItsFirstFrame) {
  EXPECT_EQ(Decode(300), drOK);
  EXPECT_EQ(Decode(301), drOK);
  EXPECT_EQ(Held(), vdH264Cuda);
  EXPECT_EQ(Decode(1), drOK);
  EXPECT_EQ(Held(), vdJPEGIJL15);
  EXPECT_EQ(Behaviour(vdH264Cuda).Alive(), 0);
  // A non-key frame of another family frees the decoder too, and the choice runs for it.
  EXPECT_EQ(Decode(302), drOK);
  EXPECT_EQ(Held(), vdH264Cuda);
  EXPECT_EQ(Behaviour(vdJPEGIJL15).Alive(), 0);
  EXPECT_EQ(Behaviour(vdH264Cuda).created, 2);
}

// IPP, chosen for type 11, also accepts type 1, so it is kept and IJL is never made.
TEST_F(DynamicVideoDecoderTest, FrameTypeInsideTheDecodersSetKeepsIt) {
  EXPECT_EQ(Decode(11), drOK);
  EXPECT_EQ(Held(), vdJPEGIPP);
  EXPECT_EQ(Decode(1), drOK);  // IJL would be first for type 1, but IPP takes it too
  EXPECT_EQ(Held(), vdJPEGIPP);
  EXPECT_EQ(Behaviour(vdJPEGIPP).created, 1);
  EXPECT_EQ(Behaviour(vdJPEGIJL15).created, 0);
}

struct FailureCase {
  const char* name;
  std::vector<uint16_t> frames;  // decoded in turn; the fakes answer `results` first
  std::vector<TDecodeResult> results;
  int32_t failCount;  // after the frames
  int created;        // instances of the H.264 class made, the next frame included
};

class FailureCountTest : public DynamicVideoDecoderTest, public testing::WithParamInterface<FailureCase> {};

// The PrepareDecoder(300) after the frames is the frame at which recreation may happen, so
// `created` includes it.
TEST_P(FailureCountTest, KeyFrameFailuresRecreateTheDecoder) {
  const FailureCase& c = GetParam();
  Behaviour(vdH264Cuda).results.assign(c.results.begin(), c.results.end());
  for (uint16_t type : c.frames) Decode(type);
  EXPECT_EQ(decoder_.FailCount(), c.failCount);
  decoder_.PrepareDecoder(Frame(300));
  EXPECT_EQ(Behaviour(vdH264Cuda).created, c.created);
  EXPECT_EQ(Behaviour(vdH264Cuda).Alive(), 1);
}

constexpr TDecodeResult F = drFailed, N = drNotEnoughData, K = drOK;

// F and N on key frames both count, while F on non-key frames does not. Any K resets the count to
// 0: F,F,K,F ends at 1. Four counted failures are needed for a second instance; three leave one.
INSTANTIATE_TEST_SUITE_P(
    Streams, FailureCountTest,
    testing::Values(
        FailureCase{"FourKeyFailuresRecreate", {300, 300, 300, 300}, {F, F, F, F}, 4, 2},
        FailureCase{"NotEnoughDataOnKeyFramesCounts", {300, 300, 300, 300}, {N, F, N, N}, 4, 2},
        FailureCase{"ThreeKeyFailuresDoNot", {300, 300, 300}, {F, F, F}, 3, 1},
        FailureCase{"NonKeyFailuresNeverCount", {300, 301, 302, 301, 302, 301}, {K, F, F, N, F, F}, 0, 1},
        FailureCase{"OneSuccessResets", {300, 300, 300, 301, 300, 300, 300}, {F, F, F, K, F, F, F}, 3, 1},
        FailureCase{"SuccessOnKeyFrameResets", {300, 300, 300, 300}, {F, F, K, F}, 1, 1}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// A count of four alone does not recreate. The non-key 301 reuses the same decoder, and its
// success clears the count.
TEST_F(DynamicVideoDecoderTest, FailureLimitWaitsForAKeyFrame) {
  Behaviour(vdH264Cuda).results = {F, F, F, F};
  for (int i = 0; i < 4; ++i) Decode(300);
  EXPECT_EQ(Decode(301), drOK);  // a non-key frame: the same decoder, whose success resets
  EXPECT_EQ(Behaviour(vdH264Cuda).created, 1);
  EXPECT_EQ(decoder_.FailCount(), 0);
}

// The request is ignored across the non-key frames 301 and 302. The key frame 300 brings a new
// instance, which starts with no request.
TEST_F(DynamicVideoDecoderTest, RecreationRequestTakesEffectAtTheNextKeyFrame) {
  EXPECT_EQ(Decode(300), drOK);
  decoder_.Decoder()->RequestRecreation();
  EXPECT_EQ(Decode(301), drOK);
  EXPECT_EQ(Decode(302), drOK);
  EXPECT_EQ(Behaviour(vdH264Cuda).created, 1);
  EXPECT_EQ(Decode(300), drOK);
  EXPECT_EQ(Behaviour(vdH264Cuda).created, 2);
  EXPECT_EQ(Behaviour(vdH264Cuda).Alive(), 1);
  EXPECT_FALSE(decoder_.Decoder()->RecreateRequested());
}

// An exception while decoding counts as a failure, but the decoder is kept.
TEST_F(DynamicVideoDecoderTest, DecoderThatRaisesGivesFailed) {
  Behaviour(vdJPEGIJL15).throwOnDecode = true;
  EXPECT_EQ(Decode(1), drFailed);
  EXPECT_EQ(decoder_.FailCount(), 1);
  EXPECT_EQ(Held(), vdJPEGIJL15);
}

// With no class ready, every frame gives drFailed, nothing is held and the count stays 0. The
// choice runs on each of the three frames, so the Cuda class is made three times.
TEST_F(DynamicVideoDecoderTest, WithoutADecoderEveryFrameFailsAndTheChoiceRunsAgain) {
  for (TVideoDecoderType t : {vdH264Cuda, vdH264QuickSync, vdH264FFMPEG, vdH264IPP}) Behaviour(t).ready = false;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Decode(i == 0 ? 300 : 301), drFailed);
  EXPECT_EQ(decoder_.Decoder(), nullptr);
  EXPECT_EQ(decoder_.FailCount(), 0);
  EXPECT_EQ(Behaviour(vdH264Cuda).created, 3);
  EXPECT_EQ(Behaviour(vdH264IPP).Alive(), 0);
}

// Latency is 0 while no decoder is held, and the held decoder's own latency after that.
TEST_F(DynamicVideoDecoderTest, LatencyIsTheDecoders) {
  EXPECT_EQ(decoder_.GetFrameDecodingLatency(), 0);
  Behaviour(vdH264Cuda).latency = 1;
  Decode(300);
  EXPECT_EQ(decoder_.GetFrameDecodingLatency(), 1);
}

TEST_F(DynamicVideoDecoderTest, DestructionFreesTheDecoder) {
  {
    TDynamicVideoDecoder decoder;
    TFastDIB output;
    decoder.DecodeVideoFrame(Frame(500), &output);
    EXPECT_EQ(Behaviour(vdMxPEG).Alive(), 1);
  }
  EXPECT_EQ(Behaviour(vdMxPEG).Alive(), 0);
}

}  // namespace
}  // namespace ostravix
