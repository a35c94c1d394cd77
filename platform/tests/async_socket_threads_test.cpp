#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "platform/async_socket.h"
#include "platform/async_socket_server.h"
#include "platform/tests/socket_test_support.h"

using namespace ostravix;
using ostravix::testing_support::DrainLoop;
using ostravix::testing_support::LoopThread;
using ostravix::testing_support::PumpUntil;

namespace {

constexpr int kThreads = 4;
constexpr int kFramesPerThread = 1000;
constexpr size_t kMaxPayload = 200 * 1024;
constexpr size_t kHeader = 12;  // length, thread, sequence

uint8_t PayloadByte(uint32_t thread, uint32_t seq, size_t i) {
  return static_cast<uint8_t>(thread * 31 + seq * 7 + i);
}

void PutU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint32_t GetU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Cuts frames out of the byte stream and checks each one whole, in per-thread order.
class FrameChecker {
public:
  void Add(const uint8_t* data, size_t n) {
    pending_.insert(pending_.end(), data, data + n);
    size_t at = 0;
    while (pending_.size() - at >= kHeader) {
      const uint32_t len = GetU32(&pending_[at]);
      if (len > kMaxPayload) {
        ++broken;
        pending_.clear();
        return;
      }
      if (pending_.size() - at < kHeader + len) break;
      Check(&pending_[at], len);
      at += kHeader + len;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(at));
  }

  int frames = 0;
  int broken = 0;

private:
  void Check(const uint8_t* frame, uint32_t len) {
    const uint32_t thread = GetU32(frame + 4);
    const uint32_t seq = GetU32(frame + 8);
    bool ok = thread < kThreads && seq == nextSeq_[thread];
    for (uint32_t i = 0; ok && i < len; ++i) ok = frame[kHeader + i] == PayloadByte(thread, seq, i);
    if (!ok) {
      ++broken;
      return;
    }
    ++nextSeq_[thread];
    ++frames;
  }

  std::vector<uint8_t> pending_;
  uint32_t nextSeq_[kThreads] = {};
};

// Lengths from 1 byte to 200 KB, spread evenly over their orders of magnitude so that
// small and large frames both occur often.
size_t RandomLength(std::mt19937& rng) {
  std::uniform_real_distribution<double> exponent(0.0, std::log(double(kMaxPayload)));
  return std::max<size_t>(1, std::min(kMaxPayload, size_t(std::exp(exponent(rng)))));
}

// A server on the test thread and a client socket owned by another thread's loop.
class CrossThreadConnection {
public:
  CrossThreadConnection() {
    server.Endpoints = {{"127.0.0.1", "0", false}};
    server.OnClientConnect = [this](AsyncSocketServer*, AsyncSocket* c, uint16_t) { accepted = c; };
    server.OnClientDisconnect = [this](AsyncSocketServer*, AsyncSocket*, uint16_t) { ++disconnects; };
    server.Listen();
    const std::string port = std::to_string(server.ListenerPort(0));
    client = owner.OnOwner([port] {
      auto* socket = new AsyncSocket();
      socket->Addr = "127.0.0.1";
      socket->Port = port;
      socket->Connect();
      return socket;
    });
    EXPECT_TRUE(PumpUntil([&] { return accepted != nullptr && client->State() == ssConnected; }));
  }
  ~CrossThreadConnection() {
    owner.OnOwner([this] {
      delete client;
      return 0;
    });
    server.Close();
    DrainLoop();
  }

  LoopThread owner;
  AsyncSocketServer server;
  AsyncSocket* client = nullptr;
  AsyncSocket* accepted = nullptr;
  std::atomic<int> disconnects{0};
};

TEST(AsyncSocketThreadsTest, FramesSentByFourThreadsArriveWholeAndInOrder) {
  CrossThreadConnection c;
  FrameChecker checker;
  c.accepted->OnDataAvailable = [&](DataSocket* s, uint16_t) {
    static thread_local uint8_t block[65536];
    int n;
    while ((n = s->Receive(block, sizeof block)) > 0) checker.Add(block, size_t(n));
  };
  std::vector<std::thread> senders;
  std::atomic<int> failedSends{0};
  for (uint32_t t = 0; t < kThreads; ++t) {
    senders.emplace_back([&, t] {
      std::mt19937 rng(1234 + t);
      std::vector<uint8_t> frame;
      for (uint32_t seq = 0; seq < kFramesPerThread; ++seq) {
        const size_t len = RandomLength(rng);
        frame.resize(kHeader + len);
        PutU32(&frame[0], uint32_t(len));
        PutU32(&frame[4], t);
        PutU32(&frame[8], seq);
        for (size_t i = 0; i < len; ++i) frame[kHeader + i] = PayloadByte(t, seq, i);
        if (c.client->Send(frame.data(), int(frame.size())) != int(frame.size())) ++failedSends;
      }
    });
  }
  const bool done = PumpUntil([&] { return checker.frames + checker.broken >= kThreads * kFramesPerThread || checker.broken > 0; });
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
  stop = true;
  for (auto& s : senders) s.join();
  EXPECT_EQ(c.client->State(), ssClosed);
  EXPECT_EQ(c.client->Send("x", 1), -1);
}

}  // namespace
