/*
 * Implements TPeerConnection. Connect resolves the host and connects a blocking socket, runs the
 * TLS handshake when asked, and only then starts the reader thread. The reader adds received bytes
 * (decrypted first under TLS) to buffer_, and CutFrames decodes whole frames, answers pings and
 * queues the frames under queueLock_, waking Receive through queued_. Every send goes through
 * sendLock_, which also guards cipher_, shared with the reader's TLS replies. End sets ended_ for
 * waiters, and Close unblocks and joins the reader before closing the descriptor.
 */
#include "tools/peer/peer_connection.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/base/text_compare.h"
#include "server/commands/analytics_network_commands.h"
#include "tools/peer/peer_tls.h"

namespace ostravix::peer {

// send may take fewer bytes than asked, so it loops. MSG_NOSIGNAL turns a closed peer into an
// error return instead of SIGPIPE, EINTR is retried, and a zero return counts as failure so the
// loop cannot spin.
bool SendWhole(int Fd, const uint8_t* Data, size_t Size) {
  size_t done = 0;
  while (done < Size) {
    const ssize_t n = send(Fd, Data + done, Size - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

TPeerConnection::TPeerConnection() = default;

TPeerConnection::~TPeerConnection() { Close(); }

// On a failed handshake the socket is closed and fd_ reset here, so the later Close has nothing to
// close. The reader starts only after StartTls, so tls_ is settled before that thread reads it.
bool TPeerConnection::Connect(const std::string& Host, uint16_t Port, int64_t TimeoutMs, std::string& Error,
                              const TPeerTlsOptions& Tls) {
  if (!ConnectSocket(Host, Port, TimeoutMs, Error)) return false;
  if (Tls.Enabled && !StartTls(Tls, Host, TimeoutMs, Error)) {
    Error = "TLS with " + Host + ":" + std::to_string(Port) + ": " + Error;
    close(fd_);
    fd_ = -1;
    return false;
  }
  // An exception leaving a std::thread's function would call std::terminate, so it is caught here
  // and ends only this connection.
  reader_ = std::thread([this] {
    try {
      ReaderLoop();
    } catch (...) {
      End();  // out of memory for a frame: the connection ends, as a broken one does
    }
  });
  return true;
}

bool TPeerConnection::StartTls(const TPeerTlsOptions& Tls, const std::string& Host, int64_t TimeoutMs,
                               std::string& Error) {
  tls_ = TPeerTls::Create(Tls, Host, Error);
  return tls_ && tls_->Handshake(fd_, TimeoutMs, Error);
}

// Tries the resolved addresses in order and stops at the first that connects, because the loop
// requires fd_ < 0. lastErrno keeps the last failure for the message.
bool TPeerConnection::ConnectSocket(const std::string& Host, uint16_t Port, int64_t TimeoutMs, std::string& Error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(Host.c_str(), std::to_string(Port).c_str(), &hints, &found);
  if (rc != 0) {
    Error = "cannot resolve " + Host + ": " + gai_strerror(rc);
    return false;
  }
  int lastErrno = 0;
  for (addrinfo* a = found; a != nullptr && fd_ < 0; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // A host that drops the request (an announced address may be anything) costs at most
    // the time limit, not the kernel's two minutes: Linux ends a blocking connect at the
    // send timeout.
    timeval limit{static_cast<time_t>(TimeoutMs / 1000), static_cast<suseconds_t>(TimeoutMs % 1000 * 1000)};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      const timeval none{};
      // A zeroed timeval removes the send timeout, so once connected, sends block with no limit.
      setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
      fd_ = fd;
    } else {
      lastErrno = errno;
      close(fd);
    }
  }
  freeaddrinfo(found);
  if (fd_ < 0) {
    Error = "cannot connect to " + Host + ":" + std::to_string(Port) + ": " + std::strerror(lastErrno);
    return false;
  }
  const int one = 1;
  // TCP_NODELAY disables Nagle's delay, so small frames such as pongs go out at once.
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  return true;
}

// The lock is held for the whole frame, so the pieces of two frames never interleave. ended_ stops
// sending once the reader has finished.
bool TPeerConnection::SendBytes(const TBytes& Bytes) {
  // A large frame is encrypted a piece at a time, so its ciphertext is never held whole.
  constexpr size_t kPiece = 256 * 1024;
  std::lock_guard lock(sendLock_);
  if (fd_ < 0 || ended_) return false;
  if (!tls_) return SendWhole(fd_, Bytes.data(), Bytes.size());
  for (size_t done = 0; done < Bytes.size();) {
    const size_t piece = std::min(kPiece, Bytes.size() - done);
    cipher_.clear();
    if (!tls_->Encrypt(Bytes.data() + done, piece, cipher_) || !SendWhole(fd_, cipher_.data(), cipher_.size())) {
      return false;
    }
    done += piece;
  }
  return true;
}

// An exception thrown while encoding becomes a plain false.
bool TPeerConnection::Send(TCommCommand& Command) {
  try {
    return SendBytes(EncodeCommandFrame(Command));
  } catch (const std::exception&) {
    return false;
  }
}

bool TPeerConnection::Send(const TCommCommandClass& Command) {
  return SendBytes(EncodeCommandFrame(Command.CommandName(), nullptr));
}

// The queue is drained before ended_ matters, so commands queued before the end are still
// returned.
std::optional<TPeerReceived> TPeerConnection::Receive(TPeerClock::time_point Deadline) {
  std::unique_lock lock(queueLock_);
  queued_.wait_until(lock, Deadline, [this] { return !queue_.empty() || ended_; });
  if (queue_.empty()) return std::nullopt;
  TPeerReceived r = std::move(queue_.front());
  queue_.pop_front();
  return r;
}

// ended_ is set under queueLock_, so a Receive between its predicate check and its wait cannot
// miss this notify.
void TPeerConnection::End() {
  {
    std::lock_guard lock(queueLock_);
    ended_ = true;
  }
  queued_.notify_all();
}

// Plaintext is appended to buffer_. Anything the TLS session owes back is sent under sendLock_ so
// it cannot split a frame another thread is sending. A failure of that send is left for the next
// recv or send to surface.
bool TPeerConnection::TakeCipher(const uint8_t* Data, size_t Size) {
  const bool open = tls_->Decrypt(Data, Size, buffer_);
  if (open && tls_->HasOutput()) {
    std::lock_guard lock(sendLock_);
    cipher_.clear();
    tls_->TakeOutput(cipher_);
    SendWhole(fd_, cipher_.data(), cipher_.size());
  }
  return open;
}

// CutFrames runs before each recv, so frames already buffered, including those decrypted from the
// handshake's leftovers, are queued before the thread blocks. The loop ends on EOF, a socket
// error, a malformed frame or the end of the TLS session.
void TPeerConnection::ReaderLoop() {
  uint8_t block[65536];
  // What came in behind the handshake's last message is decrypted before anything else.
  bool open = !tls_ || TakeCipher(nullptr, 0);
  while (open && CutFrames()) {
    const ssize_t n = recv(fd_, block, sizeof(block), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (tls_) {
      open = TakeCipher(block, size_t(n));
    } else {
      // Set once, from the first plain chunk only.
      if (speech_ == TPortSpeech::Nothing) speech_ = SpeechOf(block, size_t(n));
      buffer_.insert(buffer_.end(), block, block + n);
    }
  }
  if (!open) CutFrames();  // the frames that came before the session's end
  End();
}

// DecodeCommandFrame returns the bytes one frame used, 0 for an incomplete frame and a negative
// value for a malformed one. Each frame is decoded while its own TPeerFrameBudget is alive.
bool TPeerConnection::CutFrames() {
  size_t offset = 0;
  bool ok = true;
  while (offset < buffer_.size()) {
    TPeerReceived r;
    const TPeerFrameBudget budget;
    const int64_t used = DecodeCommandFrame(buffer_.data() + offset, buffer_.size() - offset, r.Command, r.Params);
    if (used < 0) {
      ok = false;
      break;
    }
    if (used == 0) break;
    offset += static_cast<size_t>(used);
    r.At = TPeerClock::now();
    // The pong is sent from this thread before the ping is queued. pongs_ counts only pongs that
    // were actually sent.
    if (SameText(r.Command, CommandNameOf<TCommCommandAnalyticsPing>()) && Send<TCommCommandAnalyticsPong>()) {
      ++pongs_;
    }
    {
      std::lock_guard lock(queueLock_);
      queue_.push_back(std::move(r));
    }
    queued_.notify_all();
  }
  // Consumed bytes are erased once, after the loop; an incomplete tail stays for the next recv to
  // complete.
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(offset));
  return ok;
}

// shutdown unblocks the reader's recv so the join can return. The descriptor is closed only after
// the join, and under sendLock_, so neither the reader nor a sender uses it afterwards. A second
// Close finds fd_ at -1.
void TPeerConnection::Close() {
  if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
  if (reader_.joinable()) reader_.join();
  std::lock_guard lock(sendLock_);
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  ended_ = true;
}

}  // namespace ostravix::peer
