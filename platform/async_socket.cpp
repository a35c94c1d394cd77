/*
 * Drives a non-blocking Linux socket from one MessageLoop. Epoll events arrive in OnFdEvent,
 * which, depending on the state, completes a connect, accepts or reads for a listener, or runs the
 * read and write paths of a connected socket. Sends may come from any thread: they go through
 * sendFd_ and queue_ under sendMutex_, and a caller that is not the loop's owner posts a flush to
 * the owner. Every user callback runs through Fire, and alive_ lets code after a callback detect
 * that the callback destroyed the socket. Connect and Listen require the closed or invalid state,
 * and Close or Abort return to it.
 */
#include "platform/async_socket.h"

#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/socket_errors.h"

namespace ostravix {
namespace {

// This is the stack buffer DiscardPending reads into; one call reads at most kMaxReadsPerEvent
// such blocks.
constexpr int kDiscardBlock = 65536;
// A connected stream socket also hears the peer's close while nobody reads.
constexpr uint32_t kConnectedEvents = EPOLLIN | EPOLLRDHUP;

// A socket error number of ours for the failure that just happened.
uint16_t LastSocketError() { return SocketErrorFromErrno(errno); }

// The message becomes what, then ": ", the error's description and " (#code)", and the numeric
// code also travels in the exception.
[[noreturn]] void Raise(const std::string& what, uint16_t code) {
  throw ESocketError(what + ": " + SocketErrorDesc(code) + " (#" + std::to_string(code) + ")", code);
}

int FamilyOf(TSocketFamily family) {
  switch (family) {
    case sfIPv4:
      return AF_INET;
    case sfIPv6:
      return AF_INET6;
    default:
      return AF_UNSPEC;
  }
}

// EINTR counts as would-block, so an interrupted call is retried later and never ends a stream.
bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

// SIGPIPE is ignored once for the whole process: MSG_NOSIGNAL covers our own writes, this
// covers any library that writes to a socket without it.
void IgnoreSigPipe() {
  // A function-local static is initialised once even when threads race, so the handler is set only
  // once.
  static const bool done = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)done;
}

}  // namespace

// --- send queue ---------------------------------------------------------------------

void AsyncSocket::SendQueue::Append(const uint8_t* data, size_t n) {
  bytes.insert(bytes.end(), data, data + n);
}

// Sent bytes are skipped by advancing head. The vector is compacted only once at least 1 MiB and
// at least half of it has been sent, e.g. head 1.5 MiB of 2.5 MiB, so front erases stay rare.
void AsyncSocket::SendQueue::Consume(size_t n) {
  head += n;
  if (head == bytes.size()) {
    Clear();
  } else if (head >= (size_t(1) << 20) && head * 2 >= bytes.size()) {
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(head));
    head = 0;
  }
}

void AsyncSocket::SendQueue::Clear() {
  bytes.clear();
  head = 0;
  // A backlog of a slow peer is not kept once it has gone.
  if (bytes.capacity() > (size_t(4) << 20)) bytes.shrink_to_fit();
}

// --- life ---------------------------------------------------------------------------

AsyncSocket::AsyncSocket()
    : loop_(MessageLoop::CurrentShared()),
      alive_(std::make_shared<char>(0)),
      weakAlive_(alive_),
      connectTimer_(*loop_) {
  IgnoreSigPipe();
}

// alive_ is reset first so that posted tasks and Fire calls holding weak copies see the socket as
// gone. The descriptor leaves the loop before it is closed, so the loop never reports a reused
// number to this object.
AsyncSocket::~AsyncSocket() {
  alive_.reset();
  if (fd_ >= 0) {
    loop_->UnwatchFd(fd_);
    close(fd_);
  }
}

void AsyncSocket::SetState(TSocketState state) {
  // The exchange yields the previous state atomically, and StateChanged fires only on a real
  // change, so a repeated SetState(ssClosed) is silent.
  const TSocketState old = state_.exchange(state, std::memory_order_acq_rel);
  if (old != state) StateChanged(old, state);
}

void AsyncSocket::StateChanged(TSocketState OldState, TSocketState NewState) {
  if (OnChangeState) Fire([&] { OnChangeState(this, OldState, NewState); });
}

// The weak copy is taken before the call. If the callback destroyed the socket, the exception is
// not handled on the dead object, and false tells the caller not to touch members.
bool AsyncSocket::Fire(const std::function<void()>& call) {
  std::weak_ptr<char> alive = weakAlive_;
  try {
    call();
  } catch (const std::exception& e) {
    if (!alive.expired()) HandleBgException(e);
  } catch (...) {
    if (!alive.expired()) HandleBgException(std::runtime_error("unknown exception"));
  }
  return !alive.expired();
}

// The handler may set canClose to false to keep the socket open. Its own exceptions are swallowed,
// and Close is skipped if it destroyed the socket.
void AsyncSocket::HandleBgException(const std::exception& e) {
  std::weak_ptr<char> alive = weakAlive_;
  bool canClose = true;
  if (OnBgException) {
    try {
      OnBgException(this, e, canClose);
    } catch (...) {
      // An exception handler that raises changes nothing.
    }
  }
  if (!alive.expired() && canClose) Close();
}

// --- options ------------------------------------------------------------------------

void AsyncSocket::SetTcpNoDelay(bool on) {
  // The value is stored so that ApplyOptions sets it on the next socket; it applies at once only
  // to an open stream socket.
  tcpNoDelay_ = on;
  if (fd_ >= 0 && !isUdp_) {
    int value = on ? 1 : 0;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value);
  }
}

void AsyncSocket::SetRcvBufSize(int bytes) {
  rcvBufSize_ = bytes;
  if (fd_ >= 0 && bytes > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

void AsyncSocket::SetSndBufSize(int bytes) {
  sndBufSize_ = bytes;
  if (fd_ >= 0 && bytes > 0) setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

// Returns 0 without a socket or when the query fails; otherwise it reports the size the kernel
// actually uses, which may differ from the value set.
int AsyncSocket::RcvBufSize() const {
  int value = 0;
  socklen_t length = sizeof value;
  if (fd_ < 0 || getsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &value, &length) != 0) return 0;
  return value;
}

int AsyncSocket::SndBufSize() const {
  int value = 0;
  socklen_t length = sizeof value;
  if (fd_ < 0 || getsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &value, &length) != 0) return 0;
  return value;
}

// Runs before Bind and connect, because SO_REUSEADDR only matters at bind time.
void AsyncSocket::ApplyOptions(int fd) {
  int one = 1;
  if (ReuseAddr) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (!isUdp_ && tcpNoDelay_) setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (rcvBufSize_ > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvBufSize_, sizeof rcvBufSize_);
  if (sndBufSize_ > 0) setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sndBufSize_, sizeof sndBufSize_);
}

// --- opening ------------------------------------------------------------------------

int AsyncSocket::OpenSocket(int family) {
  // An empty Proto means TCP, and an unknown one throws before any descriptor exists.
  if (Proto == "udp") {
    isUdp_ = true;
  } else if (Proto == "tcp" || Proto.empty()) {
    isUdp_ = false;
  } else {
    throw ESocketError("Unknown protocol '" + Proto + "'", sckProtocolNotSupported);
  }
  const int type = (isUdp_ ? SOCK_DGRAM : SOCK_STREAM) | SOCK_NONBLOCK | SOCK_CLOEXEC;
  const int fd = socket(family, type, 0);
  if (fd < 0) Raise("Cannot create socket", LastSocketError());
  return fd;
}

// On every failure Bind closes fd before raising, so callers never close it themselves.
void AsyncSocket::Bind(int fd, int family, const std::string& host, const std::string& portText) {
  uint16_t port;
  if (!ParsePort(portText, port)) {
    close(fd);
    throw ESocketError("Invalid port '" + portText + "'", sckInvalidArgument);
  }
  std::string bindHost = host;
  if (family == AF_INET6 && (bindHost.empty() || bindHost == "0.0.0.0")) bindHost = "::";
  if (family == AF_INET && (bindHost.empty() || bindHost == "::")) bindHost = "0.0.0.0";
  SocketAddress local;
  const uint16_t rc = ResolveAddress(bindHost, port, family, isUdp_ ? SOCK_DGRAM : SOCK_STREAM, local);
  if (rc != 0) {
    close(fd);
    Raise("Cannot resolve address '" + host + "'", rc);
  }
  if (bind(fd, local.Get(), local.length) != 0) {
    const uint16_t error = LastSocketError();
    close(fd);
    Raise("Cannot bind " + bindHost + ":" + portText, error);
  }
}

// The interface of an IPv4 address of this machine, for the multicast options.
static bool InterfaceAddress(const std::string& host, in_addr& out) {
  // Only numeric IPv4 text parses here; an empty host means any interface.
  SocketAddress address;
  if (!ParseNumericAddress(host.empty() ? "0.0.0.0" : host, 0, AF_INET, address)) return false;
  out = reinterpret_cast<const sockaddr_in*>(address.Get())->sin_addr;
  return true;
}

// Like Bind, JoinGroup closes fd before raising on failure.
void AsyncSocket::JoinGroup(int fd) {
  ip_mreq request{};
  SocketAddress group;
  if (!ParseNumericAddress(MultiCastAddr, 0, AF_INET, group) || !InterfaceAddress(Addr, request.imr_interface)) {
    close(fd);
    throw ESocketError("Invalid multicast address '" + MultiCastAddr + "' or interface '" + Addr + "'",
                       sckInvalidArgument);
  }
  request.imr_multiaddr = reinterpret_cast<const sockaddr_in*>(group.Get())->sin_addr;
  // Hear this interface's memberships only, not the group joined by other sockets.
  int off = 0;
  setsockopt(fd, IPPROTO_IP, IP_MULTICAST_ALL, &off, sizeof off);
  if (setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) != 0) {
    const uint16_t error = LastSocketError();
    close(fd);
    Raise("Cannot join " + MultiCastAddr + " on " + Addr, error);
  }
}

// Both options are set without checking the result. When LocalAddr does not parse, the kernel
// chooses the sending interface.
void AsyncSocket::SetMulticastSender(int fd) {
  in_addr interface{};
  if (InterfaceAddress(LocalAddr, interface)) {
    setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &interface, sizeof interface);
  }
  const int ttl = MultiCastIpTTL;
  setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
}

// watched_ mirrors the epoll mask; SetReadWatch and SetWriteWatch derive their changes from it.
void AsyncSocket::StartWatching(uint32_t events) {
  watched_ = events;
  loop_->WatchFd(fd_, events, [this](uint32_t ev) { OnFdEvent(ev); });
}

void AsyncSocket::Connect() {
  const TSocketState state = RawState();
  if (state != ssClosed && state != ssInvalid) {
    throw ESocketError("Connect: socket already in use", sckAlreadyConnected);
  }
  uint16_t port;
  if (!ParsePort(Port, port) || port == 0) throw ESocketError("Invalid port '" + Port + "'", sckInvalidArgument);
  isUdp_ = Proto == "udp";
  SocketAddress remote;
  const uint16_t rc = ResolveAddress(Addr, port, FamilyOf(Family), isUdp_ ? SOCK_DGRAM : SOCK_STREAM, remote);
  if (rc != 0) Raise("Cannot resolve '" + Addr + "'", rc);

  const int fd = OpenSocket(remote.Family());
  ApplyOptions(fd);
  // A local bind happens only when either the local address or the local port differs from its
  // wildcard.
  const bool bindLocal = (LocalAddr != "0.0.0.0" && !LocalAddr.empty()) || (LocalPort != "0" && !LocalPort.empty());
  if (bindLocal) Bind(fd, remote.Family(), LocalAddr, LocalPort);
  if (isUdp_ && MultiCast) SetMulticastSender(fd);
  // Per-session flags are reset before fd_ is set, so nothing left over from a previous session
  // reaches this one.
  rawEof_ = false;
  tlsError_.clear();
  eof_ = false;
  closeError_ = 0;
  fd_ = fd;
  int result;
  do {
    result = ::connect(fd, remote.Get(), remote.length);
  } while (result != 0 && errno == EINTR);
  const int err = result == 0 ? 0 : errno;

  // A datagram connect completes at once. Only OnChangeState reports it: no session opens and
  // OnSessionConnected does not fire.
  if (result == 0 && isUdp_) {
    StartWatching(EPOLLIN);
    PublishSendFd(false);
    SetState(ssConnected);
    return;
  }
  SetState(ssConnecting);
  if (err == EINPROGRESS || err == 0) {
    // Loopback may connect at once; the event still comes from the loop.
    StartWatching(EPOLLOUT);
    // If the writable event does not come within ConnectTimeoutMs, the connect fails with
    // sckTimedOut.
    connectTimer_.Start(ConnectTimeoutMs, [this] { ConnectFailed(sckTimedOut); });
    return;
  }
  // Refused at once, or another immediate failure: reported from the loop all the same.
  const uint16_t error = SocketErrorFromErrno(err);
  // The failure is posted, so OnSessionConnected never fires inside Connect. The state check skips
  // it if Close or another change happened in between.
  std::weak_ptr<char> alive = weakAlive_;
  loop_->PostTask([this, alive, error] {
    if (!alive.expired() && RawState() == ssConnecting) ConnectFailed(error);
  });
}

void AsyncSocket::Listen() {
  const TSocketState state = RawState();
  if (state != ssClosed && state != ssInvalid) {
    throw ESocketError("Listen: socket already in use", sckInvalidArgument);
  }
  const bool group = Proto == "udp" && MultiCast;
  int family = FamilyOf(Family);
  // Without a family, a colon in Addr selects IPv6, except for a multicast group, which is IPv4
  // only here.
  if (family == AF_UNSPEC) family = !group && Addr.find(':') != std::string::npos ? AF_INET6 : AF_INET;
  const int fd = OpenSocket(family);
  if (family == AF_INET6) {
    // Each family listens for itself, so both may use the same port.
    int one = 1;
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
  }
  ApplyOptions(fd);
  // A group member binds the group address, so that it receives the group's datagrams only.
  Bind(fd, family, group ? MultiCastAddr : Addr, Port);
  if (group) JoinGroup(fd);
  if (!isUdp_ && ::listen(fd, SOMAXCONN) != 0) {
    const uint16_t error = LastSocketError();
    close(fd);
    Raise("Cannot listen on " + Addr + ":" + Port, error);
  }
  eof_ = false;
  fd_ = fd;
  if (isUdp_) PublishSendFd(false);  // a listening datagram socket may answer with SendTo
  StartWatching(EPOLLIN);
  SetState(ssListening);
}

// Accepted descriptors are non-blocking and close-on-exec. When no connection waits, -1 with
// EAGAIN ends the refusing loop in OnFdEvent. A datagram or closed socket answers EINVAL.
int AsyncSocket::AcceptConnection(SocketAddress* peer) {
  if (fd_ < 0 || isUdp_) {
    errno = EINVAL;
    return -1;
  }
  SocketAddress address;
  socklen_t length = sizeof address.storage;
  const int fd = accept4(fd_, address.Get(), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd >= 0 && peer) *peer = SocketAddress::From(address.Get(), length);
  return fd;
}

// Takes ownership of an accepted descriptor, closing any current one without flushing. The session
// opens without OnSessionConnected, and the state is Connected even while a server TLS handshake
// is still running.
void AsyncSocket::Adopt(int fd) {
  if (fd_ >= 0) CloseHandle(false);
  isUdp_ = false;
  fd_ = fd;
  eof_ = false;
  closeError_ = 0;
  rawEof_ = false;
  tlsError_.clear();
  ApplyOptions(fd);
  StartWatching(kConnectedEvents);
  if (tlsContext_ && tlsServer_) {
    StartTls(true);
  } else {
    PublishSendFd(false);
  }
  sessionOpen_ = true;
  SetState(ssConnected);
}

// Makes the descriptor visible to Send on other threads, and clears the broken flag and the
// dropped count for the new session.
void AsyncSocket::PublishSendFd(bool tls) {
  std::lock_guard lock(sendMutex_);
  sendFd_ = fd_;
  sendBroken_ = false;
  tlsMode_ = tls;
  dropped_ = 0;
}

// --- events -------------------------------------------------------------------------

void AsyncSocket::OnFdEvent(uint32_t events) {
  switch (RawState()) {
    case ssConnecting:
      if (tls_) {
        TlsDataEvent(events);  // a client's handshake
      } else {
        ConnectCompleted();
      }
      return;
    case ssListening:
      // A listening datagram socket reads like a connected one. A stream listener leaves accepting
      // to OnSessionAvailable, and without that handler it accepts and closes each waiting
      // connection.
      if (isUdp_) {
        DataEvent(events);
      } else if (OnSessionAvailable) {
        Fire([&] { OnSessionAvailable(this, 0); });
      } else {
        // Nobody takes connections: refuse them rather than spin.
        int fd;
        while ((fd = AcceptConnection(nullptr)) >= 0) close(fd);
      }
      return;
    case ssConnected: {
      // Read handlers may destroy the socket or close it, so this guard is checked before the
      // write side runs in the same wake-up.
      std::weak_ptr<char> alive = weakAlive_;
      if (receivePaused_) {
        if (events & (EPOLLHUP | EPOLLERR)) {
          // Over while paused: epoll reports a hang-up whatever it is asked, so the
          // descriptor leaves the loop until receiving resumes. Nothing can be written now.
          loop_->UnwatchFd(fd_);
          return;
        }
      } else if (events & (EPOLLIN | EPOLLERR | EPOLLHUP | EPOLLRDHUP)) {
        if (tls_) {
          TlsDataEvent(events);
        } else {
          DataEvent(events);
        }
      }
      if (alive.expired() || fd_ < 0) return;
      if (events & EPOLLOUT) FlushFromOwner();
      return;
    }
    default:
      return;
  }
}

void AsyncSocket::ConnectCompleted() {
  int err = 0;
  socklen_t length = sizeof err;
  // SO_ERROR carries the result of the non-blocking connect.
  if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &length) != 0) err = errno;
  if (err != 0) {
    ConnectFailed(SocketErrorFromErrno(err));
    return;
  }
  // EPOLLOUT is dropped here, because a level-triggered writable socket would otherwise wake the
  // loop on every turn.
  watched_ = kConnectedEvents;
  loop_->ModifyFd(fd_, watched_);
  if (tlsContext_ && !tlsServer_) {
    StartTls(false);  // connected once the handshake is done; the time-out still runs
    return;
  }
  connectTimer_.Stop();
  PublishSendFd(false);
  Connected();
}

// The state change comes first. If an OnChangeState handler closes or destroys the socket,
// OnSessionConnected is skipped.
void AsyncSocket::Connected() {
  sessionOpen_ = true;
  std::weak_ptr<char> alive = weakAlive_;
  SetState(ssConnected);
  if (alive.expired() || RawState() != ssConnected) return;
  if (OnSessionConnected) Fire([&] { OnSessionConnected(this, 0); });
}

// Failure uses the same callback as success, with a non-zero error. The error is stored before the
// handle is closed.
void AsyncSocket::ConnectFailed(uint16_t error) {
  lastError_ = error;
  std::weak_ptr<char> alive = weakAlive_;
  CloseHandle(false);
  SetState(ssClosed);
  if (alive.expired()) return;
  if (OnSessionConnected) Fire([&] { OnSessionConnected(this, error); });
}

void AsyncSocket::DataEvent(uint32_t events) {
  std::weak_ptr<char> alive = weakAlive_;
  FireDataAvailable();
  if (alive.expired() || fd_ < 0) return;
  // FireDataAvailable cleared readCalled_, so this asks whether the handler read at all during
  // this event.
  if (!readCalled_ && !eof_ && !receivePaused_) {
    if (isUdp_ || (events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR))) {
      // Nobody reads and the connection is over: drop what waits, so the close is seen.
      DiscardPending();
    } else {
      // Nobody reads now: the next data event waits until somebody does, instead of the
      // same event firing again and again.
      SetReadWatch(false);
    }
  }
  // Reached after the handler, so a stream's end is reported only once the handler has read up to
  // it.
  if (eof_ && !isUdp_) PeerClosed();
}

void AsyncSocket::FireDataAvailable() {
  std::weak_ptr<char> alive = weakAlive_;
  inDataEvent_ = true;
  readCalled_ = false;
  readsThisEvent_ = 0;
  drainedThisEvent_ = false;
  if (OnDataAvailable) Fire([&] { OnDataAvailable(this, 0); });
  // inDataEvent_ is restored only if the handler did not destroy the socket.
  if (!alive.expired()) inDataEvent_ = false;
}

// At most kMaxReadsPerEvent blocks are read per event, so a peer that keeps sending cannot hold
// the loop. A read of 0 ends the stream with error 0, and a failure ends it with that error.
void AsyncSocket::DiscardPending() {
  char block[kDiscardBlock];
  for (int i = 0; i < kMaxReadsPerEvent; ++i) {
    const ssize_t n = recv(fd_, block, sizeof block, 0);
    if (n > 0) {
      TrafficIn(static_cast<int>(n));
      continue;
    }
    if (n < 0 && WouldBlock(errno)) return;
    if (isUdp_) return;  // a datagram error concerns one datagram only
    eof_ = true;
    closeError_ = n == 0 ? 0 : LastSocketError();
    return;
  }
}

// The session end is reported first. Close then finds sessionOpen_ false and does not report it
// again.
void AsyncSocket::PeerClosed() {
  std::weak_ptr<char> alive = weakAlive_;
  EndSession(closeError_);
  if (alive.expired()) return;
  Close();
}

// sessionOpen_ makes this fire once per session. The hook is copied so that it stays valid even if
// the call clears serverClosedHook_.
void AsyncSocket::EndSession(uint16_t error) {
  if (!sessionOpen_) return;
  sessionOpen_ = false;
  std::weak_ptr<char> alive = weakAlive_;
  if (OnSessionClosed) Fire([&] { OnSessionClosed(this, error); });
  if (alive.expired() || !serverClosedHook_) return;
  auto hook = serverClosedHook_;
  hook(this, error);
}

// --- closing ------------------------------------------------------------------------

void AsyncSocket::CloseHandle(bool flush) {
  // The timer stops even without a descriptor, so a pending time-out cannot fire after a close.
  connectTimer_.Stop();
  if (fd_ < 0) return;
  loop_->UnwatchFd(fd_);
  watched_ = 0;
  if (tls_ && flush) {
    tls_->Shutdown();
    FlushTls();  // what the session still holds, and its close notification
  }
  {
    std::lock_guard lock(sendMutex_);
    // Queued plain bytes get one last non-blocking write only on a graceful close of a healthy
    // stream. Whatever remains is counted as dropped.
    if (flush && !isUdp_ && !tlsMode_ && sendFd_ >= 0 && !sendBroken_) WriteQueueLocked(queue_);
    sendFd_ = -1;
    flushPosted_ = false;
    tlsMode_ = false;
    DropQueuedLocked();
  }
  tls_.reset();
  receivePaused_ = false;
  // A linger of zero makes close send a reset, which happens only for an abort of a connected
  // stream.
  if (!flush && !isUdp_ && RawState() == ssConnected) {
    linger hard{1, 0};  // an abort: the peer sees a reset
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  }
  close(fd_);
  fd_ = -1;
}

void AsyncSocket::Close() { CloseAndEndSession(true); }

void AsyncSocket::Abort() { CloseAndEndSession(false); }

// ssClosed is set only if a descriptor was open, so closing a closed socket notifies nobody.
// EndSession does nothing without an open session.
void AsyncSocket::CloseAndEndSession(bool flush) {
  std::weak_ptr<char> alive = weakAlive_;
  const bool open = fd_ >= 0;
  CloseHandle(flush);
  if (open) SetState(ssClosed);
  if (alive.expired()) return;
  EndSession(0);
}

void AsyncSocket::CloseDelayed() {
  std::weak_ptr<char> alive = weakAlive_;
  // The close runs from the loop after the current work returns, and is skipped if the socket is
  // destroyed first.
  loop_->PostTask([this, alive] {
    if (!alive.expired()) Close();
  });
}

void AsyncSocket::Shutdown(int how) {
  if (fd_ >= 0) ::shutdown(fd_, how);
}

void AsyncSocket::SetReceivePaused(bool paused) {
  // Pausing applies only to connected streams, and a call that changes nothing returns at once.
  if (paused == receivePaused_ || fd_ < 0 || isUdp_ || RawState() != ssConnected) return;
  receivePaused_ = paused;
  if (paused) {
    watched_ &= ~uint32_t(EPOLLIN | EPOLLRDHUP);
    loop_->ModifyFd(fd_, watched_);
    return;
  }
  // Watched afresh: a hang-up heard while paused took the descriptor off the loop.
  StartWatching(watched_ | kConnectedEvents);
  // TLS may already hold input read from the socket, which epoll will not report again, so a rerun
  // is posted.
  if (tls_ && tls_->HasPendingInput()) PostTlsRerun();
}

// --- receiving ----------------------------------------------------------------------

bool AsyncSocket::MayReadNow() {
  // A read wakes up data events that paused while nobody read.
  if (!(watched_ & EPOLLIN) && RawState() == ssConnected && !receivePaused_) SetReadWatch(true);
  // After kMaxReadsPerEvent reads in one data event, further reads report sckWouldBlock. This
  // bounds how long one handler can keep reading.
  if (inDataEvent_ && readsThisEvent_ >= kMaxReadsPerEvent) {
    lastError_ = sckWouldBlock;
    return false;
  }
  return true;
}

int AsyncSocket::Receive(void* Buffer, int Len) {
  if (tls_) return TlsReceive(Buffer, Len);
  readCalled_ = true;
  // Once a stream has ended, every later read returns 0.
  if (eof_ && !isUdp_) return 0;
  if (fd_ < 0) {
    lastError_ = sckNotConnected;
    return -1;
  }
  if (Len <= 0) return 0;
  if (!MayReadNow()) return -1;
  if (inDataEvent_ && drainedThisEvent_) {
    // The socket was empty a moment ago: asking again would almost always answer EAGAIN.
    lastError_ = sckWouldBlock;
    return -1;
  }
  const ssize_t n = recv(fd_, Buffer, size_t(Len), 0);
  if (n > 0) {
    ++readsThisEvent_;
    // A datagram is short by nature; a stream's short read took all there was.
    if (!isUdp_ && n < Len) drainedThisEvent_ = true;
    TrafficIn(static_cast<int>(n));
    return static_cast<int>(n);
  }
  if (n == 0) {
    // A datagram of length 0 is valid data, not an end of stream.
    if (!isUdp_) eof_ = true;  // a datagram may be empty
    return 0;
  }
  lastError_ = LastSocketError();
  // A would-block or interrupted read leaves the stream open; any other stream error ends it with
  // that error.
  if (!WouldBlock(errno) && !isUdp_) {
    eof_ = true;
    closeError_ = lastError_;
  }
  return -1;
}

int AsyncSocket::ReceiveFrom(void* Buffer, int Len, SocketAddress& From) {
  readCalled_ = true;
  if (fd_ < 0) {
    lastError_ = sckNotConnected;
    return -1;
  }
  if (!MayReadNow()) return -1;
  socklen_t length = sizeof From.storage;
  // A negative Len is clamped to 0. From.length is updated only on success.
  const ssize_t n = recvfrom(fd_, Buffer, size_t(std::max(Len, 0)), 0, From.Get(), &length);
  if (n < 0) {
    lastError_ = LastSocketError();
    return -1;
  }
  From.length = length;
  ++readsThisEvent_;
  TrafficIn(static_cast<int>(n));
  return static_cast<int>(n);
}

// --- sending ------------------------------------------------------------------------

int AsyncSocket::WriteLocked(const uint8_t* data, size_t len) {
  // Writes until everything has gone or the socket would block, and returns the count written,
  // which may be short. A hard error marks the send side broken, so later Sends fail with
  // sckNotConnected.
  size_t done = 0;
  while (done < len) {
    const ssize_t n = ::send(sendFd_, data + done, len - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      TrafficOut(static_cast<int>(n));
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && WouldBlock(errno)) break;
    lastError_ = LastSocketError();
    sendBroken_ = true;
    return -1;
  }
  return static_cast<int>(done);
}

// On a hard error the whole queue is counted in dropped_ and cleared, and 0 is returned rather
// than -1.
int AsyncSocket::WriteQueueLocked(SendQueue& queue) {
  if (queue.Empty()) return 0;
  const int n = WriteLocked(queue.bytes.data() + queue.head, queue.Size());
  if (n < 0) {
    dropped_ += queue.Size();  // the peer is gone: nothing queued can reach it
    queue.Clear();
    return 0;
  }
  queue.Consume(size_t(n));
  return n;
}

int AsyncSocket::Send(const void* Data, int Len) {
  if (Len <= 0) return 0;
  const bool owner = loop_->IsOwnerThread();
  const auto* bytes = static_cast<const uint8_t*>(Data);
  int written = 0;
  bool encrypt = false;
  {
    std::lock_guard lock(sendMutex_);
    if (sendFd_ < 0 || sendBroken_) {
      lastError_ = sckNotConnected;
      return -1;
    }
    if (isUdp_) return SendDatagramLocked(bytes, Len);
    // The check covers plain and encrypted backlog together. With 900 bytes queued and a limit of
    // 1000, a 200-byte send is refused whole, with nothing queued.
    if (queue_.Size() + cipherOut_.Size() + size_t(Len) > MaxSendQueue) {
      lastError_ = sckNoBufferSpace;  // the peer does not keep up: this frame is refused whole
      return -1;
    }
    if (tlsMode_) {
      // Only the owner touches the TLS session: it encrypts the queue in order.
      queue_.Append(bytes, size_t(Len));
      // Other threads leave encryption to the owner by posting a flush.
      encrypt = owner;
      if (!owner) RequestFlushLocked();
    } else {
      written = SendPlainLocked(bytes, Len, owner);
      if (written < 0) return -1;
    }
  }
  if (encrypt) FlushTls();
  // OnSendData fires only on the owner thread, only for bytes written just now, and outside the
  // lock.
  if (owner && written > 0 && OnSendData) Fire([&] { OnSendData(this, written); });
  // Success returns Len even when part of the data was queued rather than written.
  return Len;
}

int AsyncSocket::SendPlainLocked(const uint8_t* bytes, int len, bool owner) {
  int written = 0;
  // Writing directly only when nothing is queued keeps the bytes in order.
  if (queue_.Empty()) {
    written = WriteLocked(bytes, size_t(len));
    if (written < 0) return -1;
  }
  if (written < len) {
    queue_.Append(bytes + written, size_t(len - written));
    // The owner asks for writable events; other threads post a flush, because epoll masks are
    // changed only from the owner.
    if (owner) {
      SetWriteWatch(true);
    } else {
      RequestFlushLocked();
    }
  }
  return written;
}

int AsyncSocket::SendDatagramLocked(const uint8_t* data, int len) {
  // A datagram goes whole or not at all; it is never queued.
  const ssize_t n = ::send(sendFd_, data, size_t(len), MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n < 0) {
    lastError_ = LastSocketError();
    return -1;
  }
  TrafficOut(static_cast<int>(n));
  return static_cast<int>(n);
}

int AsyncSocket::SendTo(const SocketAddress& To, const void* Data, int Len) {
  std::lock_guard lock(sendMutex_);
  if (sendFd_ < 0) {
    lastError_ = sckNotConnected;
    return -1;
  }
  // Unlike Send, this does not check sendBroken_; a listening datagram socket answers through it.
  const ssize_t n = ::sendto(sendFd_, Data, size_t(std::max(Len, 0)), MSG_NOSIGNAL | MSG_DONTWAIT, To.Get(), To.length);
  if (n < 0) {
    lastError_ = LastSocketError();
    return -1;
  }
  TrafficOut(static_cast<int>(n));
  return static_cast<int>(n);
}

void AsyncSocket::RequestFlushLocked() {
  // flushPosted_ keeps one flush task at a time; FlushFromOwner and CloseHandle clear it.
  if (flushPosted_) return;
  flushPosted_ = true;
  std::weak_ptr<char> alive = weakAlive_;
  loop_->PostTask([this, alive] {
    if (!alive.expired()) FlushFromOwner();
  });
}

void AsyncSocket::FlushFromOwner() {
  if (tls_) {
    FlushTls();
    return;
  }
  int written = 0;
  bool drained = false;
  bool broke = false;
  {
    std::lock_guard lock(sendMutex_);
    flushPosted_ = false;
    if (sendFd_ < 0) return;
    if (!sendBroken_) {
      written = WriteQueueLocked(queue_);
      broke = sendBroken_;
    }
    drained = queue_.Empty();
    // Writable events stay on only while bytes remain queued.
    SetWriteWatch(!drained);
  }
  // Callbacks run after the lock is released, so they can call Send without locking the
  // non-recursive mutex twice.
  ReportWrites(written, drained, broke);
}

void AsyncSocket::ReportWrites(int written, bool drained, bool broke) {
  std::weak_ptr<char> alive = weakAlive_;
  if (written > 0 && OnSendData) Fire([&] { OnSendData(this, written); });
  if (alive.expired()) return;
  // OnDataSent fires only when this flush both wrote something and emptied the queue.
  if (drained && written > 0 && OnDataSent) Fire([&] { OnDataSent(this, 0); });
  if (alive.expired()) return;
  // The close itself is reported once the reading side sees it.
  if (broke && OnError) Fire([&] { OnError(this); });
}

void AsyncSocket::SetWriteWatch(bool on) {
  const uint32_t events = on ? (watched_ | EPOLLOUT) : (watched_ & ~uint32_t(EPOLLOUT));
  // Skips the system call when the mask would not change or no descriptor is open.
  if (fd_ < 0 || events == watched_) return;
  watched_ = events;
  loop_->ModifyFd(fd_, watched_);
}

void AsyncSocket::SetReadWatch(bool on) {
  const uint32_t events = on ? (watched_ | EPOLLIN) : (watched_ & ~uint32_t(EPOLLIN));
  if (fd_ < 0 || events == watched_) return;
  watched_ = events;
  loop_->ModifyFd(fd_, watched_);
}

size_t AsyncSocket::BufferedSendBytes() const {
  std::lock_guard lock(sendMutex_);
  return queue_.Size() + cipherOut_.Size();
}

size_t AsyncSocket::DroppedSendBytes() const {
  std::lock_guard lock(sendMutex_);
  return dropped_;
}

void AsyncSocket::DropQueuedLocked() {
  // Both the plain and the encrypted queues count as dropped.
  dropped_ += queue_.Size() + cipherOut_.Size();
  queue_.Clear();
  cipherOut_.Clear();
}

// --- addresses ----------------------------------------------------------------------

namespace {

// An address the kernel fills for fd; empty (family 0) when it cannot.
SocketAddress AddressOf(int fd, int (*query)(int, sockaddr*, socklen_t*)) {
  SocketAddress address;
  address.length = sizeof address.storage;
  // The length passed in is the storage size, and the kernel writes back the actual length.
  if (fd < 0 || query(fd, address.Get(), &address.length) != 0) return SocketAddress{};
  return address;
}

std::string PortTextOf(const SocketAddress& address) {
  return address.Family() == 0 ? std::string() : std::to_string(address.Port());
}

}  // namespace

// Each call asks the kernel again; all four answer empty when no descriptor is open or the query
// fails.
std::string AsyncSocket::GetPeerAddr() const { return AddressOf(fd_, getpeername).Host(); }
std::string AsyncSocket::GetPeerPort() const { return PortTextOf(AddressOf(fd_, getpeername)); }
std::string AsyncSocket::GetXAddr() const { return AddressOf(fd_, getsockname).Host(); }
std::string AsyncSocket::GetXPort() const { return PortTextOf(AddressOf(fd_, getsockname)); }

}  // namespace ostravix
