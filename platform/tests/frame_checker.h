// Frames for tests of sends from several threads on one connection: each frame carries
// its length, its thread and its sequence number, and a payload derived from them, so the
// receiver can tell a frame that arrived whole and in order from one that was cut into.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "platform/data_socket.h"

namespace ostravix::testing_support {

class FrameChecker {
public:
  static constexpr int kMaxThreads = 8;
  static constexpr size_t kMaxPayload = 200 * 1024;
  static constexpr size_t kHeader = 12;  // length, thread, sequence

  static uint8_t PayloadByte(uint32_t thread, uint32_t seq, size_t i) {
    return static_cast<uint8_t>(thread * 31 + seq * 7 + i);
  }

  static void MakeFrame(uint32_t thread, uint32_t seq, size_t len, std::vector<uint8_t>& frame) {
    frame.resize(kHeader + len);
    PutU32(&frame[0], uint32_t(len));
    PutU32(&frame[4], thread);
    PutU32(&frame[8], seq);
    for (size_t i = 0; i < len; ++i) frame[kHeader + i] = PayloadByte(thread, seq, i);
  }

  // Lengths from 1 byte to 200 KB, spread evenly over their orders of magnitude so that
  // small and large frames both occur often.
  static size_t RandomLength(std::mt19937& rng) {
    std::uniform_real_distribution<double> exponent(0.0, std::log(double(kMaxPayload)));
    return std::max<size_t>(1, std::min(kMaxPayload, size_t(std::exp(exponent(rng)))));
  }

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

  // Hooks the checker to a socket's data events.
  void Watch(DataSocket& socket) {
    socket.OnDataAvailable = [this](DataSocket* s, uint16_t) {
      static thread_local uint8_t block[65536];
      int n;
      while ((n = s->Receive(block, sizeof block)) > 0) Add(block, size_t(n));
    };
  }

  int frames = 0;
  int broken = 0;

private:
  static void PutU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
  static uint32_t GetU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }

  void Check(const uint8_t* frame, uint32_t len) {
    const uint32_t thread = GetU32(frame + 4);
    const uint32_t seq = GetU32(frame + 8);
    bool ok = thread < kMaxThreads && seq == nextSeq_[thread];
    for (uint32_t i = 0; ok && i < len; ++i) ok = frame[kHeader + i] == PayloadByte(thread, seq, i);
    if (!ok) {
      ++broken;
      return;
    }
    ++nextSeq_[thread];
    ++frames;
  }

  std::vector<uint8_t> pending_;
  uint32_t nextSeq_[kMaxThreads] = {};
};

// Starts `threads` threads that each send `frames` frames on socket; join them with the
// returned vector. Failed sends are counted into failures.
inline std::vector<std::thread> SendFrames(DataSocket& socket, int threads, int frames, std::atomic<int>& failures) {
  std::vector<std::thread> senders;
  for (uint32_t t = 0; t < uint32_t(threads); ++t) {
    senders.emplace_back([&socket, &failures, frames, t] {
      std::mt19937 rng(1234 + t);
      std::vector<uint8_t> frame;
      for (uint32_t seq = 0; seq < uint32_t(frames); ++seq) {
        FrameChecker::MakeFrame(t, seq, FrameChecker::RandomLength(rng), frame);
        if (socket.Send(frame.data(), int(frame.size())) != int(frame.size())) ++failures;
      }
    });
  }
  return senders;
}

}  // namespace ostravix::testing_support
