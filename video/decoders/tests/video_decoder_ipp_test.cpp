/*
 * Tests the IPP H.263, MPEG-4 and H.264 decoders against FakeIPP, a codec library whose answers
 * each test queues in static deques and whose calls it records. FakeIPP::Set resets that shared
 * state and builds the entry set a decoder is constructed with. The Decode helper then points
 * frameStart at the frame buffer, so every recorded call stores its offset relative to that
 * buffer. Each test queues results and parameter records, decodes one frame and checks the calls
 * against the decoder's answer.
 */
#include "video/decoders/video_decoder_ipp.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "video/decoders/dynamic_video_decoder.h"
#include "video/tests/temp_decoder_switches.h"

namespace ostravix {
namespace {

using Bytes = std::vector<uint8_t>;

// An IPP codec library whose answers the test queues: each decode call takes the next
// result, each parameters call the next record.
struct FakeIPP {
  // One record per DecodeData call, so a test can check the data range, target pixels and
  // parameter word the decoder passed in.
  struct Decode {
    int32_t offset;   // of the data handed over, from the frame's start
    int32_t length;
    uint8_t* pixels;
    int32_t parameterWord;
  };
  // Static members are shared by every decoder in a test; Set calls Reset so each test starts with
  // empty queues and zero counters, while frameStart is left for the Decode helper to set.
  static inline std::deque<int32_t> results;
  static inline std::deque<TCodecVideoParameters> parameters;
  static inline std::vector<Decode> decodes;
  static inline std::vector<int32_t> speeds;
  static inline const uint8_t* frameStart = nullptr;
  static inline int creates = 0, frees = 0;

  static void Reset() {
    results.clear(), parameters.clear(), decodes.clear(), speeds.clear();
    creates = frees = 0;
  }
  static void* Create() {
    ++creates;
    // The handle is only a non-null address; the fake never reads through it.
    return &creates;
  }
  static void Free(void*) { ++frees; }
  static int32_t DecodeData(void*, const void* data, int32_t length, void* pixels, int32_t word) {
    // Offset is the pointer distance from frameStart: in the H.264 test, data handed over from
    // index 2 of {7, 7, 0, 0, 1, ...} records 2.
    decodes.push_back({int32_t(static_cast<const uint8_t*>(data) - frameStart), length, static_cast<uint8_t*>(pixels),
                       word});
    // The first call of a sized decode gets null pixels, so nothing is written then.
    if (pixels) static_cast<uint8_t*>(pixels)[0] = 0x5A;  // the library writes the picture
    // An empty queue answers 0, so tests that queue no results, like the H.264 one, see every
    // decode succeed.
    const int32_t result = results.empty() ? 0 : results.front();
    if (!results.empty()) results.pop_front();
    return result;
  }
  static int32_t GetParameters(void*, TCodecVideoParameters* record) {
    // With no record queued the call reports failure, which the "no parameters" case turns into
    // drFailed.
    if (parameters.empty()) return 0;
    *record = parameters.front();
    parameters.pop_front();
    return 1;
  }
  static int32_t ChangeSpeed(void*, int32_t speed) {
    speeds.push_back(speed);
    return 1;
  }

  static TIPPDecoderSet Set(bool withSpeed = false) {
    Reset();
    TIPPDecoderSet set;
    // Only the H.264 test asks for the speed entry; the others leave it null.
    set.Procs = {Create, Free, DecodeData, GetParameters, withSpeed ? ChangeSpeed : nullptr};
    set.Available = true;
    set.LibraryName = "QRV32CodecH263.dll";
    return set;
  }
};

// The activation switch callback, always on.
bool Activated() { return true; }

class IPPDecoder : public testing::Test {
protected:
  TDecodeResult Decode(TVideoDecoder& decoder, const Bytes& data, uint16_t type = 200) {
    // Must be set before decoding, or the recorded offsets would be measured from a stale buffer.
    FakeIPP::frameStart = data.data();
    TVideoFrame frame;
    frame.Data = data.data();
    frame.Len = int32_t(data.size());
    frame.FrameType = type;
    return decoder.DecodeVideoFrame(frame, &output_);
  }

  Bytes data_ = {0, 0, 1, 0xB6, 1, 2, 3, 4};
  TFastDIB output_;
};

TEST_F(IPPDecoder, ASizeChangeDecodesTheSameDataAgainIntoTheResizedBitmap) {
  TVideoDecoderH263IPP decoder(FakeIPP::Set(), Activated);
  ASSERT_TRUE(decoder.IsReady());
  // Two results for the two calls: one before the size is known, one into the sized bitmap.
  FakeIPP::results = {0, 0};
  // The record's first two words come back as the bitmap's 64 x 48 (stored as height -48), and its
  // fourth word, 7, is passed to the second call.
  FakeIPP::parameters = {{64, 48, 0, 7}};
  ASSERT_EQ(Decode(decoder, data_), drOK);
  ASSERT_EQ(FakeIPP::decodes.size(), 2u);
  // The first call had no picture to write into yet; the second the picture's bitmap.
  EXPECT_EQ(FakeIPP::decodes[0].pixels, nullptr);
  EXPECT_EQ(FakeIPP::decodes[0].parameterWord, 0);
  EXPECT_EQ(FakeIPP::decodes[1].pixels, output_.Bits());
  EXPECT_EQ(FakeIPP::decodes[1].parameterWord, 7);
  EXPECT_EQ(FakeIPP::decodes[1].length, int32_t(data_.size()));
  EXPECT_EQ(output_.Width(), 64);
  EXPECT_EQ(output_.Height(), -48);
  EXPECT_EQ(output_.BitCount(), 24);

  // Same size, answer 2: one call, drOK.
  FakeIPP::decodes.clear();
  // With an unchanged size, an answer of 2 ends the frame as drOK after a single call.
  FakeIPP::results = {2};
  FakeIPP::parameters = {{64, 48, 0, 7}};
  EXPECT_EQ(Decode(decoder, data_), drOK);
  EXPECT_EQ(FakeIPP::decodes.size(), 1u);
  EXPECT_EQ(FakeIPP::decodes[0].pixels, output_.Bits());

  // A new size: the first call writes into the old bitmap, the second into the new one.
  FakeIPP::decodes.clear();
  // The second call's 1 decides the result, drNotEnoughData, as the {1} table case does for a
  // single call.
  FakeIPP::results = {3, 1};
  FakeIPP::parameters = {{32, 16, 0, 7}};
  EXPECT_EQ(Decode(decoder, data_), drNotEnoughData);
  ASSERT_EQ(FakeIPP::decodes.size(), 2u);
  EXPECT_EQ(output_.Width(), 32);
  EXPECT_EQ(output_.Height(), -16);
}

struct StepCase {
  std::vector<int32_t> results;
  std::vector<TCodecVideoParameters> parameters;
  TDecodeResult result;
  size_t decodeCalls;
};

TEST_F(IPPDecoder, AnswersByTheLibrarysResults) {
  const StepCase cases[] = {
      {{1}, {}, drNotEnoughData, 1},
      {{4}, {}, drFailed, 1},
      {{-1}, {}, drFailed, 1},
      {{0}, {}, drFailed, 1},                      // no parameters
      {{0}, {{64, 48, 0, 0}}, drFailed, 1},        // a zero fourth word
      {{0, 2}, {{64, 48, 0, 9}}, drFailed, 2},     // the second decode must answer 0
      {{0}, {{-64, 48, 0, 9}}, drFailed, 1},       // a size no bitmap has
      {{0}, {{9000, 9000, 0, 9}}, drFailed, 1},    // above the decoders' cap
      {{2, 0}, {{64, 48, 0, 9}}, drOK, 2},
  };
  // Trace of the last case: 2 leads to a parameter read of 64 x 48 with word 9, and the second
  // call's 0 gives drOK; in {0, 2} the second call's 2 gives drFailed.
  for (const StepCase& c : cases) {
    // A fresh decoder per case; Set clears the recorded decodes, so decodeCalls counts only this
    // case.
    TVideoDecoderMPEG4IPP decoder(FakeIPP::Set(), Activated);
    FakeIPP::results.assign(c.results.begin(), c.results.end());
    FakeIPP::parameters.assign(c.parameters.begin(), c.parameters.end());
    EXPECT_EQ(Decode(decoder, data_, 100), c.result) << testing::PrintToString(c.results);
    EXPECT_EQ(FakeIPP::decodes.size(), c.decodeCalls) << testing::PrintToString(c.results);
  }
}

TEST_F(IPPDecoder, H264StartsAtTheFirstStartCodeAndAppliesAChangedSpeed) {
  TVideoDecoderH264IPP decoder(FakeIPP::Set(true), Activated);
  // The start code begins at index 2, so both calls get offset 2 and length 9 - 2 = 7.
  const Bytes frame = {7, 7, 0, 0, 1, 0x65, 1, 2, 3};
  FakeIPP::parameters = {{16, 16, 0, 1}, {16, 16, 0, 1}};
  ASSERT_EQ(Decode(decoder, frame, 300), drOK);
  EXPECT_EQ(FakeIPP::decodes[0].offset, 2);
  EXPECT_EQ(FakeIPP::decodes[1].offset, 2);
  EXPECT_EQ(FakeIPP::decodes[1].length, 7);
  EXPECT_TRUE(FakeIPP::speeds.empty());  // nothing asked for another speed
  // A new speed is handed to the library on the next frame and then reported as applied.
  decoder.DecodingSpeed = 2;
  ASSERT_EQ(Decode(decoder, frame, 301), drOK);
  EXPECT_EQ(FakeIPP::speeds, std::vector<int32_t>{2});
  EXPECT_EQ(decoder.AppliedDecodingSpeed, 2);
  // No start code from offset 0 to Len - 5: no call at all.
  FakeIPP::decodes.clear();
  // Len is 8, so the search covers offsets 0 to 3, and the start code at offset 4 is never found.
  EXPECT_EQ(Decode(decoder, {7, 7, 7, 7, 0, 0, 1, 0x65}, 300), drFailed);
  EXPECT_TRUE(FakeIPP::decodes.empty());
}

TEST_F(IPPDecoder, NeedsAnAvailableSetAndItsSwitch) {
  {
    TVideoDecoderH263IPP decoder(FakeIPP::Set(), Activated);
    // Construction takes one handle; leaving the scope frees it.
    EXPECT_EQ(FakeIPP::creates, 1);
  }
  EXPECT_EQ(FakeIPP::frees, 1);
  TIPPDecoderSet unavailable = FakeIPP::Set();
  unavailable.Available = false;
  EXPECT_FALSE(TVideoDecoderH263IPP(unavailable, Activated).IsReady());
  EXPECT_FALSE(TVideoDecoderH263IPP(FakeIPP::Set(), [] { return false; }).IsReady());
  // The Set calls reset the counter, and neither decoder that was not ready took a handle.
  EXPECT_EQ(FakeIPP::creates, 0);
  TVideoDecoderH263IPP decoder(FakeIPP::Set(), Activated);
  EXPECT_EQ(Decode(decoder, {}), drFailed);
  EXPECT_TRUE(FakeIPP::decodes.empty());
}

TEST_F(IPPDecoder, AsShippedNoneIsReadyAndTheFFMPEGDecoderServes) {
  // Restores the decoder switches when the test ends.
  test::TempDecoderSwitches switches;
  for (TVideoDecoderType type : {vdH263IPP, vdH264IPP, vdMPEG4IPP}) {
    const TVideoDecoderClass* decoderClass = GetVideoDecoderClass(type);
    ASSERT_NE(decoderClass, nullptr);
    EXPECT_EQ(decoderClass->GetBitmapOrientation(), boTopDown);
    EXPECT_TRUE(decoderClass->GetDecoderFiles().empty());  // no library was chosen
    EXPECT_FALSE(decoderClass->Create()->IsReady());
  }
}

}  // namespace
}  // namespace ostravix
