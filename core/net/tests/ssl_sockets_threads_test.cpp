/*
 * Four threads send frames over a single TLS connection that links two threads' loops, and a
 * FrameChecker on the accepted end counts whole and broken frames. The test passes only when all
 * 1200 frames arrive whole and no send failed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/net/ssl_settings.h"
#include "core/tests/tls_test_support.h"
#include "platform/tests/cross_thread_connection.h"
#include "platform/tests/frame_checker.h"

using namespace ostravix;
using namespace ostravix::testing_support;

namespace {

TEST(SslSocketsThreadsTest, FramesSentByFourThreadsOverOneTlsConnectionArriveWhole) {
  TestPki pki;
  ScopedSslSettings settings(pki.Folder());
  auto context = TSSLContextFactory::CreateSSLContext();
  CrossThreadConnection c(context, context);
  ASSERT_TRUE(c.connected);
  FrameChecker checker;
  checker.Watch(*c.accepted);
  constexpr int kThreads = 4, kFrames = 300;
  std::atomic<int> failedSends{0};
  std::vector<std::thread> senders = SendFrames(*c.client, kThreads, kFrames, failedSends);
  // Pumping stops at the first broken frame; the senders are joined before any assertion, so no
  // thread outlives the test.
  const bool done = PumpUntil([&] { return checker.frames >= kThreads * kFrames || checker.broken > 0; });
  for (auto& s : senders) s.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(failedSends, 0);
  EXPECT_EQ(checker.broken, 0);
  EXPECT_EQ(checker.frames, kThreads * kFrames);
}

}  // namespace
