// The GPU manager's timer thread walks the registered decoders while sessions free theirs.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/tick_clock.h"
#include "video/decoders/cuda_manager.h"
#include "video/decoders/video_decoder_cuda.h"
#include "video/tests/codecs_fakes.h"

using namespace ostravix;
using namespace ostravix::test;

namespace {

class CudaManagerThreads : public testing::Test {
protected:
  CudaManagerThreads() : scoped_(clock_) {}

  // Moves the clock past the timer's interval and waits until its thread sampled the load
  // and finished that run: the timer measures the next interval from the run's end, so a
  // clock moved on before then would not bring the next run.
  bool RunTimer(const TThreadTimer& Timer) {
    const int before = FakeNVML::queries.load();
    clock_.Advance(1001);
    if (!WaitFor([&] { return FakeNVML::queries.load() != before; })) return false;
    const uint64_t checks = Timer.CheckCount();
    return WaitFor([&] { return Timer.CheckCount() != checks; });
  }

  template <class Condition>
  static bool WaitFor(Condition Done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  FakeTickClock clock_{100000};
  ScopedTickClock scoped_;
  std::mutex lock_;
};

TEST_F(CudaManagerThreads, ADecoderFreedAfterAFailedResetIsNeverShedByTheTimer) {
  FakeNVML::Reset({{0, 100, 1000, 95}});  // an overloaded GPU: every balance sheds
  const TFFMPEGDecoderLibraries libraries = FakeLibraries();
  TVideoDecoderFFMPEGCudaManager manager(lock_, std::make_unique<TNVMLQuery>(FakeNVML::Entries(), true));
  auto decoder = std::make_unique<TVideoDecoderH264Cuda>(TFFMPEGDecoderSetup{Activated, libraries, &manager});
  ASSERT_TRUE(decoder->IsReady());
  decoder->RateMeter.Start();
  clock_.Advance(1000);
  decoder->RateMeter.AddPixels(1000);
  ASSERT_TRUE(RunTimer(manager.Timer()));
  FakeCodecs::failCreatesFrom = 2;
  decoder->ResetCodec();
  ASSERT_FALSE(decoder->IsReady());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(RunTimer(manager.Timer()));
  decoder.reset();
  {
    std::lock_guard list(manager.Decoders());
    EXPECT_EQ(manager.Decoders().Count(), 0);
  }
  // Sheddings after the decoder is gone find nothing to reach.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(RunTimer(manager.Timer()));
  EXPECT_TRUE(manager.Timer().Enabled());
}

}  // namespace
