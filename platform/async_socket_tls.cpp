// The TLS side of AsyncSocket: the owner thread moves ciphertext between the descriptor and
// the socket's TlsSession, and encrypts the plaintext that Send queued.
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/async_socket.h"
#include "platform/socket_errors.h"

namespace ostravix {
namespace {

constexpr int kCipherBlock = 65536;
// Plaintext handed to the TLS session at once; records are at most 16 KiB each.
constexpr size_t kTlsChunk = 65536;

}  // namespace

void AsyncSocket::SetTls(std::shared_ptr<TlsContext> context, bool server, const std::string& verifyHost) {
  tlsContext_ = std::move(context);
  tlsServer_ = server;
  tlsHost_ = verifyHost;
}

void AsyncSocket::StartTls(bool server) {
  try {
    tls_ = std::make_unique<TlsSession>(*tlsContext_, server, tlsHost_);
  } catch (const std::exception& e) {
    tlsError_ = e.what();
    std::weak_ptr<char> alive = weakAlive_;
    loop_->PostTask([this, alive] {
      if (!alive.expired() && fd_ >= 0) HandshakeEnded(sckConnectionAborted);
    });
    return;
  }
  PublishSendFd(true);
  if (!server) HandshakeProgress();  // the client speaks first
}

void AsyncSocket::TlsDataEvent(uint32_t events) {
  std::weak_ptr<char> alive = weakAlive_;
  if (tls_->GetStatus() == TlsSession::tsHandshaking) {
    for (int i = 0; i < kMaxReadsPerEvent && ReadCipher(); ++i) {
    }
    HandshakeProgress();
    if (alive.expired() || fd_ < 0 || !tls_ || tls_->GetStatus() != TlsSession::tsEstablished) return;
    // Data may have come right behind the handshake.
    if (!tls_->HasPendingInput() && !rawEof_) return;
  }
  FireDataAvailable();
  if (alive.expired() || fd_ < 0) return;
  if (!readCalled_ && !eof_ && !receivePaused_) {
    if (rawEof_ || (events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR))) {
      eof_ = true;  // nobody reads and the connection is over: what waits is dropped
    } else {
      SetReadWatch(false);
    }
  }
  // A reader that stopped before the session ran dry (at the event's read cap, or on a
  // bound of its own) finds the rest already inside the session, where no descriptor
  // event will announce it.
  if (!eof_ && !receivePaused_ && readCalled_ && !drainedThisEvent_ && tls_->HasPendingInput()) {
    PostTlsRerun();
  }
  if (eof_) PeerClosed();
}

void AsyncSocket::PostTlsRerun() {
  if (rerunPosted_) return;
  rerunPosted_ = true;
  std::weak_ptr<char> alive = weakAlive_;
  loop_->PostTask([this, alive] {
    if (alive.expired()) return;
    rerunPosted_ = false;
    if (tls_ && fd_ >= 0 && !receivePaused_) TlsDataEvent(EPOLLIN);
  });
}

bool AsyncSocket::ReadCipher() {
  if (rawEof_ || fd_ < 0) return false;
  uint8_t block[kCipherBlock];
  const ssize_t n = recv(fd_, block, sizeof block, 0);
  if (n > 0) {
    TrafficIn(static_cast<int>(n));
    tls_->PutCipher(block, size_t(n));
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
  rawEof_ = true;
  if (n < 0) closeError_ = SocketErrorFromErrno(errno);
  return false;
}

void AsyncSocket::HandshakeProgress() {
  std::weak_ptr<char> alive = weakAlive_;
  const TlsSession::Status status = tls_->Handshake();
  FlushTls();  // the hello, the finish, or the alert that explains a failure
  if (alive.expired() || fd_ < 0) return;
  if (status == TlsSession::tsEstablished) {
    HandshakeEnded(0);
  } else if (status == TlsSession::tsFailed || rawEof_) {
    tlsError_ = status == TlsSession::tsFailed ? tls_->Error() : "the peer closed during the handshake";
    HandshakeEnded(sckConnectionAborted);
  }
}

void AsyncSocket::HandshakeEnded(uint16_t error) {
  std::weak_ptr<char> alive = weakAlive_;
  if (!tlsServer_) {
    if (error != 0) {
      ConnectFailed(error);
      return;
    }
    connectTimer_.Stop();
    Connected();
  } else {
    if (error != 0) {
      eof_ = true;
      closeError_ = error;
    }
    if (OnHandshakeDone) Fire([&] { OnHandshakeDone(this, error); });
    if (alive.expired() || fd_ < 0) return;
    if (error != 0) {
      PeerClosed();
      return;
    }
  }
  if (!alive.expired() && fd_ >= 0) FlushTls();  // what was sent before the handshake ended
}

int AsyncSocket::TlsReceive(void* Buffer, int Len) {
  readCalled_ = true;
  if (eof_) return 0;
  if (fd_ < 0 || tls_->GetStatus() == TlsSession::tsHandshaking) {
    lastError_ = fd_ < 0 ? sckNotConnected : sckWouldBlock;
    return -1;
  }
  if (Len <= 0) return 0;
  if (!MayReadNow()) return -1;
  for (;;) {
    const int n = tls_->Read(Buffer, Len);
    if (n > 0) {
      ++readsThisEvent_;
      return n;
    }
    if (n == 0) {  // the peer's close notification
      eof_ = true;
      return 0;
    }
    if (tls_->GetStatus() == TlsSession::tsFailed) {
      tlsError_ = tls_->Error();
      eof_ = true;
      closeError_ = lastError_ = sckConnectionAborted;
      return -1;
    }
    if (!ReadCipher()) break;
  }
  drainedThisEvent_ = true;
  if (tls_->HasCipher()) {
    std::lock_guard lock(sendMutex_);
    RequestFlushLocked();  // reading made the session answer something
  }
  if (rawEof_) {  // closed without a close notification: nothing more can come
    eof_ = true;
    return 0;
  }
  lastError_ = sckWouldBlock;
  return -1;
}

void AsyncSocket::FlushTls() {
  if (!tls_) return;
  int written = 0;
  bool drained = false;
  bool broke = false;
  {
    std::lock_guard lock(sendMutex_);
    flushPosted_ = false;
    if (sendFd_ < 0) return;
    const bool wasBroken = sendBroken_;
    tls_->TakeCipher(cipherOut_.bytes);
    for (;;) {
      if (!sendBroken_) written += WriteQueueLocked(cipherOut_);
      if (sendBroken_) {
        broke = !wasBroken;
        DropQueuedLocked();
        break;
      }
      if (!cipherOut_.Empty() || queue_.Empty() || tls_->GetStatus() != TlsSession::tsEstablished) break;
      const int n = tls_->Write(queue_.bytes.data() + queue_.head, int(std::min(queue_.Size(), kTlsChunk)));
      if (n <= 0) break;
      queue_.Consume(size_t(n));
      tls_->TakeCipher(cipherOut_.bytes);
    }
    drained = queue_.Empty() && cipherOut_.Empty();
    SetWriteWatch(!cipherOut_.Empty());
  }
  ReportWrites(written, drained, broke);
}

}  // namespace ostravix
