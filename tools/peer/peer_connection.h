// One client connection of the peer: a blocking TCP socket (plain, or carrying TLS), a
// reader thread that cuts command frames and queues them, and one send lock so frames
// from several threads never interleave. The reader answers every ping with a pong at once, whatever the consumer is
// doing, so a slow consumer is never dropped by the server's keep-alive; the ping is queued
// like any other command.
//
// Any number of connections may live side by side (a load run opens many); each owns its
// socket and its thread, and the destructor closes the socket and joins the thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/protocol/comm_command.h"
#include "core/base/inflate_budget.h"
#include "core/protocol/command_frame.h"
#include "core/serialization/comm_params.h"
#include "core/serialization/param_budget.h"
#include "tools/peer/peer_options.h"
#include "tools/peer/peer_tls.h"

namespace ostravix::peer {

using TPeerClock = std::chrono::steady_clock;


// Sends all Size bytes on the blocking socket Fd; false once it fails.
bool SendWhole(int Fd, const uint8_t* Data, size_t Size);

// The bounds the server puts on a client's frame, put on the server's frames: a block
// costs some 100 bytes of heap per 6-byte entry, and a compressed value far more than its
// bytes, so a server could make the peer hold far more than it sent. Open while a received
// frame is decoded (the reader) and while its nested blocks are read and its command
// loaded (the consumer); a block or a value over the bounds does not read.
class TPeerFrameBudget {
public:
  TPeerFrameBudget()
      : params_(kDefaultMaxCommandFrameParams, kDefaultMaxCommandBlockParams), inflate_(kDefaultMaxCommandFrameInflate) {}
  bool Exceeded() const { return params_.Exceeded() || inflate_.Exceeded(); }

private:
  TParamBudget params_;
  TInflateBudget inflate_;
};

// A command as received: its class name and its own copy of the block.
struct TPeerReceived {
  String Command;
  TCommParams Params;
  TPeerClock::time_point At;
};

class TPeerConnection {
public:
  TPeerConnection();
  ~TPeerConnection();
  TPeerConnection(const TPeerConnection&) = delete;
  TPeerConnection& operator=(const TPeerConnection&) = delete;

  // Connects (IPv4 or IPv6, by name or address), with Tls.Enabled runs the TLS handshake,
  // and starts the reader. False with Error. Gives up on a connection (or a handshake) not
  // made within TimeoutMs.
  bool Connect(const std::string& Host, uint16_t Port, int64_t TimeoutMs, std::string& Error,
               const TPeerTlsOptions& Tls = {});

  // One frame each, whole, under the send lock; false once the connection is gone.
  bool Send(TCommCommand& Command);
  bool Send(const TCommCommandClass& Command);
  template <class T>
  bool Send() {
    return Send(TCommCommandClass::Of<T>());
  }
  // Bytes as they are, whole, under the send lock: a frame encoded elsewhere, or bytes a
  // test breaks or trickles on purpose.
  bool SendBytes(const TBytes& Bytes);

  // The next received command, waiting until Deadline; nullopt at the deadline, or at once
  // when the connection has ended and nothing is left in the queue.
  std::optional<TPeerReceived> Receive(TPeerClock::time_point Deadline);

  // The server closed, the socket failed, or a frame did not decode (a block over the
  // TPeerFrameBudget among them: the frames before it are still received).
  bool Ended() const { return ended_.load(); }
  uint64_t PongsSent() const { return pongs_.load(); }
  // What the server's first bytes were (a plain connection's; Nothing before any came).
  TPortSpeech FirstSpeech() const { return speech_.load(); }

  // Stops the reader and closes the socket; the destructor does it too.
  void Close();

private:
  bool ConnectSocket(const std::string& Host, uint16_t Port, int64_t TimeoutMs, std::string& Error);
  bool StartTls(const TPeerTlsOptions& Tls, const std::string& Host, int64_t TimeoutMs, std::string& Error);
  // With TLS: takes Size bytes of ciphertext into buffer_ and sends what the session owes
  // in answer; false once the session has ended.
  bool TakeCipher(const uint8_t* Data, size_t Size);
  void ReaderLoop();
  // Cuts and queues the complete frames at the front of buffer_; false for a malformed one.
  bool CutFrames();
  void End();

  int fd_ = -1;
  std::unique_ptr<TPeerTls> tls_;  // set before the reader starts
  std::thread reader_;
  std::mutex sendLock_;
  std::vector<uint8_t> cipher_;  // under sendLock_
  std::mutex queueLock_;
  std::condition_variable queued_;
  std::deque<TPeerReceived> queue_;
  std::atomic<bool> ended_{false};
  std::atomic<uint64_t> pongs_{0};
  std::atomic<TPortSpeech> speech_{TPortSpeech::Nothing};
  TBytes buffer_;  // reader thread only
};

}  // namespace ostravix::peer
