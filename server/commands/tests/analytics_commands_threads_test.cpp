// Result commands are built and encoded on several session workers at once, from the
// engines' results: nothing they touch may be shared and mutable.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/protocol/command_frame.h"
#include "server/commands/analytics_network_commands.h"
#include "server/tests/analytics_samples.h"

namespace ostravix {
namespace {

// One encoded frame for each command kind, which every worker must reproduce byte for byte.
struct Frames {
  TBytes objects, counters, zones, event, answer, ready;
};

// Builds new command objects on every call from the same inputs and encodes each to a frame, so
// two calls can differ only through state the encoders share.
Frames Encode(const TAnalyticsObjectsList& objects, const TAnalyticsCounterList& counters,
              const TAnalyticsZoneList& zones, const TAnalyticsEvent& event) {
  Frames f;
  TCommCommandAnalyticsObjectsList objectsCommand("cam", objects);
  f.objects = EncodeCommandFrame(objectsCommand);
  TCommCommandAnalyticsCounterList countersCommand("cam", counters);
  f.counters = EncodeCommandFrame(countersCommand);
  TCommCommandAnalyticsZoneList zonesCommand("cam", zones);
  f.zones = EncodeCommandFrame(zonesCommand);
  TCommCommandAnalyticsEvent eventCommand("cam", event);
  f.event = EncodeCommandFrame(eventCommand);
  TCommCommandAnalyticsSessionInputDataResponse answer("cam", seErrorDecoding, sidErrorSessionError);
  f.answer = EncodeCommandFrame(answer);
  TCommCommandAnalyticsSessionReady ready("cam");
  f.ready = EncodeCommandFrame(ready);
  return f;
}

TEST(AnalyticsCommandsThreads, WorkersEncodeResultsAtOnceWithoutInterfering) {
  const auto objects = SampleObjects(30);
  const auto counters = SampleCounters();
  const auto zones = SampleZones();
  const TAnalyticsEventFaceDetection face = SampleFaceEvent();
  // Encoded once on the test thread, before any worker starts, as the reference every round is
  // compared with.
  const Frames expected = Encode(*objects, *counters, *zones, face);

  constexpr int kWorkers = 4;
  constexpr int kRounds = 25;
  std::atomic<int> mismatches{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    // The lambda captures the samples, the expected frames and the counter by reference; the
    // workers only read the samples and frames, and the atomic counter is the only value written
    // from several threads.
    workers.emplace_back([&] {
      for (int r = 0; r < kRounds; ++r) {
        const Frames f = Encode(*objects, *counters, *zones, face);
        if (f.objects != expected.objects || f.counters != expected.counters || f.zones != expected.zones ||
            f.event != expected.event || f.answer != expected.answer || f.ready != expected.ready) {
          // Counts rounds, not frames: a round whose six frames all differ still adds one.
          ++mismatches;
        }
      }
    });
  }
  // Every worker is joined before the counter is read, so all of their increments are counted.
  for (auto& t : workers) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace ostravix
