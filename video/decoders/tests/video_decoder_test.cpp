/*
 * Checks the decoder table: the JPEG classes' answers and switches, the empty slots, the
 * preference order, how registry switches are read, and the base class's post-processing and
 * defaults. The fixture's TempDecoderSwitches member spans each test, in which the tests write
 * switches through its static Write.
 */
#include "video/decoders/video_decoder.h"

#include <gtest/gtest.h>

#include "video/decoders/decoder_activation.h"
#include "video/decoders/video_decoder_jpeg.h"
#include "video/tests/temp_decoder_switches.h"

namespace ostravix {
namespace {

class VideoDecoderTableTest : public testing::Test {
protected:
  test::TempDecoderSwitches switches_;
};

struct ClassCase {
  TVideoDecoderType type;
  const char* className;
  TVideoFrameTypeSet frames;
  TBitmapOrientation orientation;
  TStringArray files;
  const char* switchName;
};

TEST_F(VideoDecoderTableTest, JpegClassesAnswerForTheirType) {
  const ClassCase cases[] = {
      {vdJPEGIJL15, "TVideoDecoderJPEGIJL15", {1, 10}, boBottomUp, {"IJL15fix.dll"},
       "VideoDecoder_JPEG_IJL15_Activated"},
      {vdJPEGIPP, "TVideoDecoderJPEGIPP", {1, 10, 11}, boTopDown, {"QRV32CodecJPEG.dll"},
       "VideoDecoder_JPEG_IPP_Activated"},
      {vdJPEGNative, "TVideoDecoderJPEGNative", {1, 10, 11}, boBottomUp, {}, "VideoDecoder_JPEG_Native_Activated"},
  };
  // SCOPED_TRACE names the class in any failure inside this loop.
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.className);
    const TVideoDecoderClass* decoderClass = GetVideoDecoderClass(c.type);
    ASSERT_NE(decoderClass, nullptr);
    EXPECT_STREQ(decoderClass->ClassName, c.className);
    EXPECT_EQ(decoderClass->GetDecoderType(), c.type);
    EXPECT_EQ(decoderClass->GetCompressionType(), vcJPEG);
    EXPECT_EQ(decoderClass->GetBitmapOrientation(), c.orientation);
    EXPECT_EQ(decoderClass->GetDecoderFiles(), c.files);
    TVideoFrameTypeSet frames;
    GetVideoDecoderSupportedFrames(c.type, frames);
    EXPECT_EQ(frames, c.frames);
    // Activated unless its switch says otherwise; a switched-off class is never made.
    EXPECT_TRUE(decoderClass->GetDecoderActivated());
    EXPECT_NE(CreateActivatedVideoDecoder(c.type), nullptr);
    test::TempDecoderSwitches::Write(c.switchName, false);
    EXPECT_FALSE(decoderClass->GetDecoderActivated());
    EXPECT_EQ(CreateActivatedVideoDecoder(c.type), nullptr);
  }
}

TEST_F(VideoDecoderTableTest, TypesWithoutAClassAnswerNothing) {
  // 0 is vdNone, 16 is one past the last enumerator, 255 is the top of the underlying uint8_t.
  for (int type : {0, 16, 255}) {
    EXPECT_EQ(GetVideoDecoderClass(TVideoDecoderType(type)), nullptr);
    EXPECT_EQ(CreateActivatedVideoDecoder(TVideoDecoderType(type)), nullptr);
    // Frames starts non-empty to prove it is cleared, not merely left alone.
    TVideoFrameTypeSet frames{1};
    GetVideoDecoderSupportedFrames(TVideoDecoderType(type), frames);
    EXPECT_TRUE(frames.empty());
  }
  // An empty slot answers null as the class it held.
  EXPECT_EQ(SetVideoDecoderClass(TVideoDecoderType(16), nullptr), nullptr);
}

TEST_F(VideoDecoderTableTest, PreferenceOrderNamesEveryTypeOnce) {
  // Sixteen counters cover every enumerator from vdNone to vdMxPEG.
  std::array<int, 16> seen{};
  for (const TVideoDecoderEntry& entry : VideoDecoderPreferenceOrder) ++seen[entry.DecoderType];
  EXPECT_EQ(seen[vdNone], 0);
  for (int t = 1; t < 16; ++t) EXPECT_EQ(seen[size_t(t)], 1) << t;
}

// Each choice of decoder asks the store, which reads the hive again only when its file
// changed: a change counts from the next choice.
TEST_F(VideoDecoderTableTest, ASwitchCountsFromTheNextRead) {
  const char* name = "VideoDecoder_H264_FFMPEG_Activated";
  EXPECT_TRUE(ReadDecoderActivation(name));
  test::TempDecoderSwitches::Write(name, false);
  EXPECT_FALSE(ReadDecoderActivation(name));
  // Rewriting the hive file makes the next read see the change, with no cache refresh called.
  TempRegistry::SetFileText(HKEY_LOCAL_MACHINE,
                            "[Software\\Quorvane\\Global\\Codecs]\n\"VideoDecoder_H264_FFMPEG_Activated\"=dword:1\n");
  EXPECT_TRUE(ReadDecoderActivation(name));
}

TEST_F(VideoDecoderTableTest, HardwareSwitchNeedsBothGlobalSwitches) {
  const char* name = "VideoDecoder_H264_QuickSync_Activated";
  // The registry switch is read only when both global switches are true.
  EXPECT_TRUE(ReadHardwareDecoderActivation(true, true, name));
  EXPECT_FALSE(ReadHardwareDecoderActivation(false, true, name));
  EXPECT_FALSE(ReadHardwareDecoderActivation(true, false, name));
  test::TempDecoderSwitches::Write(name, false);
  EXPECT_FALSE(ReadHardwareDecoderActivation(true, true, name));
  // As shipped the master switches are off, whatever the registry says.
  test::TempDecoderSwitches::Write(name, true);
  // The shipped global constants are passed as they stand, so this holds whatever the registry
  // says.
  EXPECT_FALSE(ReadHardwareDecoderActivation(QuickSyncDecodingEnabled, QuickSyncH264DecodingEnabled, name));
  EXPECT_FALSE(ReadHardwareDecoderActivation(QuickSyncDecodingEnabled, QuickSyncH265DecodingEnabled,
                                             "VideoDecoder_H265_QuickSync_Activated"));
  EXPECT_FALSE(ReadHardwareDecoderActivation(CudaDecodingEnabled, CudaH264DecodingEnabled,
                                             "VideoDecoder_H264_CUDA_Activated"));
  EXPECT_FALSE(ReadHardwareDecoderActivation(CudaDecodingEnabled, CudaH265DecodingEnabled,
                                             "VideoDecoder_H265_CUDA_Activated"));
}

TEST(TVideoDecoder, PostProcessingWeavesWhenTheMetadataHoldsAnInterlaceItem) {
  // Fill sets up the metadata, then a 1-pixel, 4-row top-down bitmap with rows A to D is
  // post-processed; after a weave, row 1 holds the first row of the lower half, C, instead of B.
  const auto weaves = [](auto fill) {
    TVideoDecoder decoder;
    fill(decoder.FrameMetadata);
    TFastDIB bmp(1, -4, 8);
    for (int i = 0; i < 4; ++i) bmp.Scanline(i)[0] = uint8_t('A' + i);
    decoder.PostProcessFrame(bmp);
    return bmp.Scanline(1)[0] == 'C';
  };
  EXPECT_FALSE(weaves([](TVideoFrameMetadataList&) {}));
  EXPECT_TRUE(weaves([](TVideoFrameMetadataList& l) { l.CreateMetadata(fmFrameInterlace); }));
  // An interlace item after another item still weaves: every item is looked at.
  EXPECT_TRUE(weaves([](TVideoFrameMetadataList& l) {
    l.CreateMetadata(fmPelcoOpteraDewarpInfo);
    l.CreateMetadata(fmFrameInterlace);
  }));
  EXPECT_FALSE(weaves([](TVideoFrameMetadataList& l) { l.CreateMetadata(fmPelcoOpteraDewarpInfo); }));
}

TEST(TVideoDecoder, BaseIsNeverReadyAndFails) {
  TVideoDecoder decoder;
  TFastDIB output;
  EXPECT_FALSE(decoder.IsReady());
  EXPECT_EQ(decoder.DecodeVideoFrame(TVideoFrame(), &output), drFailed);
  EXPECT_EQ(decoder.GetFrameDecodingLatency(), 0);
  EXPECT_FALSE(decoder.RecreateRequested());
  // A recreation request sticks once made.
  decoder.RequestRecreation();
  EXPECT_TRUE(decoder.RecreateRequested());
}

}  // namespace
}  // namespace ostravix
