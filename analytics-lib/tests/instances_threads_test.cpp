// Instances share nothing, so two threads may each drive their own at the same time.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "analytics-lib/qrv_analytics.h"
#include "analytics-lib/tests/synthetic_video.h"

namespace ostravix::analytics {
namespace {

using testing::Picture;

// This is the tampering callback. Its user value is the calling thread's own counter, which is
// passed in at creation.
void CountTampering(void* user) { ++*static_cast<int*>(user); }

TEST(InstancesThreadsTest, TwoThreadsDriveTwoInstances) {
  constexpr int kThreads = 2;
  std::vector<QRVAnalyticsHandle> handles(kThreads);
  std::vector<std::vector<int>> results(kThreads);
  std::vector<int> tamperings(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread writes only its own slot in handles, results and tamperings. The main thread
    // reads those slots only after join.
    threads.emplace_back([&, t] {
      QRVAnalyticsHandle h = QRVAnalyticsCreate(&tamperings[t]);
      handles[t] = h;
      SetSegmentationConfiguration(h, nullptr, 320, 240);
      ActivateCameraTampering(h, CountTampering);
      // The cascade path does not exist, so face detection stays active with no cascade to load.
      ActivateFaceDetect(h, nullptr, "/nonexistent");
      Picture scene(320, 240, static_cast<uint8_t>(60 + 80 * t));
      for (int frame = 0; frame < 30; ++frame) {
        // A 40 x 40 square moves 8 columns per frame and switches between 250 and 10, so each
        // frame differs from the one before.
        scene.Fill(cv::Rect(frame * 8, 100, 40, 40), static_cast<uint8_t>(frame % 2 ? 250 : 10));
        results[t].push_back(QRVAnalyticInputImage(h, scene.Bits(), 240, 320));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_NE(handles[0], handles[1]);
  for (int t = 0; t < kThreads; ++t) {
    // No fake clock is installed, so which frames count as processed depends on real time. Either
    // code is accepted.
    for (int r : results[t]) EXPECT_TRUE(r == QRV_ANALYTICS_PROCESSED || r == QRV_ANALYTICS_NOT_READY) << r;
    QRVAnalyticsDestroy(handles[t]);
  }
}

}  // namespace
}  // namespace ostravix::analytics
