// The library's exports over a fake Media SDK: the set-up, the decode loop with its bounds,
// restarts on a new size, and what a handle leaves open.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "quicksync/qrv32_quicksync.h"
#include "quicksync/quicksync_decoder.h"
#include "quicksync/tests/fake_media_sdk.h"

namespace ostravix::quicksync {
namespace {

using test::FakeMediaSdk;
using test::HeaderOf;
using test::Sdk;

// A frame's bytes: the library hands them to the SDK without reading them.
const std::vector<uint8_t> kFrame = {0, 0, 0, 1, 0x65, 0x88, 0x84, 0x00, 0x33, 0xFF};

// A 40 × 20 picture inside a 48 × 32 surface, making each surface 2304 bytes.
constexpr int kVisibleWidth = 40, kVisibleHeight = 20, kAlignedWidth = 48, kAlignedHeight = 32;

// The outputs of one call, preset to a marker so that a call that must write nothing shows.
struct Outputs {
  // Any write replaces this marker, so Untouched() proves that nothing was written.
  static constexpr int32_t kUntouched = -7;
  int32_t consumed = kUntouched, width = kUntouched, height = kUntouched, pitch = kUntouched,
          alignedHeight = kUntouched;
  uint8_t* planeY = reinterpret_cast<uint8_t*>(uintptr_t{0x5A5A});

  bool Untouched() const {
    return consumed == kUntouched && width == kUntouched && height == kUntouched && pitch == kUntouched &&
           alignedHeight == kUntouched && planeY == reinterpret_cast<uint8_t*>(uintptr_t{0x5A5A});
  }
};

class QuickSyncDecoder : public testing::Test {
protected:
  void SetUp() override {
    // Sdk() outlives each test, so its scripts, counters and records are reset here.
    Sdk() = FakeMediaSdk();
    Sdk().Header = HeaderOf(kVisibleWidth, kVisibleHeight, kAlignedWidth, kAlignedHeight);
  }
  void TearDown() override {
    // Tests that already freed their handle leave null here, and freeing null does nothing.
    FreeVideoDecoder(handle_);
    handle_ = nullptr;
    // Whatever a test did, freeing the handle leaves nothing of it open.
    EXPECT_EQ(Sdk().OpenSessions, 0);
    EXPECT_EQ(Sdk().OpenDisplays, 0);
    EXPECT_EQ(Sdk().LoadedPlugins, 0);
    EXPECT_EQ(Sdk().OpenDecoders, 0);
  }

  void Create(int32_t codec = QRV_QUICKSYNC_CODEC_H264) {
    handle_ = CreateVideoDecoder(codec);
    // A failed ASSERT returns only from this helper, not from the test that called it.
    ASSERT_NE(handle_, nullptr);
  }

  int32_t Decode(Outputs& out, bool keyFrame = true, const std::vector<uint8_t>& frame = kFrame) {
    // The key-frame flag passes as 1 or 0, and the default is a key frame.
    return DecodeVideoFrame(handle_, frame.data(), int32_t(frame.size()), keyFrame, &out.consumed, &out.planeY,
                            &out.width, &out.height, &out.pitch, &out.alignedHeight);
  }
  int32_t Decode(bool keyFrame = true) {
    Outputs out;
    return Decode(out, keyFrame);
  }

  void* handle_ = nullptr;
};

// A null handle is refused before anything is read, and freeing null is allowed.
TEST_F(QuickSyncDecoder, ANilHandleAnswersOneAndWritesNothing) {
  Outputs out;
  EXPECT_EQ(DecodeVideoFrame(nullptr, kFrame.data(), int32_t(kFrame.size()), 1, &out.consumed, &out.planeY,
                             &out.width, &out.height, &out.pitch, &out.alignedHeight),
            QRV_QUICKSYNC_NOT_SET_UP);
  EXPECT_TRUE(out.Untouched());
  FreeVideoDecoder(nullptr);
}

TEST_F(QuickSyncDecoder, OpensAHardwareSessionOnTheVADisplay) {
  Create();
  const mfxInitParam& init = Sdk().LastInit;
  EXPECT_EQ(init.Implementation, mfxIMPL(MFX_IMPL_HARDWARE_ANY));
  EXPECT_EQ(init.Version.Major, 1);
  EXPECT_EQ(init.Version.Minor, 16);
  EXPECT_EQ(init.GPUCopy, MFX_GPUCOPY_ON);
  ASSERT_EQ(init.NumExtParam, 1);
  // 132 bytes is the record size that the decoder's static_assert fixes.
  EXPECT_EQ(Sdk().LastThreadsSize, 132u);
  EXPECT_EQ(Sdk().LastThreads.NumThread, 1);
  EXPECT_EQ(Sdk().LastThreads.SchedulingType, 0);
  EXPECT_EQ(Sdk().LastThreads.Priority, 0);
  EXPECT_EQ(Sdk().HandleType, MFX_HANDLE_VA_DISPLAY);
  EXPECT_NE(Sdk().HandedDisplay, nullptr);
  EXPECT_EQ(Sdk().OpenSessions, 1);
  EXPECT_EQ(Sdk().OpenDisplays, 1);
  // Create only opens the session, and headers are first read by Decode.
  EXPECT_EQ(Sdk().DecodeHeader.Calls, 0);  // nothing is set up before the first frame
}

// The first frame goes through SetUp (header, Init, pool) and then DecodeFrame, all in one call.
TEST_F(QuickSyncDecoder, TheFirstFrameSetsUpAndAnswersItsPicture) {
  Create();
  Outputs out;
  ASSERT_EQ(Decode(out), QRV_QUICKSYNC_PICTURE);
  EXPECT_EQ(Sdk().HeaderCodec, mfxU32(MFX_CODEC_AVC));
  EXPECT_EQ(Sdk().InitParams.IOPattern, MFX_IOPATTERN_OUT_SYSTEM_MEMORY);
  EXPECT_EQ(Sdk().InitParams.AsyncDepth, 2);
  EXPECT_EQ(Sdk().LastSyncWait, TQuickSyncDecoder::kSyncWaitMilliseconds);
  EXPECT_EQ(out.consumed, int32_t(kFrame.size()));
  EXPECT_EQ(out.width, kVisibleWidth);
  EXPECT_EQ(out.height, kVisibleHeight);
  EXPECT_EQ(out.pitch, kAlignedWidth);
  EXPECT_EQ(out.alignedHeight, kAlignedHeight);

  // The picture is the first surface of the pool, laid out as NV12 at the aligned size.
  ASSERT_EQ(Sdk().WorkSurfaces.size(), 1u);
  const mfxFrameSurface1& surface = Sdk().WorkSurfaces[0];
  EXPECT_EQ(out.planeY, surface.Data.Y);
  // The fake writes its call number into the first row, and this is the first decode.
  EXPECT_EQ(out.planeY[0], 1);
  EXPECT_EQ(surface.Data.UV, out.planeY + out.pitch * out.alignedHeight);
  EXPECT_EQ(surface.Data.V, surface.Data.UV + 1);
  EXPECT_EQ(surface.Data.Pitch, kAlignedWidth);
  EXPECT_EQ(surface.Info.FourCC, mfxU32(MFX_FOURCC_NV12));
  EXPECT_EQ(surface.Info.ChromaFormat, MFX_CHROMAFORMAT_YUV420);
  EXPECT_EQ(surface.Info.BitDepthLuma, 8);
  EXPECT_EQ(surface.Info.BitDepthChroma, 8);
  EXPECT_EQ(surface.Info.Width, kAlignedWidth);
  EXPECT_EQ(surface.Info.Height, kAlignedHeight);
}

TEST_F(QuickSyncDecoder, SurfacesFollowOneAnotherInOneZeroFilledBlock) {
  Create();
  // Each decoded surface stays locked, so FreeSurface moves on to the next surface of the pool
  // (three by default).
  Sdk().LockOutputs = true;
  std::vector<uint8_t*> planes;
  for (int i = 0; i < 3; ++i) {
    Outputs out;
    ASSERT_EQ(Decode(out, false), QRV_QUICKSYNC_PICTURE);
    planes.push_back(out.planeY);
  }
  const size_t frameSize = size_t(kAlignedWidth) * kAlignedHeight * 3 / 2;
  // Neighbouring surfaces sit frameSize = 48 × 32 × 3 / 2 = 2304 bytes apart.
  EXPECT_EQ(planes[1], planes[0] + frameSize);
  EXPECT_EQ(planes[2], planes[1] + frameSize);
  // Below the row the fake wrote, the surface is as allocated.
  EXPECT_EQ(planes[2][kAlignedWidth], 0);
  EXPECT_EQ(planes[2][frameSize - 1], 0);
}

TEST_F(QuickSyncDecoder, AKeyFrameOfTheSameSizeKeepsTheSession) {
  Create();
  ASSERT_EQ(Decode(), QRV_QUICKSYNC_PICTURE);
  ASSERT_EQ(Decode(false), QRV_QUICKSYNC_PICTURE);
  // Only the first frame's SetUp read a header so far.
  EXPECT_EQ(Sdk().DecodeHeader.Calls, 1);  // a frame that is not a key frame is not looked at
  ASSERT_EQ(Decode(true), QRV_QUICKSYNC_PICTURE);
  // The key frame's header matched the current sizes, so neither the session nor the decoder was
  // reopened.
  EXPECT_EQ(Sdk().DecodeHeader.Calls, 2);
  EXPECT_EQ(Sdk().InitEx.Calls, 1);
  EXPECT_EQ(Sdk().Init.Calls, 1);
  EXPECT_EQ(Sdk().Close.Calls, 0);
}

TEST_F(QuickSyncDecoder, AKeyFrameOfANewSizeReopensTheSessionAndDecodesIntoTheNewPool) {
  Create();
  ASSERT_EQ(Decode(), QRV_QUICKSYNC_PICTURE);
  Sdk().Header = HeaderOf(64, 36, 64, 48);
  Outputs out;
  ASSERT_EQ(Decode(out), QRV_QUICKSYNC_PICTURE);
  // The reopen closed the old decoder and session and opened new ones. Init ran again on the same
  // frame.
  EXPECT_EQ(Sdk().Close.Calls, 1);
  EXPECT_EQ(Sdk().InitEx.Calls, 2);
  EXPECT_EQ(Sdk().Init.Calls, 2);
  EXPECT_EQ(Sdk().DecodeClose.Calls, 1);
  EXPECT_EQ(Sdk().OpenSessions, 1);
  EXPECT_EQ(Sdk().OpenDisplays, 1);
  EXPECT_EQ(out.width, 64);
  EXPECT_EQ(out.height, 36);
  EXPECT_EQ(out.pitch, 64);
  EXPECT_EQ(out.alignedHeight, 48);
  const mfxFrameSurface1& surface = Sdk().WorkSurfaces.back();
  EXPECT_EQ(surface.Info.Width, 64);
  EXPECT_EQ(surface.Info.Height, 48);
  EXPECT_EQ(out.planeY, surface.Data.Y);
}

TEST_F(QuickSyncDecoder, AVisibleAreaThatMovesAlsoRestarts) {
  Create();
  ASSERT_EQ(Decode(), QRV_QUICKSYNC_PICTURE);
  // Visible width becomes 40 - 8 = 32, which differs from the stored 40 even though the surface
  // size is unchanged.
  Sdk().Header.CropX = 8;  // the visible width is crop width minus crop x
  Outputs out;
  ASSERT_EQ(Decode(out), QRV_QUICKSYNC_PICTURE);
  EXPECT_EQ(Sdk().InitEx.Calls, 2);
  EXPECT_EQ(out.width, kVisibleWidth - 8);
}

TEST_F(QuickSyncDecoder, AHandleWhoseSessionCannotReopenAnswersOneUntilFreed) {
  Create();
  ASSERT_EQ(Decode(), QRV_QUICKSYNC_PICTURE);
  Sdk().Header = HeaderOf(64, 36, 64, 48);
  // Every later InitEx fails, so the reopen fails after CloseSession has already released
  // everything.
  Sdk().InitEx.Otherwise = MFX_ERR_UNSUPPORTED;
  EXPECT_EQ(Decode(), QRV_QUICKSYNC_NOT_SET_UP);
  EXPECT_EQ(Sdk().OpenSessions, 0);
  EXPECT_EQ(Sdk().OpenDisplays, 0);
  EXPECT_EQ(Decode(), QRV_QUICKSYNC_NOT_SET_UP);
  EXPECT_EQ(Decode(false), QRV_QUICKSYNC_NOT_SET_UP);
  // With SessionOpen false, later calls return at the first check, so InitEx is never tried again.
  EXPECT_EQ(Sdk().InitEx.Calls, 2);
}

TEST_F(QuickSyncDecoder, H265LoadsTheHardwareDecoderPlugInAndUnloadsItWhenFreed) {
  Create(QRV_QUICKSYNC_CODEC_H265);
  ASSERT_EQ(Decode(), QRV_QUICKSYNC_PICTURE);
  EXPECT_EQ(Sdk().HeaderCodec, mfxU32(MFX_CODEC_HEVC));
  const mfxPluginUID hevcd = {{0x33, 0xa6, 0x1c, 0x0b, 0x4c, 0x27, 0x45, 0x4c, 0xa8, 0xd8, 0x5d, 0xde, 0x75, 0x7c,
                               0x6f, 0x8e}};
  EXPECT_EQ(std::memcmp(&Sdk().LoadedPlugin, &hevcd, sizeof hevcd), 0);
  EXPECT_EQ(Sdk().PluginVersion, 1u);
  EXPECT_EQ(Sdk().LoadedPlugins, 1);
  // Freeing inside the test lets it count the unload before TearDown runs.
  FreeVideoDecoder(handle_);
  handle_ = nullptr;
  EXPECT_EQ(Sdk().PluginUnload.Calls, 1);
}

TEST_F(QuickSyncDecoder, AFailedSetUpIsTriedAgainOnTheNextFrameWithThePlugInLoadedAfresh) {
  Create(QRV_QUICKSYNC_CODEC_H265);
  // Only the first header fails. The plug-in load before it succeeded and stays loaded.
  Sdk().DecodeHeader.Answers = {MFX_ERR_MORE_DATA};
  EXPECT_EQ(Decode(), QRV_QUICKSYNC_NOT_SET_UP);
  EXPECT_EQ(Sdk().LoadedPlugins, 1);
  // The retried SetUp unloads the leftover plug-in and loads it again, which leaves one load in
  // place.
  EXPECT_EQ(Decode(), QRV_QUICKSYNC_PICTURE);
  EXPECT_EQ(Sdk().PluginUnload.Calls, 1);
  EXPECT_EQ(Sdk().PluginLoad.Calls, 2);
  EXPECT_EQ(Sdk().LoadedPlugins, 1);
}

TEST_F(QuickSyncDecoder, APoolThatCannotBeSizedLeavesTheDecoderClosedForTheNextFrame) {
  Create();
  // QueryIOSurf fails after Init succeeded, so SetUp must close the decoder it opened.
  Sdk().QueryIOSurf.Answers = {MFX_ERR_INVALID_VIDEO_PARAM};
  EXPECT_EQ(Decode(), QRV_QUICKSYNC_NOT_SET_UP);
  EXPECT_EQ(Sdk().DecodeClose.Calls, 1);
  EXPECT_EQ(Sdk().OpenDecoders, 0);
  // Even a frame that is not a key frame sets the decoder up again, because DecoderInitialised is
  // still false.
  EXPECT_EQ(Decode(false), QRV_QUICKSYNC_PICTURE);
  EXPECT_EQ(Sdk().Init.Calls, 2);
}

TEST_F(QuickSyncDecoder, WhileEverySurfaceIsLockedTheCallAnswersThree) {
  // Two surfaces, each left locked by its picture.
  Sdk().SuggestedSurfaces = 2;
  Sdk().LockOutputs = true;
  Create();
  EXPECT_EQ(Decode(false), QRV_QUICKSYNC_PICTURE);
  EXPECT_EQ(Decode(false), QRV_QUICKSYNC_PICTURE);
  Outputs out;
  EXPECT_EQ(Decode(out, false), QRV_QUICKSYNC_FAILED);
  EXPECT_TRUE(out.Untouched());
  // The third call finds no free surface and fails before reaching the SDK.
  EXPECT_EQ(Sdk().DecodeFrame.Calls, 2);
}

TEST_F(QuickSyncDecoder, ALengthOfZeroDrainsWithoutWritingOutputs) {
  Create();
  ASSERT_EQ(Decode(), QRV_QUICKSYNC_PICTURE);
  Outputs out;
  // An empty vector gives length 0, which drains with a null bitstream and writes no outputs.
  EXPECT_EQ(Decode(out, false, {}), QRV_QUICKSYNC_PICTURE);
  EXPECT_TRUE(Sdk().LastInputNull);
  EXPECT_TRUE(out.Untouched());
}

TEST_F(QuickSyncDecoder, NullDataWithALengthIsRefused) {
  Create();
  Outputs out;
  EXPECT_EQ(DecodeVideoFrame(handle_, nullptr, 100, 1, &out.consumed, &out.planeY, &out.width, &out.height,
                             &out.pitch, &out.alignedHeight),
            QRV_QUICKSYNC_NOT_SET_UP);
  EXPECT_TRUE(out.Untouched());
  // The refusal comes before any header is read.
  EXPECT_EQ(Sdk().DecodeHeader.Calls, 0);
}

TEST_F(QuickSyncDecoder, OutputsMayBeLeftOut) {
  Create();
  // With every output null, Put writes nothing, and the status is still answered.
  EXPECT_EQ(DecodeVideoFrame(handle_, kFrame.data(), int32_t(kFrame.size()), 1, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            QRV_QUICKSYNC_PICTURE);
}

// One frame on a fresh decoder, with the SDK scripted to answer one way.
struct ScriptCase {
  const char* name;
  int32_t codec;
  std::function<void(FakeMediaSdk&)> script;
  int32_t status;
  int pauses = 0;
  // -1 skips the check of DecodeFrame's call count.
  int decodeCalls = -1;  // -1: not checked
  // False means the sizes must be refused before Init and QueryIOSurf are called.
  bool sizedPool = true;  // Init and QueryIOSurf were reached
};

// Lets gtest name each parameterised case by its name field.
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

const mfxStatus kBusy = MFX_WRN_DEVICE_BUSY;

// For example, "busy twice" answers busy, busy and then success: 3 decode calls with 2 pauses of
// kBusyWaitMilliseconds. "No surface suggested" gives an empty pool, so the result is failed with
// no decode call.
const ScriptCase kScriptCases[] = {
    {"picture", 0, [](FakeMediaSdk&) {}, QRV_QUICKSYNC_PICTURE, 0, 1},
    {"header unsupported", 0, [](FakeMediaSdk& s) { s.DecodeHeader.Answers = {MFX_ERR_UNSUPPORTED}; },
     QRV_QUICKSYNC_UNSUPPORTED, 0, 0},
    {"header without a sequence", 0, [](FakeMediaSdk& s) { s.DecodeHeader.Answers = {MFX_ERR_MORE_DATA}; },
     QRV_QUICKSYNC_NOT_SET_UP, 0, 0},
    {"HEVC plug-in unsupported", 1, [](FakeMediaSdk& s) { s.PluginLoad.Answers = {MFX_ERR_UNSUPPORTED}; },
     QRV_QUICKSYNC_UNSUPPORTED, 0, 0},
    {"HEVC plug-in missing", 1, [](FakeMediaSdk& s) { s.PluginLoad.Answers = {MFX_ERR_NOT_FOUND}; },
     QRV_QUICKSYNC_NOT_SET_UP, 0, 0},
    {"Init unsupported", 0, [](FakeMediaSdk& s) { s.Init.Answers = {MFX_ERR_UNSUPPORTED}; },
     QRV_QUICKSYNC_UNSUPPORTED, 0, 0},
    {"Init invalid", 0, [](FakeMediaSdk& s) { s.Init.Answers = {MFX_ERR_INVALID_VIDEO_PARAM}; },
     QRV_QUICKSYNC_NOT_SET_UP, 0, 0},
    {"Init warning decodes the frame", 0, [](FakeMediaSdk& s) { s.Init.Answers = {MFX_WRN_PARTIAL_ACCELERATION}; },
     QRV_QUICKSYNC_PICTURE, 0, 1},
    {"no surface suggested", 0, [](FakeMediaSdk& s) { s.SuggestedSurfaces = 0; }, QRV_QUICKSYNC_FAILED, 0, 0},
    {"more data", 0, [](FakeMediaSdk& s) { s.DecodeFrame.Answers = {MFX_ERR_MORE_DATA}; }, QRV_QUICKSYNC_MORE_DATA,
     0, 1},
    {"device failed", 0, [](FakeMediaSdk& s) { s.DecodeFrame.Answers = {MFX_ERR_DEVICE_FAILED}; },
     QRV_QUICKSYNC_FAILED, 0, 1},
    {"busy twice", 0, [](FakeMediaSdk& s) { s.DecodeFrame.Answers = {kBusy, kBusy}; }, QRV_QUICKSYNC_PICTURE, 2, 3},
    {"busy for ever", 0, [](FakeMediaSdk& s) { s.DecodeFrame.Otherwise = kBusy; }, QRV_QUICKSYNC_FAILED,
     TQuickSyncDecoder::kMaxBusyWaits, TQuickSyncDecoder::kMaxBusyWaits + 1},
    {"parameters changed, more surfaces", 0,
     [](FakeMediaSdk& s) { s.DecodeFrame.Answers = {MFX_WRN_VIDEO_PARAM_CHANGED, MFX_ERR_MORE_SURFACE}; },
     QRV_QUICKSYNC_PICTURE, 0, 3},
    {"parameters changed for ever", 0, [](FakeMediaSdk& s) { s.DecodeFrame.Otherwise = MFX_WRN_VIDEO_PARAM_CHANGED; },
     QRV_QUICKSYNC_FAILED, 0, TQuickSyncDecoder::kMaxRepeats + 1},
    {"more surfaces for ever", 0, [](FakeMediaSdk& s) { s.DecodeFrame.Otherwise = MFX_ERR_MORE_SURFACE; },
     QRV_QUICKSYNC_FAILED, 0, TQuickSyncDecoder::kMaxRepeats + 1},
    {"sync times out", 0, [](FakeMediaSdk& s) { s.Sync.Answers = {MFX_WRN_IN_EXECUTION}; }, QRV_QUICKSYNC_FAILED, 0,
     1},
    {"sync aborted", 0, [](FakeMediaSdk& s) { s.Sync.Answers = {MFX_ERR_ABORTED}; }, QRV_QUICKSYNC_FAILED, 0, 1},
    // Sizes beyond the caps are refused before the SDK or the library allocates anything.
    {"wider than 16384", 0, [](FakeMediaSdk& s) { s.Header = HeaderOf(16400, 16, 16400, 16); },
     QRV_QUICKSYNC_UNSUPPORTED, 0, 0, false},
    {"taller than 16384", 0, [](FakeMediaSdk& s) { s.Header = HeaderOf(16, 16386, 16, 16386); },
     QRV_QUICKSYNC_UNSUPPORTED, 0, 0, false},
    {"more than 8192 x 8192 pixels", 0, [](FakeMediaSdk& s) { s.Header = HeaderOf(8192, 8194, 8192, 8194); },
     QRV_QUICKSYNC_UNSUPPORTED, 0, 0, false},
    {"visible wider than the surface", 0, [](FakeMediaSdk& s) { s.Header = HeaderOf(50, 20, 48, 32); },
     QRV_QUICKSYNC_UNSUPPORTED, 0, 0, false},
    {"crop beyond the crop width", 0, [](FakeMediaSdk& s) { s.Header.CropX = 41; }, QRV_QUICKSYNC_UNSUPPORTED, 0, 0, false},
    {"odd surface height", 0, [](FakeMediaSdk& s) { s.Header = HeaderOf(40, 19, 48, 19); },
     QRV_QUICKSYNC_UNSUPPORTED, 0, 0, false},
};

class QuickSyncScript : public QuickSyncDecoder, public testing::WithParamInterface<ScriptCase> {};

TEST_P(QuickSyncScript, AnswersTheStatusOfTheSDKsAnswer) {
  const ScriptCase& c = GetParam();
  // The session is opened before the script is applied, so the script only affects the decode that
  // follows.
  Create(c.codec);
  c.script(Sdk());
  Outputs out;
  EXPECT_EQ(Decode(out), c.status);
  // The outputs are written exactly when the status is a picture.
  EXPECT_EQ(out.Untouched(), c.status != QRV_QUICKSYNC_PICTURE);
  EXPECT_EQ(Sdk().Pauses, c.pauses);
  EXPECT_EQ(Sdk().PausedMilliseconds, uint64_t(c.pauses) * TQuickSyncDecoder::kBusyWaitMilliseconds);
  if (c.decodeCalls >= 0) {
    EXPECT_EQ(Sdk().DecodeFrame.Calls, c.decodeCalls);
  }
  if (!c.sizedPool) {
    EXPECT_EQ(Sdk().Init.Calls, 0);
    EXPECT_EQ(Sdk().QueryIOSurf.Calls, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, QuickSyncScript, testing::ValuesIn(kScriptCases));

struct CreateCase {
  const char* name;
  int32_t codec;
  std::function<void(FakeMediaSdk&)> script;
};

void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name; }

// Codecs 2 and -1 are refused before any session. A session that opens with a warning is closed
// and still answers null.
const CreateCase kCreateCases[] = {
    {"codec 2", 2, [](FakeMediaSdk&) {}},
    {"codec -1", -1, [](FakeMediaSdk&) {}},
    {"no GPU", 0, [](FakeMediaSdk& s) { s.HasGpu = false; }},
    {"no session", 1, [](FakeMediaSdk& s) { s.InitEx.Answers = {MFX_ERR_UNSUPPORTED}; }},
    {"session with a warning", 0, [](FakeMediaSdk& s) { s.InitEx.Answers = {MFX_WRN_PARTIAL_ACCELERATION}; }},
    {"display refused", 0, [](FakeMediaSdk& s) { s.SetHandle.Answers = {MFX_ERR_UNDEFINED_BEHAVIOR}; }},
};

class QuickSyncCreate : public QuickSyncDecoder, public testing::WithParamInterface<CreateCase> {};

// No handle is kept here, so TearDown frees null and checks that nothing was left open.
TEST_P(QuickSyncCreate, AnswersNilAndLeavesNothingOpen) {
  GetParam().script(Sdk());
  EXPECT_EQ(CreateVideoDecoder(GetParam().codec), nullptr);
  EXPECT_EQ(Sdk().OpenSessions, 0);
  EXPECT_EQ(Sdk().OpenDisplays, 0);
}

INSTANTIATE_TEST_SUITE_P(Failures, QuickSyncCreate, testing::ValuesIn(kCreateCases));

TEST_F(QuickSyncDecoder, FreeingClosesTheDecoderThePlugInTheSessionAndTheDisplay) {
  Create(QRV_QUICKSYNC_CODEC_H265);
  ASSERT_EQ(Decode(), QRV_QUICKSYNC_PICTURE);
  // The H.265 picture leaves an open decoder and a loaded plug-in for the free to release.
  EXPECT_EQ(Sdk().OpenDecoders, 1);
  FreeVideoDecoder(handle_);
  handle_ = nullptr;
  EXPECT_EQ(Sdk().DecodeClose.Calls, 1);
  EXPECT_EQ(Sdk().PluginUnload.Calls, 1);
  EXPECT_EQ(Sdk().Close.Calls, 1);
  // TearDown finds the session, the display, the plug-in and the decoder gone.
}

// Links the exports directly, not through dlopen.
TEST(QuickSyncVersion, IsOnePointOnePointZero) {
  EXPECT_EQ(GetMajorVersion(), 1);
  EXPECT_EQ(GetMinorVersion(), 1);
  EXPECT_EQ(GetBugfixVersion(), 0);
}

}  // namespace
}  // namespace ostravix::quicksync
