/*
 * Checks how the CUDA decoder manager picks and polices GPUs through fake NVML, codec and library
 * layers. It covers memory-percent rounding, what a load query returns as the library fails at
 * each step, and which GPU a new decoder gets. It also covers the limits that refuse a decoder,
 * the process-wide manager's lifetime, the timer's once-a-second shedding of load, and the fresh
 * codec made on a size change. The fixture builds a manager over a clock that only the test moves.
 * FillRings and SetRate then drive the load samples and each decoder's pixel rate by hand.
 */
#include "video/decoders/cuda_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/tick_clock.h"
#include "video/decoders/video_decoder_cuda.h"
#include "video/tests/codecs_fakes.h"
#include "video/tests/temp_decoder_switches.h"
#include "video/tests/x26x_encoder.h"

namespace ostravix {
namespace {

using test::FakeCodecs;
using test::FakeGPU;
using test::FakeNVML;

// Halves round to even and everything else to nearest: 805/1000 is 80.5 and gives 80, 815/1000 is
// 81.5 and gives 82, and 1/3 gives 33. A total of 0 reads as full (100) whatever the used count.
TEST(NVMLQuery, MemoryUsageRoundsHalvesToEvenAndAGPUWithoutMemoryIsFull) {
  struct Case {
    uint64_t used, total;
    int32_t percent;
  };
  for (const Case& c : {Case{805, 1000, 80}, Case{815, 1000, 82}, Case{799, 1000, 80}, Case{1, 3, 33},
                        Case{0, 1000, 0}, Case{1000, 1000, 100}, Case{0, 0, 100}, Case{5, 0, 100}}) {
    EXPECT_EQ(MemoryUsagePercent(c.used, c.total), c.percent) << c.used << "/" << c.total;
  }
}

// Each step fails one stage further on. An unloadable library is never initialised. A failed init
// is never shut down. A failed count, or zero GPUs, still shuts down exactly once. A failure in
// the per-GPU queries gives qrErrorUnknown, but the data already holds one entry per GPU.
TEST(NVMLQuery, AnswersWhatTheLibraryAllows) {
  TNVMLData data;
  FakeNVML::Reset();
  EXPECT_EQ(TNVMLQuery(FakeNVML::Entries(), false).GetUsage(data), qrErrorOpeningLibrary);
  EXPECT_EQ(FakeNVML::inits, 0);

  FakeNVML::Reset();
  FakeNVML::initResult = 9;
  EXPECT_EQ(TNVMLQuery(FakeNVML::Entries(), true).GetUsage(data), qrErrorOpeningLibrary);
  EXPECT_EQ(FakeNVML::shutdowns, 0);

  FakeNVML::Reset();
  FakeNVML::countFails = true;
  EXPECT_EQ(TNVMLQuery(FakeNVML::Entries(), true).GetUsage(data), qrErrorOpeningLibrary);
  EXPECT_EQ(FakeNVML::shutdowns, 1);

  FakeNVML::Reset({});
  EXPECT_EQ(TNVMLQuery(FakeNVML::Entries(), true).GetUsage(data), qrErrorNoNVidiaGPUFound);
  EXPECT_EQ(FakeNVML::shutdowns, 1);

  FakeNVML::Reset({FakeGPU(), FakeGPU()});
  {
    TNVMLQuery query(FakeNVML::Entries(), true);
    FakeNVML::queriesFail = true;
    EXPECT_EQ(query.GetUsage(data), qrErrorUnknown);
    EXPECT_EQ(data.GPUs.size(), 2u);
  }
  EXPECT_EQ(FakeNVML::shutdowns, 1);
}

// The FakeGPU rows read as processor, used, total, decoder. So 400 of 1000 gives 40 % memory and
// 600 free, and 3 of 8 is 37.5 %, which becomes 38.
TEST(NVMLQuery, FillsOneEntryPerGPU) {
  FakeNVML::Reset({{10, 400, 1000, 55}, {70, 3, 8, 5}});
  TNVMLQuery query(FakeNVML::Entries(), true);
  TNVMLData data;
  ASSERT_EQ(query.GetUsage(data), qrOK);
  ASSERT_EQ(data.GPUs.size(), 2u);
  EXPECT_EQ(data.GPUs[0].ProcessorUsage, 10);
  EXPECT_EQ(data.GPUs[0].MemoryUsage, 40);
  EXPECT_EQ(data.GPUs[0].DecoderUsage, 55);
  EXPECT_EQ(data.GPUs[0].TotalMemory, 1000);
  EXPECT_EQ(data.GPUs[0].FreeMemory, 600);
  EXPECT_EQ(data.GPUs[0].UsedMemory, 400);
  EXPECT_EQ(data.GPUs[1].MemoryUsage, 38);  // 37.5 to the even neighbour
}

// A manager over the fake NVML, on a clock that moves only when told, so its timer never
// fires by itself.
class CudaManager : public testing::Test {
protected:
  // clock_ is declared before scoped_, so the fake clock exists before it is installed.
  CudaManager() : scoped_(clock_) {}

  // Must be called before GPUSetup, which hands out libraries_ and manager_. Each call resets the
  // fake NVML to `gpus` and replaces any earlier manager.
  TVideoDecoderFFMPEGCudaManager& Manager(std::vector<FakeGPU> gpus = {FakeGPU()}) {
    FakeNVML::Reset(std::move(gpus));
    libraries_ = test::FakeLibraries();
    manager_ = std::make_unique<TVideoDecoderFFMPEGCudaManager>(
        lock_, std::make_unique<TNVMLQuery>(FakeNVML::Entries(), true));
    return *manager_;
  }
  TFFMPEGDecoderSetup GPUSetup() { return {test::Activated, libraries_, manager_.get()}; }

  // Samples of the GPUs' load until every ring holds the present load only.
  void FillRings() {
    // The averages quoted below follow from five samples per ring. With a decoder load of 90, the
    // first run averages 90/5 = 18. One 85 among four 80s averages (4*80+85)/5 = 81.
    for (int i = 0; i < 5; ++i) manager_->OnTimer();
  }
  // A rate of `rate` pixels per second, measured over one second.
  void SetRate(TVideoDecoderFFMPEG& decoder, int64_t rate) {
    // This also moves the shared clock on by 1000 ticks, which counts toward the timer's
    // one-second shedding interval.
    decoder.RateMeter.Start();
    clock_.Advance(1000);
    decoder.RateMeter.AddPixels(rate);
  }

  FakeTickClock clock_{100000};
  ScopedTickClock scoped_;
  std::mutex lock_;
  TFFMPEGDecoderLibraries libraries_;
  std::unique_ptr<TVideoDecoderFFMPEGCudaManager> manager_;
};

// Only the memory percentage is set; processor and decoder load stay 0, so only memory decides the
// choice.
TNVMLData Usage(std::vector<int32_t> memoryUsage) {
  TNVMLData data;
  for (int32_t memory : memoryUsage) data.GPUs.push_back({0, memory, 0, 0, 0, 0});
  return data;
}

// Ties go to the lower index: {60,60} gives 0 and {50,30,30} gives 1. An empty list gives 0. A
// single GPU is chosen even at 95 %.
TEST_F(CudaManager, TheLeastUsedGPUIsTheFirstWithTheLowestScore) {
  TVideoDecoderFFMPEGCudaManager& manager = Manager();
  struct Case {
    std::vector<int32_t> memory;
    int32_t gpu;
  };
  for (const Case& c : {Case{{60, 60}, 0}, Case{{60, 40}, 1}, Case{{80, 70}, 1}, Case{{80, 90}, 0},
                        Case{{50, 30, 30}, 1}, Case{{}, 0}, Case{{95}, 0}}) {
    EXPECT_EQ(manager.GetLeastUsedGPUIndex(Usage(c.memory)), c.gpu) << testing::PrintToString(c.memory);
  }
}

// The limit is inclusive. 800/1000 = 80 % refuses without creating a codec, while 790 (79 %) is
// accepted. A decoder load of 80 also refuses, once FillRings has made it the whole average.
// Refused decoders never join the manager's list.
TEST_F(CudaManager, AGPUAtTheMemoryOrDecoderLimitGetsNoDecoder) {
  Manager({{0, 800, 1000, 0}});  // exactly 80 %
  TVideoDecoderH264Cuda full(GPUSetup());
  EXPECT_FALSE(full.IsReady());
  EXPECT_EQ(FakeCodecs::creates, 0);

  FakeNVML::gpus[0].used = 790;
  TVideoDecoderH264Cuda fits(GPUSetup());
  EXPECT_TRUE(fits.IsReady());
  EXPECT_EQ(manager_->Decoders().Count(), 1);

  FakeNVML::gpus[0].decoder = 80;
  FillRings();
  TVideoDecoderH265Cuda busy(GPUSetup());
  EXPECT_FALSE(busy.IsReady());
  EXPECT_EQ(manager_->Decoders().Count(), 1);
}

// GPU 1 at 10 % memory wins over GPU 0 at 70 %. The index chosen is passed in the codec options
// and kept by the decoder.
TEST_F(CudaManager, ADecoderGetsTheLeastUsedGPUAndKeepsIt) {
  Manager({{0, 700, 1000, 0}, {0, 100, 1000, 0}});
  TVideoDecoderH265Cuda decoder(GPUSetup());
  ASSERT_TRUE(decoder.IsReady());
  ASSERT_EQ(FakeCodecs::options.size(), 1u);
  EXPECT_EQ(FakeCodecs::codecTypes[0], 5);
  EXPECT_EQ(FakeCodecs::options[0].GPUIndex, 1);
  EXPECT_EQ(FakeCodecs::options[0].HardwareFlag, 0);
  EXPECT_EQ(decoder.GetDecoderOptions(0).GPUIndex, 1);
  EXPECT_EQ(decoder.GetFrameDecodingLatency(), 0);
}

// With no manager in the setup and no process-wide one created, the decoder never reaches the
// codec library.
TEST_F(CudaManager, WithoutAGPUManagerOutsideTheDeferredInitializationNoCodec) {
  EXPECT_EQ(GetCudaManager(), nullptr);
  TVideoDecoderH264Cuda decoder({test::Activated, test::FakeLibraries(), nullptr});
  EXPECT_FALSE(decoder.IsReady());
  EXPECT_EQ(FakeCodecs::creates, 0);
}

// After CreateCudaManagerLock, GetCudaManager returns one instance on every call until
// FreeCudaManagerAndLock clears it.
TEST_F(CudaManager, TheProcessManagerLivesFromItsFirstUseToTheFinalization) {
  CreateCudaManagerLock();
  TVideoDecoderFFMPEGCudaManager* manager = GetCudaManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(GetCudaManager(), manager);
  // The machine has no NVIDIA library, so no GPU qualifies.
  TVideoDecoderH264Cuda decoder({test::Activated, test::FakeLibraries(), nullptr});
  EXPECT_FALSE(decoder.IsReady());
  FreeCudaManagerAndLock();
  EXPECT_EQ(GetCudaManager(), nullptr);
}

// Rows are decoders 0 to 6; GetDecoderOptions(gpu) is what ties each one to its row's GPU.
TEST_F(CudaManager, TheLowestDemandingDecoderNeverStartsFromARateOfZero) {
  Manager();
  std::vector<std::unique_ptr<TVideoDecoderH264Cuda>> decoders;
  TVideoDecoderFFMPEGList list;
  // GPU index and rate of each.
  const std::pair<int32_t, int64_t> rows[] = {{0, 0}, {0, 50}, {1, 10}, {0, 30}, {0, 30}, {0, 0}, {0, 40}};
  for (auto [gpu, rate] : rows) {
    decoders.push_back(std::make_unique<TVideoDecoderH264Cuda>(TFFMPEGDecoderSetup{}));
    decoders.back()->GetDecoderOptions(gpu);
    SetRate(*decoders.back(), rate);
    list.Add(decoders.back().get());
  }
  // 50 first, then 30 (the earlier of two), then the second 0.
  EXPECT_EQ(list.GetLowestDemandingDecoder(0), decoders[5].get());
  EXPECT_EQ(list.GetLowestDemandingDecoder(1), decoders[2].get());
  EXPECT_EQ(list.GetLowestDemandingDecoder(2), nullptr);
  list.Delete(5);
  EXPECT_EQ(list.GetLowestDemandingDecoder(0), decoders[3].get());
  TVideoDecoderFFMPEGList idle;
  idle.Add(decoders[0].get());
  EXPECT_EQ(idle.GetLowestDemandingDecoder(0), nullptr);
}

// FillRings balances once, at an average of 18, and sheds nothing. Its later runs come in the same
// tick, so they do not balance again. After 1001 ticks the average of 90 is over the limit, and
// the least demanding decoder (light, 100) is asked to be re-created.
TEST_F(CudaManager, AnOverloadedGPUShedsItsLeastDemandingDecoderOnceASecond) {
  Manager();
  manager_->Timer().SetEnabled(false);  // the test runs it
  TVideoDecoderH264Cuda heavy(GPUSetup()), light(GPUSetup());
  ASSERT_TRUE(heavy.IsReady() && light.IsReady());
  SetRate(heavy, 900);
  SetRate(light, 100);
  FakeNVML::gpus[0].decoder = 90;
  FillRings();
  EXPECT_FALSE(light.RecreateRequested());  // the first sample balanced, with an average of 18
  clock_.Advance(1001);
  manager_->OnTimer();
  EXPECT_TRUE(light.RecreateRequested());
  EXPECT_FALSE(heavy.RecreateRequested());
  // SetRate's 1000 ticks leave exactly one second since the last shedding, which is not enough.
  // One more tick is, and by then heavy (900) is lower than light (1000).
  SetRate(light, 1000);  // exactly a second since the last shedding
  manager_->OnTimer();
  EXPECT_FALSE(heavy.RecreateRequested());
  clock_.Advance(1);
  manager_->OnTimer();
  EXPECT_TRUE(heavy.RecreateRequested());
}

// Overload needs an average strictly above 80: exactly 80 sheds nothing, and 81 sheds.
TEST_F(CudaManager, AnAverageAtTheLimitIsNotOverloaded) {
  Manager();
  manager_->Timer().SetEnabled(false);
  TVideoDecoderH264Cuda decoder(GPUSetup());
  SetRate(decoder, 100);
  FakeNVML::gpus[0].decoder = 80;
  FillRings();
  clock_.Advance(1001);
  manager_->OnTimer();
  EXPECT_FALSE(decoder.RecreateRequested());
  FakeNVML::gpus[0].decoder = 85;  // one sample lifts the average to 81
  clock_.Advance(1001);
  manager_->OnTimer();
  EXPECT_TRUE(decoder.RecreateRequested());
}

// One failed query disables the timer. A later successful query does not enable it again.
TEST_F(CudaManager, AnNVMLFailureStopsTheTimerForGood) {
  Manager();
  ASSERT_TRUE(manager_->Timer().Enabled());
  manager_->OnTimer();
  EXPECT_TRUE(manager_->Timer().Enabled());
  FakeNVML::queriesFail = true;
  manager_->OnTimer();
  EXPECT_FALSE(manager_->Timer().Enabled());
  FakeNVML::queriesFail = false;
  manager_->OnTimer();
  EXPECT_FALSE(manager_->Timer().Enabled());
}

// With the master switch on, the H.264 switch in the registry decides readiness. The H.265 class
// reads its own activation, which stays off even with its switch written true.
TEST_F(CudaManager, TheSwitchIsReadWithTheMasterSwitchOn) {
  test::TempDecoderSwitches switches;
  Manager();
  auto h264 = [] {
    return ReadHardwareDecoderActivation(true, CudaH264DecodingEnabled, "VideoDecoder_H264_CUDA_Activated");
  };
  EXPECT_TRUE(TVideoDecoderH264Cuda({h264, libraries_, manager_.get()}).IsReady());
  test::TempDecoderSwitches::Write("VideoDecoder_H264_CUDA_Activated", false);
  EXPECT_FALSE(TVideoDecoderH264Cuda({h264, libraries_, manager_.get()}).IsReady());
  // As shipped the master switch is off, whatever the registry says.
  test::TempDecoderSwitches::Write("VideoDecoder_H265_CUDA_Activated", true);
  EXPECT_FALSE(TVideoDecoderH265Cuda::GetDecoderActivated());
  EXPECT_FALSE(TVideoDecoderH265Cuda().IsReady());
}

// One row per codec: the encoder that makes test packets, the key-frame type (key+1 is a non-key
// frame) and a factory for the CUDA decoder class.
struct SizeChange {
  const char* name;
  const char* encoder;
  uint16_t keyType;
  std::unique_ptr<TVideoDecoderFFMPEG> (*create)(const TFFMPEGDecoderSetup&);
};

void PrintTo(const SizeChange& c, std::ostream* os) { *os << c.name; }

const SizeChange kSizeChanges[] = {
    {"H264", "libx264", 300,
     [](const TFFMPEGDecoderSetup& s) -> std::unique_ptr<TVideoDecoderFFMPEG> {
       return std::make_unique<TVideoDecoderH264Cuda>(s);
     }},
    {"H265", "libx265", 400,
     [](const TFFMPEGDecoderSetup& s) -> std::unique_ptr<TVideoDecoderFFMPEG> {
       return std::make_unique<TVideoDecoderH265Cuda>(s);
     }},
};

class CudaSizeChange : public CudaManager, public testing::WithParamInterface<SizeChange> {
protected:
  // The frame points into `packet` without copying it, so the packet must outlive the call.
  TDecodeResult Decode(TVideoDecoderFFMPEG& decoder, const std::vector<uint8_t>& packet, uint16_t type) {
    TVideoFrame frame;
    frame.Data = packet.data();
    frame.Len = int32_t(packet.size());
    frame.FrameType = type;
    return decoder.DecodeVideoFrame(frame, &output_);
  }

  TFastDIB output_;
};

// The decoder lands on GPU 1, the less used one. Only a key frame of a new size (160 to 192 wide)
// replaces the codec. The replacement reuses the cached GPU index instead of choosing again, frees
// the old codec, decodes the frame itself, and restarts the rate measurement. The decoder stays
// registered once.
TEST_P(CudaSizeChange, AKeyFrameWithANewSizeGetsAFreshCodecOnTheSameGPU) {
  const SizeChange& c = GetParam();
  const auto small = test::EncodeTestPackets({c.encoder, 160, 96, 2});
  const auto large = test::EncodeTestPackets({c.encoder, 192, 96, 1});
  ASSERT_TRUE(small.size() == 2 && large.size() == 1);
  Manager({{0, 900, 1000, 0}, {0, 100, 1000, 0}});
  std::unique_ptr<TVideoDecoderFFMPEG> decoder = c.create(GPUSetup());
  ASSERT_TRUE(decoder->IsReady());
  void* first = decoder->CodecHandle();
  // The first key frame, a later frame and the same size again keep the codec.
  EXPECT_EQ(Decode(*decoder, small[0].Data, c.keyType), drOK);
  EXPECT_EQ(Decode(*decoder, small[1].Data, uint16_t(c.keyType + 1)), drOK);
  EXPECT_EQ(Decode(*decoder, small[0].Data, c.keyType), drOK);
  EXPECT_EQ(FakeCodecs::creates, 1);
  EXPECT_EQ(decoder->CodecHandle(), first);
  // A new size: a new codec with the cached options, before the frame is decoded.
  EXPECT_EQ(Decode(*decoder, large[0].Data, c.keyType), drOK);
  ASSERT_EQ(FakeCodecs::creates, 2);
  EXPECT_EQ(FakeCodecs::options[1].GPUIndex, 1);
  EXPECT_EQ(FakeCodecs::liveCodecs.size(), 1u);
  EXPECT_EQ(FakeCodecs::lastDecodedCodec, decoder->CodecHandle());
  EXPECT_EQ(manager_->Decoders().Count(), 1);
  EXPECT_EQ(decoder->RateMeter.PixelRate(), 0);  // measured afresh
}

// Codec creation fails from the second create, so the size change leaves no codec. The packet
// gives drFailed without a decode call. The decoder stays listed until it is destroyed, and no
// codec outlives it.
TEST_P(CudaSizeChange, AFailedResetLeavesADecoderThatFailsAndStillLeavesTheList) {
  const SizeChange& c = GetParam();
  const auto small = test::EncodeTestPackets({c.encoder, 160, 96, 1});
  const auto large = test::EncodeTestPackets({c.encoder, 192, 96, 1});
  Manager();
  std::unique_ptr<TVideoDecoderFFMPEG> decoder = c.create(GPUSetup());
  FakeCodecs::failCreatesFrom = 2;
  EXPECT_EQ(Decode(*decoder, small[0].Data, c.keyType), drOK);
  const int decodes = FakeCodecs::decodes;
  EXPECT_EQ(decoder->DecodePacket(c.keyType, large[0].Data.data(), int32_t(large[0].Data.size()), output_), drFailed);
  EXPECT_EQ(decoder->CodecHandle(), nullptr);
  EXPECT_FALSE(decoder->IsReady());
  EXPECT_EQ(FakeCodecs::decodes, decodes);  // no call without a codec
  EXPECT_EQ(manager_->Decoders().Count(), 1);
  decoder.reset();
  EXPECT_EQ(manager_->Decoders().Count(), 0);
  EXPECT_TRUE(FakeCodecs::liveCodecs.empty());
}

// Each instance is named after its row's codec name.
INSTANTIATE_TEST_SUITE_P(Codecs, CudaSizeChange, testing::ValuesIn(kSizeChanges),
                         [](const testing::TestParamInfo<SizeChange>& info) { return info.param.name; });

}  // namespace
}  // namespace ostravix
