/*
 * Drives TLibraryBinding against small test libraries in the program folder. For each spec it
 * checks which files survive the open, the version gate and the Accept hook. A kept library must
 * have every entry bound, and any failed load, Free or reload must leave the record all null.
 * Further tests pin how files are found: subfolder names, sonames for system libraries, and never
 * the working directory. They also check that the FPU mask covers only the open, and which
 * process-wide bindings start-up loaded.
 */
#include "video/libraries/library_binding.h"

#include <fenv.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <functional>
#include <string>

#include "video/libraries/audio_libraries.h"
#include "video/libraries/codec_jpeg_library.h"
#include "video/libraries/codec_libraries.h"
#include "video/libraries/codecs_library.h"
#include "video/libraries/dewarp_libraries.h"
#include "video/libraries/image_utils_library.h"
#include "video/libraries/mxpeg_library.h"
#include "video/libraries/nvml_library.h"
#include "video/libraries/quicksync_library.h"
#include "video/libraries/srtp_library.h"

using namespace ostravix;

namespace {

// True when every entry is null, the state of a default record. It walks the same list as
// AllEntriesBound, so even entries the program never calls are covered.
template <class Entries>
bool NoEntryBound(const Entries& entries) {
  bool none = true;
  Entries::ForEachEntry(entries, [&](const char*, auto proc) { none = none && proc == nullptr; });
  return none;
}

// Asks the loaded module for its FixtureTag export to tell which file was really opened. Answers
// -1 when that lookup gives null.
template <class Entries>
int TagOf(const TLibraryBinding<Entries>& binding) {
  auto tag = reinterpret_cast<intptr_t (*)()>(GetProcAddress(binding.Handle(), "FixtureTag"));
  return tag ? int(tag()) : -1;
}

// Loads a stand-in under a library's own requirements; the answer is whether it stays.
template <const auto& Spec>
bool Stays(const char* fixture) {
  TLibraryBinding<typename std::remove_cvref_t<decltype(Spec)>::EntriesType> binding(Spec);
  return binding.Load(fixture);
}

// library is only a label for failure output. load is a Stays instantiation carrying that
// library's spec.
struct GateCase {
  const char* library;
  std::function<bool(const char*)> load;
  const char* fixture;
  bool stays;
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.library << " from " << c.fixture; }

const GateCase kGateCases[] = {
    // Gated only when it tells its version: 1.2 on.
    {"ImageUtils", Stays<kImageUtilsSpec>, "VideoGateNone.dll", true},
    {"ImageUtils", Stays<kImageUtilsSpec>, "VideoGate11.dll", false},
    {"ImageUtils", Stays<kImageUtilsSpec>, "VideoGate12.dll", true},
    {"ImageUtils", Stays<kImageUtilsSpec>, "VideoGate21.dll", false},
    {"ImageUtils", Stays<kImageUtilsSpec>, "VideoGateMajorOnly.dll", false},
    {"ImageUtils", Stays<kImageUtilsSpec>, "VideoAbsent.dll", false},
    // Required gates.
    {"CodecH263", Stays<kCodecH263Spec>, "VideoGate10.dll", true},
    {"CodecH263", Stays<kCodecH263Spec>, "VideoGateNone.dll", false},
    {"CodecH264", Stays<kCodecH264Spec>, "VideoGate10.dll", false},
    {"CodecH264", Stays<kCodecH264Spec>, "VideoGate11.dll", true},
    {"CodecH264", Stays<kCodecH264Spec>, "VideoGate12.dll", true},
    {"CodecH264", Stays<kCodecH264Spec>, "VideoGate21.dll", false},
    {"CodecH264", Stays<kCodecH264Spec>, "VideoGateMajorOnly.dll", false},
    {"CodecH264", Stays<kCodecH264Spec>, "VideoGateNone.dll", false},
    {"CodecMPEG4", Stays<kCodecMPEG4Spec>, "VideoGate10.dll", false},
    {"CodecMPEG4", Stays<kCodecMPEG4Spec>, "VideoGate11.dll", true},
    {"Decoders", Stays<kDecodersSpec>, "VideoGate40.dll", false},
    {"Decoders", Stays<kDecodersSpec>, "VideoGate41.dll", true},
    {"Codecs", Stays<kCodecsSpec>, "VideoGate40.dll", true},
    {"Codecs", Stays<kCodecsSpec>, "VideoGate10.dll", false},
    {"SpeechCodecs", Stays<kSpeechCodecsSpec>, "VideoGate10.dll", true},
    {"SpeechCodecs", Stays<kSpeechCodecsSpec>, "VideoGate21.dll", false},
    {"CodecAAC", Stays<kCodecAACSpec>, "VideoGate21.dll", true},
    {"CodecAAC", Stays<kCodecAACSpec>, "VideoGate10.dll", false},
    {"CodecJPEG", Stays<kCodecJPEGSpec>, "VideoGate10.dll", true},
    {"CodecJPEG", Stays<kCodecJPEGSpec>, "VideoGate21.dll", false},
    {"QuickSync", Stays<kQuickSyncSpec>, "VideoGate10.dll", false},
    {"QuickSync", Stays<kQuickSyncSpec>, "VideoGate11.dll", true},
    {"QuickSync", Stays<kQuickSyncSpec>, "VideoGate21.dll", false},
    {"CodecMxPEG", Stays<kCodecMxPEGSpec>, "VideoGate10.dll", true},
    {"CodecMxPEG", Stays<kCodecMxPEGSpec>, "VideoGate21.dll", false},
    // No gate.
    {"DewarpAxis1", Stays<kDewarpAxis1Spec>, "VideoGateNone.dll", true},
    {"DewarpImmervision", Stays<kDewarpImmervisionSpec>, "VideoGate21.dll", true},
};

class VersionGate : public testing::TestWithParam<GateCase> {};

TEST_P(VersionGate, KeepsOnlyALibraryThatPasses) {
  const GateCase& c = GetParam();
  EXPECT_EQ(c.load(c.fixture), c.stays);
}

// Each row runs as its own test, so one failing library hides no other.
INSTANTIATE_TEST_SUITE_P(Libraries, VersionGate, testing::ValuesIn(kGateCases));

TEST(LibraryBinding, BindsEveryEntryPointOfAPassingLibraryAndClearsThemWhenFreed) {
  TCodecH264Library binding(kCodecH264Spec);
  ASSERT_TRUE(binding.Load("VideoH264.dll"));
  EXPECT_TRUE(AllEntriesBound(binding.Procs()));
  // A call through the bound pointer reaches the loaded file, whose H264CreateEncoder answers 264.
  EXPECT_EQ(reinterpret_cast<intptr_t>(binding.Procs().H264CreateEncoder()), 264);
  binding.Free();
  EXPECT_FALSE(binding.Loaded());
  EXPECT_TRUE(NoEntryBound(binding.Procs()));
}

TEST(LibraryBinding, ALibraryFreedByItsGateLeavesNoEntryPointBehind) {
  TCodecH264Library binding(kCodecH264Spec);
  EXPECT_FALSE(binding.Load("VideoH264Old.dll"));  // exports everything, but is 1.0
  // The gate runs after binding, so every entry was bound and then cleared again by Free.
  EXPECT_EQ(binding.Handle(), nullptr);
  EXPECT_TRUE(NoEntryBound(binding.Procs()));
}

TEST(LibraryBinding, LoadingAgainFreesTheLibraryLoadedBefore) {
  TCodecH264Library binding(kCodecH264Spec);
  ASSERT_TRUE(binding.Load("VideoH264.dll"));
  // Load frees the first library before opening the second, which fails its gate. The binding ends
  // empty, and the earlier file is no longer mapped.
  EXPECT_FALSE(binding.Load("VideoGateNone.dll"));
  EXPECT_TRUE(NoEntryBound(binding.Procs()));
  EXPECT_FALSE(IsSharedLibraryLoaded(std::string(OSTRAVIX_PROGRAM_DIR) + "/libVideoH264.so"));
}

TEST(LibraryBinding, SRTPStaysOnlyWithAllItsEntryPointsAndASuccessfulInitialization) {
  struct Case {
    const char* fixture;
    bool stays;
  };
  // VideoSRTPMissing.dll lacks an export, so Initialized stops at AllEntriesBound and srtp_init
  // never runs. VideoSRTPInitFails.dll has every export but fails srtp_init.
  for (const Case& c : {Case{"VideoSRTP.dll", true}, Case{"VideoSRTPInitFails.dll", false},
                        Case{"VideoSRTPMissing.dll", false}}) {
    TSRTPLibrary binding(kSRTPSpec);
    EXPECT_EQ(binding.Load(c.fixture), c.stays) << c.fixture;
    EXPECT_EQ(AllEntriesBound(binding.Procs()), c.stays) << c.fixture;
    if (!c.stays) {
      EXPECT_TRUE(NoEntryBound(binding.Procs())) << c.fixture;
    }
    // For the kept library this calls srtp_shutdown, then Free. For the freed ones it does
    // nothing.
    UnloadSRTPLibrary(binding);
    EXPECT_FALSE(binding.Loaded());
  }
}

TEST(LibraryBinding, FisheyeLibrariesLoadFromTheirSubfolder) {
  TDewarpGrandEyeLibrary grandEye(kDewarpGrandEyeSpec);
  // The name carries a subfolder with backslashes, and TagOf confirms that this file was opened.
  EXPECT_TRUE(grandEye.Load("Fisheye\\32bit\\VideoGrandEye.dll"));
  EXPECT_EQ(TagOf(grandEye), 8);
  // Lacking one of its 44 names, it is freed.
  EXPECT_FALSE(grandEye.Load("Fisheye\\32bit\\VideoGrandEyeMissing.dll"));
  EXPECT_TRUE(NoEntryBound(grandEye.Procs()));
  // The Axis library keeps what it has.
  TDewarpAxis1Library axis(kDewarpAxis1Spec);
  // This binding keeps a file that lacks some exports, and those entries stay null, so each use
  // must test its pointer.
  ASSERT_TRUE(axis.Load("Fisheye\\32bit\\VideoAxisPartial.dll"));
  EXPECT_NE(axis.Procs().CreateInstance, nullptr);
  EXPECT_EQ(axis.Procs().Dewarp, nullptr);
  EXPECT_EQ(axis.Procs().SetLensProfile, nullptr);
}

TEST(LibraryBinding, NVMLNeedsInitAndShutdownAndIsNeverLookedForInTheProgramFolder) {
  const std::string folder = OSTRAVIX_PROGRAM_DIR;
  TNVMLLibrary nvml(kNVMLSpec);
  // Given a full path, the system-library open finds the test copy. The copy without nvmlShutdown
  // is then dropped by CanInitialize.
  EXPECT_TRUE(nvml.Load(folder + "/libVideoNVML.so"));
  EXPECT_FALSE(nvml.Load(folder + "/libVideoNVMLNoShutdown.so"));
  EXPECT_TRUE(NoEntryBound(nvml.Procs()));
  // A system library is known by its soname; the copy beside the program is not it.
  EXPECT_FALSE(nvml.Load("libVideoNVML.so"));
}

std::string CurrentDirectory() {
  char path[PATH_MAX] = {};
  return getcwd(path, sizeof path) ? path : "";
}

// Changes the working directory for one scope and changes it back on destruction, even after a
// failed expectation.
class InDirectory {
public:
  explicit InDirectory(const std::string& dir) : old_(CurrentDirectory()) { EXPECT_EQ(chdir(dir.c_str()), 0) << dir; }
  ~InDirectory() { EXPECT_EQ(chdir(old_.c_str()), 0); }

private:
  std::string old_;
};

TEST(LibraryBinding, ALibraryBesideTheCurrentDirectoryIsNeverLoaded) {
  const std::string dir = OSTRAVIX_BINDING_CWD_DIR;
  // The stand-in itself is sound: opened by its full path it loads.
  HMODULE direct = OpenSharedLibrary(dir + "/libVideoCwdOnly.so");
  ASSERT_NE(direct, nullptr);
  CloseSharedLibrary(direct);
  TCodecH264Library binding(kCodecH264Spec);
  {
    InDirectory in(dir);
    // The file lies only in the working directory, and a bare name must not be resolved there.
    EXPECT_FALSE(binding.Load("VideoCwdOnly.dll"));
  }
  {
    InDirectory in(dir + "/..");
    // Relative names, with either separator, must not be resolved against the working directory
    // either.
    EXPECT_FALSE(binding.Load("binding_cwd_only\\VideoCwdOnly.dll"));
    EXPECT_FALSE(binding.Load("./binding_cwd_only/VideoCwdOnly.dll"));
  }
}

class FPUMaskedLoad : public testing::Test {
protected:
  void SetUp() override {
    if (!HasFPUControl()) GTEST_SKIP() << "no floating-point control words on this machine";
    // As a library loaded earlier might leave them.
    feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  }
  // Restores the default environment so no later test inherits the traps that SetUp enabled.
  void TearDown() override { fesetenv(FE_DFL_ENV); }

  template <class Entries>
  static int ExceptionsAtLoad(const TLibraryBinding<Entries>& binding) {
    auto at = reinterpret_cast<intptr_t (*)()>(GetProcAddress(binding.Handle(), "FixtureExceptionsAtLoad"));
    // -2 marks a missing export, apart from 0 and any real set of exceptions.
    return at ? int(at()) : -2;
  }
};

TEST_F(FPUMaskedLoad, MaskedLibrariesLoadWithEveryExceptionMaskedThenTheDefaultsReturn) {
  TDewarpImmervisionLibrary masked(kDewarpImmervisionSpec);
  // Under a spec that masks the FPU, the library must see no exception enabled while it loads.
  ASSERT_TRUE(masked.Load("VideoFPUMasked.dll"));
  EXPECT_EQ(ExceptionsAtLoad(masked), 0);
  EXPECT_EQ(fegetexcept(), 0);  // the process default, not what was in force before

  // With a trap enabled again, a spec without the mask must leave it exactly as it is for the
  // library.
  feenableexcept(FE_DIVBYZERO);
  TDewarpAxis1Library plain(kDewarpAxis1Spec);
  ASSERT_TRUE(plain.Load("VideoFPUPlain.dll"));
  EXPECT_EQ(ExceptionsAtLoad(plain), FE_DIVBYZERO);
}

TEST(LibraryBinding, SwapStandsOneBindingInForAnother) {
  TCodecH264Library a(kCodecH264Spec), b(kCodecH264Spec);
  ASSERT_TRUE(a.Load("VideoH264.dll"));
  // Swap exchanges handle and record but not the spec. b starts empty, so a ends empty and b's
  // destructor frees the library.
  a.Swap(b);
  EXPECT_FALSE(a.Loaded());
  EXPECT_TRUE(NoEntryBound(a.Procs()));
  EXPECT_TRUE(b.Loaded());
  EXPECT_NE(b.Procs().H264DecodeData, nullptr);
}

TEST(ProcessLibraries, OurOwnLibrariesLoadAtStartAndTheOthersStayAbsent) {
  EXPECT_TRUE(ImageUtilsLoaded());
  EXPECT_TRUE(AllEntriesBound(ImageUtilsLibrary().Procs()));
  EXPECT_TRUE(CodecJPEGLoaded());
  EXPECT_TRUE(AllEntriesBound(CodecJPEGLibrary().Procs()));
  EXPECT_TRUE(DewarpImmervisionLibrary().Loaded());
  EXPECT_TRUE(AllEntriesBound(DewarpImmervisionLibrary().Procs()));
  EXPECT_TRUE(CodecsLoaded());
  // Each of these bindings is expected unloaded at this point.
  for (bool loaded : {CodecH263Loaded(), CodecH264Loaded(), CodecMPEG4Loaded(), DecodersLoaded(),
                      SRTPLoaded(), NVMLLoaded(), CodecMxPEGLoaded(),
                      SpeechCodecsLibrary().Loaded(), CodecAACLibrary().Loaded(), DewarpGrandEyeLibrary().Loaded()}) {
    EXPECT_FALSE(loaded);
  }
  EXPECT_TRUE(NoEntryBound(CodecH264Library().Procs()));
#ifdef OSTRAVIX_QUICKSYNC_BUILT
  // Our hardware decoder library, beside the program, passes its gate.
  EXPECT_TRUE(QuickSyncLoaded());
  EXPECT_TRUE(AllEntriesBound(QuickSyncLibrary().Procs()));
#else
  EXPECT_FALSE(QuickSyncLoaded());
#endif
}

// Our dewarp library, beside its lens SDK in the fisheye subfolder, offers all 36 names;
// the program binds 17 of them.
TEST(ProcessLibraries, TheDewarpLibraryOffersEveryExport) {
  const HMODULE dewarp = DewarpImmervisionLibrary().Handle();
  ASSERT_NE(dewarp, nullptr);
  // Looked up on the handle directly, so the check covers exports the record never binds.
  for (const char* name :
       {"NewInterface", "DeleteInterface", "GetLensDescriptionCount", "GetLensDescription", "GetErrorString",
        "SetVideoParams", "SetInputVideoParams", "SetOutputVideoParams", "SetLens", "SetCameraPosition",
        "GetCameraPosition", "SetViewType", "GetViewType", "SetProjectionType", "GetProjectionType", "SetFiltering",
        "CheckCameraType", "Update", "SetPosition", "GetPosition", "SetZoomLimits", "GetZoomLimits",
        "GetPositionFrom3D", "Get3DFromPosition", "GetPositionFromInputVideoPoint", "GetPositionFromOutputVideoPoint",
        "GetPositionFromInputVideoPolygon_1", "GetPositionFromInputVideoPolygon_2",
        "GetPositionFromOutputVideoPolygon_1", "GetPositionFromOutputVideoPolygon_2", "AddRectangleSurface",
        "RemoveRectangleSurface", "ShowRectangleSurface", "SetRectangleSurfaceInputBuffer",
        "SetRectangleSurfacePosition_1", "SetRectangleSurfacePosition_2"}) {
    EXPECT_NE(GetProcAddress(dewarp, name), nullptr) << name;
  }
  EXPECT_TRUE(IsSharedLibraryLoaded(std::string(OSTRAVIX_PROGRAM_DIR) +
                                    "/Fisheye/32bit/libQRV32DewarpImmervision1.so"));
  // The entry is cast to a no-argument int32_t call before use, and the test library offers 3 lens
  // descriptions.
  auto count = reinterpret_cast<int32_t (*)()>(DewarpImmervisionLibrary().Procs().GetLensDescriptionCount);
  EXPECT_EQ(count(), 3);
}

}  // namespace
