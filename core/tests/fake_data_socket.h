// A connected socket without a network, for the protocol's tests, fuzz targets and
// benchmarks: each queued chunk is what one read returns (cut to the reader's length), and
// each Deliver is one data event, none while receiving is paused. Sends are kept in `sent`;
// sends and closes are counted. What the peer has not read yet is `unsent`, set by the caller
// or grown by each send.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data_socket.h"

namespace ostravix::testing_support {

class FakeDataSocket : public DataSocket {
public:
  int Receive(void* Buffer, int Len) override {
    ++reads;
    readCalled_ = true;
    silent_ = false;
    if (incoming_.empty()) return -1;
    Chunk& chunk = incoming_.front();
    const std::string_view rest = chunk.bytes.substr(chunk.at);
    const size_t n = std::min(size_t(std::max(Len, 0)), rest.size());
    std::memcpy(Buffer, rest.data(), n);
    largestRead = std::max(largestRead, n);
    chunk.at += n;
    if (chunk.at == chunk.bytes.size()) incoming_.pop_front();
    return static_cast<int>(n);
  }
  int Send(const void* Data, int Len) override {
    ++sends;
    if (refuseSends || state != ssConnected) return -1;
    sent.append(static_cast<const char*>(Data), size_t(Len));
    if (keepUnsent) unsent += size_t(Len);
    return Len;
  }
  TSocketState State() const override { return state; }
  void Close() override { state = ssClosed; }
  void CloseDelayed() override { ++closeRequests; }
  // Resuming brings the data events back, as the socket layer's does.
  void SetReceivePaused(bool Paused) override {
    paused = Paused;
    if (!Paused) silent_ = false;
  }
  size_t BufferedSendBytes() const override { return unsent; }
  // The peer has read: Unsent bytes are left, and the send event says what was written.
  void Written(size_t Unsent) {
    const size_t written = unsent > Unsent ? unsent - Unsent : 0;
    unsent = Unsent;
    if (OnSendData && written > 0) OnSendData(this, static_cast<int>(written));
  }

  // Queues copies of the chunks, then fires one data event.
  void Deliver(const std::vector<std::string>& chunks) {
    for (const std::string& c : chunks) {
      if (!c.empty()) incoming_.emplace_back(c, std::string_view(), 0);
    }
    Fire();
  }
  // Queues chunks that view the caller's memory, which must outlive their reads.
  void QueueViews(const std::vector<std::string_view>& chunks) {
    for (std::string_view c : chunks) {
      if (!c.empty()) incoming_.emplace_back(std::string(), c, 0);
    }
  }
  // One data event, unless paused (or silent, below).
  void Fire() {
    if (!OnDataAvailable || paused || silent_) return;
    readCalled_ = false;
    OnDataAvailable(this, 0);
    if (quietUntilRead && !readCalled_ && !paused && !Drained()) silent_ = true;
  }
  bool Drained() const { return incoming_.empty(); }

  std::string sent;
  TSocketState state = ssConnected;
  bool refuseSends = false;
  bool paused = false;
  size_t unsent = 0;  // what BufferedSendBytes answers
  bool keepUnsent = false;  // each send adds to it, until the peer has Written
  // As the socket layer does: a data event in which nothing was read, with bytes waiting,
  // raises no further data event until something reads.
  bool quietUntilRead = false;
  int closeRequests = 0;
  int reads = 0;
  size_t largestRead = 0;  // bytes
  int sends = 0;  // calls, refused ones too

private:
  bool readCalled_ = false;
  bool silent_ = false;
  struct Chunk {
    Chunk(std::string own, std::string_view view, size_t at) : owned(std::move(own)), bytes(view), at(at) {
      if (bytes.empty()) bytes = owned;
    }
    // It may view its own copy, so it stays where it is made (a deque never moves its
    // elements).
    Chunk(const Chunk&) = delete;
    Chunk& operator=(const Chunk&) = delete;
    std::string owned;
    std::string_view bytes;
    size_t at;
  };
  std::deque<Chunk> incoming_;
};

}  // namespace ostravix::testing_support
