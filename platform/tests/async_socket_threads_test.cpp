/*
 * Checks a socket used from several threads: the client end of the connection belongs to another
 * thread's loop, while the test's own threads send on it. One test has four threads send 1000
 * frames each, and the accepted side must see them whole and in order. The other test keeps three
 * threads sending while the socket is closed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/async_socket.h"
#include "platform/async_socket_server.h"
#include "platform/tests/cross_thread_connection.h"
#include "platform/tests/frame_checker.h"
#include "platform/tests/socket_test_support.h"

using namespace ostravix;
using ostravix::testing_support::CrossThreadConnection;
using ostravix::testing_support::DrainLoop;
using ostravix::testing_support::FrameChecker;
using ostravix::testing_support::SendFrames;
using ostravix::testing_support::LoopThread;
using ostravix::testing_support::PumpUntil;

namespace {

constexpr int kThreads = 4;
constexpr int kFramesPerThread = 1000;

TEST(AsyncSocketThreadsTest, FramesSentByFourThreadsArriveWholeAndInOrder) {
  CrossThreadConnection c;
  FrameChecker checker;
  checker.Watch(*c.accepted);
  std::atomic<int> failedSends{0};
  std::vector<std::thread> senders = SendFrames(*c.client, kThreads, kFramesPerThread, failedSends);
  // Also stops on the first broken frame, so a failure ends the wait early; the senders are joined
  // only after the pump returns.
  const bool done = PumpUntil([&] { return checker.frames >= kThreads * kFramesPerThread || checker.broken > 0; });
  for (auto& s : senders) s.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(failedSends, 0);
  EXPECT_EQ(checker.broken, 0);
  EXPECT_EQ(checker.frames, kThreads * kFramesPerThread);
}

TEST(AsyncSocketThreadsTest, SendsRacingACloseOnTheOwnerStaySafe) {
  CrossThreadConnection c;
  c.accepted->OnDataAvailable = [](DataSocket* s, uint16_t) {
    char block[65536];
    while (s->Receive(block, sizeof block) > 0) {
    }
  };
  std::atomic<bool> stop{false};
  std::vector<std::thread> senders;
  for (int t = 0; t < 3; ++t) {
    senders.emplace_back([&] {
      const std::vector<uint8_t> frame(30000, 0x5A);
      while (!stop) c.client->Send(frame.data(), int(frame.size()));
    });
  }
  // Closed on its owner thread while the others keep sending: later sends fail quietly.
  std::this_thread::yield();
  c.client->CloseDelayed();
  ASSERT_TRUE(PumpUntil([&] { return c.disconnects == 1; }));
  // Set only after the disconnect, so the senders keep racing the close until it completes.
  stop = true;
  for (auto& s : senders) s.join();
  EXPECT_EQ(c.client->State(), ssClosed);
  EXPECT_EQ(c.client->Send("x", 1), -1);
}

}  // namespace
