#include "core/net/tcp_socket_thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <string>

#include "core/net/ssl_settings.h"

namespace ostravix {

// One raw socket of the object's, shared with the socket's event hooks on the pool worker.
struct TTCPSocketThread::Binding {
  TTCPSocketThread* owner = nullptr;
  std::weak_ptr<TThreadedSocketPool> pool;
  TRawSocket* socket = nullptr;
  uint64_t generation = 0;
  // Set before the socket is closed and freed; hooks and requests then leave it alone.
  std::atomic<bool> detached{false};
  // The socket reported its connection's end, which it closes right afterwards on the
  // worker: a disconnect turn that comes meanwhile must not report it a second time.
  std::atomic<bool> closed{false};
  // Under the owner's receiveLock_: the worker stopped reading because the buffer was
  // full, and a request to read again is on its way.
  bool stopped = false;
  bool resumePosted = false;
  // Woken when the socket's send queue may have drained.
  std::mutex sendLock;
  std::condition_variable sendCv;

  void SendsMoved() {
    { std::lock_guard lock(sendLock); }
    sendCv.notify_all();
  }
};

namespace {

// Room for tail more bytes, grown geometrically up to limit + tail: a buffer that grows
// block by block would otherwise be copied at every block.
void ReserveTail(TBuffer& buffer, int tail, int limit) {
  const int needed = buffer.GetSize() + tail;
  const int capacity = buffer.GetPhysicalSize();
  if (needed <= capacity) return;
  const int target = std::max(needed, std::min(capacity * 2, limit + tail));
  buffer.IncreasePhysicalBufferMemory(target - capacity);
}

}  // namespace

TTCPSocketThread::TTCPSocketThread() : TTCPSocketThread(TSocketThreadSchedulerLease()) {}

TTCPSocketThread::TTCPSocketThread(const TSocketThreadSchedulerLease& Lease) : TWorkerThread(Lease.Scheduler()) {}

TTCPSocketThread::~TTCPSocketThread() {
  Terminate();
  Release();
}

// --- settings and queries ------------------------------------------------------------

int TTCPSocketThread::MaxReceiveBuffer() const {
  std::lock_guard lock(receiveLock_);
  return maxReceiveBuffer_;
}

void TTCPSocketThread::SetMaxReceiveBuffer(int Bytes) {
  std::lock_guard socket(socketLock_);
  std::shared_ptr<Binding> b = LiveBindingLocked();
  bool resume = false;
  {
    std::lock_guard lock(receiveLock_);
    maxReceiveBuffer_ = std::max(Bytes, kReceiveBlockSize);
    if (b) resume = TakeResumeLocked(*b);
  }
  if (resume) PostResume(b);
}

String TTCPSocketThread::RemoteAddress() const {
  std::lock_guard lock(queueLock_);
  return remoteAddress_;
}

bool TTCPSocketThread::HasSocket() {
  std::lock_guard lock(socketLock_);
  return LiveBindingLocked() != nullptr;
}

int TTCPSocketThread::ReceivedBytes() const {
  std::lock_guard lock(receiveLock_);
  return receiveBuffer_.GetSize();
}

int TTCPSocketThread::QueuedEvents(int Kind) const {
  std::lock_guard lock(queueLock_);
  if (Kind == 0) return static_cast<int>(queue_.size());
  return static_cast<int>(std::count_if(queue_.begin(), queue_.end(), [Kind](const TQueuedEvent& e) { return e.Kind == Kind; }));
}

// --- the queue -----------------------------------------------------------------------

void TTCPSocketThread::Connect() { QueueEvent(ekConnect, 0, 0); }

void TTCPSocketThread::Disconnect() { QueueEvent(ekDisconnect, 0, 0); }

void TTCPSocketThread::Reconnect() { QueueEvent(ekReconnect, 0, 0); }

void TTCPSocketThread::QueueEvent(int Kind, int Value, uint64_t Generation) {
  {
    std::lock_guard lock(queueLock_);
    if (Kind == ekDataAvailable) {
      // The waiting one's handler will read whatever this one would announce.
      if (dataEventQueued_) return;
      dataEventQueued_ = true;
    }
    queue_.push_back(TQueuedEvent{Kind, Value, Generation});
  }
  Work(0);
}

void TTCPSocketThread::Execute() {
  TQueuedEvent event{};
  {
    std::lock_guard lock(queueLock_);
    if (queue_.empty()) return;
    event = queue_.front();
    queue_.pop_front();
    if (event.Kind == ekDataAvailable) dataEventQueued_ = false;
  }
  try {
    if (!IsStale(event)) HandleEvent(event);
  } catch (...) {
    // Dropped, as the scheduler would; the queue must go on all the same.
  }
  bool more;
  {
    std::lock_guard lock(queueLock_);
    more = !queue_.empty();
  }
  if (more) Work(0);
}

bool TTCPSocketThread::IsStale(const TQueuedEvent& Event) {
  // A data event only asks the handler to read, which is harmless for any socket.
  if (Event.Generation == 0 || Event.Kind == ekDataAvailable) return false;
  std::lock_guard lock(socketLock_);
  return !binding_ || binding_->generation != Event.Generation;
}

template <class Handler, class... Args>
void TTCPSocketThread::Invoke(const Handler& handler, Args... args) {
  if (!handler) return;
  try {
    handler(this, args...);
  } catch (...) {
    // A handler's failure ends its own call only.
  }
}

void TTCPSocketThread::HandleEvent(const TQueuedEvent& Event) {
  switch (Event.Kind) {
    case ekConnect:
      connectWanted_ = true;
      Reconcile();
      break;
    case ekConnected:
      Invoke(OnConnected, uint16_t(Event.Value));
      break;
    case ekDisconnect:
      DisconnectRequested();
      break;
    case ekClosed:
      Invoke(OnDisconnected, uint16_t(Event.Value));
      break;
    case ekReconnect:
      DisconnectRequested();
      connectWanted_ = true;
      Reconcile();
      break;
    case ekError:
      Invoke(OnError);
      break;
    case ekDataAvailable:
      Invoke(OnDataAvailable, uint16_t(0));
      break;
    default:
      break;
  }
}

void TTCPSocketThread::DisconnectRequested() {
  connectWanted_ = false;
  if (SocketState() == ssConnected) Invoke(OnDisconnected, uint16_t(0));
  Reconcile();
}

TSocketState TTCPSocketThread::SocketState() {
  std::lock_guard lock(socketLock_);
  std::shared_ptr<Binding> b = LiveBindingLocked();
  return b && !b->closed ? b->socket->State() : ssClosed;
}

// --- acquiring and releasing the socket --------------------------------------------------

std::shared_ptr<TTCPSocketThread::Binding> TTCPSocketThread::LiveBindingLocked() {
  if (binding_ && binding_->pool.expired()) binding_.reset();  // freed with its pool
  return binding_;
}

void TTCPSocketThread::Reconcile() {
  bool bound;
  {
    std::lock_guard lock(socketLock_);
    bound = LiveBindingLocked() != nullptr;
  }
  if (connectWanted_ && !bound) {
    Acquire();
  } else if (!connectWanted_ && bound) {
    Release();
  }
}

void TTCPSocketThread::Acquire() {
  Release();
  std::shared_ptr<TWorkerSocketPool> pool = TCPSocketPool();
  if (!pool) return;  // outside the deferred initialization nothing connects
  std::shared_ptr<TlsContext> context;
  if (SslEnable) context = TSSLContextFactory::CreateSSLContext();
  TRawSocket* raw = pool->GetSocket();
  if (!raw) return;

  auto b = std::make_shared<Binding>();
  b->owner = this;
  b->pool = pool;
  b->socket = raw;
  b->generation = nextGeneration_++;
  {
    // The worker does nothing with the new socket before the connect request below.
    std::lock_guard lock(socketLock_);
    raw->NoReceiveLoop = true;
    HookEvents(b);
    if (context) raw->SetTls(context, false, Host);
    raw->Pending.Addr = Host;
    raw->Pending.Port = std::to_string(Port);
    binding_ = b;
    sslContext_ = context;
  }
  pool->ConnectSocket(raw);
}

void TTCPSocketThread::Release() {
  {
    std::lock_guard lock(socketLock_);
    std::shared_ptr<Binding> b = std::move(binding_);
    if (b) {
      if (std::shared_ptr<TThreadedSocketPool> pool = b->pool.lock()) {
        WaitForSends(*b);
        b->detached = true;
        pool->DisconnectSocket(b->socket, true);
        pool->DestroySocket(b->socket);
      }
    }
    sslContext_.reset();
  }
  std::lock_guard lock(receiveLock_);
  receiveBuffer_.ClearBuffer(true);
}

void TTCPSocketThread::WaitForSends(Binding& b) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSendDrainTimeoutMs);
  std::unique_lock lock(b.sendLock);
  while (b.socket->State() == ssConnected && b.socket->BufferedSendBytes() > 0) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return;
    // The hooks wake us; the slice covers a drain that raised no event.
    b.sendCv.wait_for(lock, std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(10)));
  }
}

void TTCPSocketThread::HookEvents(const std::shared_ptr<Binding>& b) {
  TRawSocket& raw = *b->socket;
  raw.OnSessionConnected = [b](AsyncSocket* s, uint16_t e) {
    if (!b->detached) b->owner->SocketConnected(*b, s, e);
  };
  raw.OnSessionClosed = [b](AsyncSocket*, uint16_t e) {
    b->closed = true;
    b->SendsMoved();
    if (b->detached) return;
    b->owner->QueueEvent(ekClosed, e, b->generation);
    b->owner->QueueEvent(ekDisconnect, 0, b->generation);
  };
  raw.OnDataAvailable = [b](DataSocket*, uint16_t e) {
    if (e == 0 && !b->detached) b->owner->Drain(*b);
  };
  raw.OnError = [b](DataSocket*) {
    b->SendsMoved();
    if (!b->detached) b->owner->QueueEvent(ekError, 0, b->generation);
  };
  raw.OnDataSent = [b](DataSocket*, uint16_t) { b->SendsMoved(); };
  raw.OnBgException = [](DataSocket*, const std::exception&, bool& CanClose) { CanClose = false; };
}

// --- the pool worker's side --------------------------------------------------------------

void TTCPSocketThread::SocketConnected(Binding& b, AsyncSocket* Socket, uint16_t Error) {
  if (Error == 0) {
    std::lock_guard lock(queueLock_);
    remoteAddress_ = Socket->GetPeerAddr();
  }
  QueueEvent(ekConnected, Error, b.generation);
}

void TTCPSocketThread::Drain(Binding& b) {
  bool full;
  {
    std::lock_guard lock(receiveLock_);
    const int bound = maxReceiveBuffer_;
    while (receiveBuffer_.GetSize() < bound) {
      ReserveTail(receiveBuffer_, kReceiveBlockSize, bound);
      const int old = receiveBuffer_.GetSize();
      receiveBuffer_.SetSize(old + kReceiveBlockSize);
      const int n = b.socket->Receive(receiveBuffer_.Data() + old, kReceiveBlockSize);
      receiveBuffer_.SetSize(old + std::max(n, 0));
      if (n <= 0) break;
    }
    full = receiveBuffer_.GetSize() >= bound;
    b.stopped = full;
  }
  // Full: the bytes (and a close behind them) wait in the kernel until a reader makes room.
  if (full) b.socket->SetReceivePaused(true);
  QueueEvent(ekDataAvailable, 0, b.generation);
}

bool TTCPSocketThread::TakeResumeLocked(Binding& b) {
  if (!b.stopped || b.resumePosted || receiveBuffer_.GetSize() >= maxReceiveBuffer_) return false;
  b.resumePosted = true;
  return true;
}

void TTCPSocketThread::PostResume(const std::shared_ptr<Binding>& b) {
  // The socket lives while its binding is current (the caller holds the socket lock).
  b->socket->OwnerLoop().PostTask([b] {
    if (b->detached) return;  // the socket may be gone
    {
      std::lock_guard lock(b->owner->receiveLock_);
      b->stopped = false;
      b->resumePosted = false;
    }
    b->socket->SetReceivePaused(false);
  });
}

// --- user calls --------------------------------------------------------------------------

int TTCPSocketThread::Send(const void* Data, int Len) {
  if (!Data || Len <= 0) return 0;
  std::lock_guard lock(socketLock_);
  std::shared_ptr<Binding> b = LiveBindingLocked();
  if (!b || b->socket->State() != ssConnected) return 0;
  return b->socket->Send(Data, Len);
}

int TTCPSocketThread::SendStr(const String& Data) { return Send(Data.data(), static_cast<int>(Data.size())); }

int TTCPSocketThread::Receive(void* Buffer, int Len, bool /*ForceDirectReceive*/) {
  std::lock_guard socket(socketLock_);
  std::shared_ptr<Binding> b = LiveBindingLocked();
  if (!b || !Buffer || Len <= 0) return 0;
  int n;
  bool resume;
  {
    std::lock_guard lock(receiveLock_);
    n = std::min(Len, receiveBuffer_.GetSize());
    if (n > 0) {
      std::memcpy(Buffer, receiveBuffer_.Data(), size_t(n));
      receiveBuffer_.DeleteBuffer(n);
    }
    resume = TakeResumeLocked(*b);
  }
  if (resume) PostResume(b);
  return n;
}

int TTCPSocketThread::Receive(TBuffer& Buffer) {
  std::lock_guard socket(socketLock_);
  std::shared_ptr<Binding> b = LiveBindingLocked();
  if (!b) return 0;
  int n;
  bool resume;
  {
    std::lock_guard lock(receiveLock_);
    n = receiveBuffer_.GetSize();
    if (n > 0) {
      Buffer.AppendBuffer(receiveBuffer_.Data(), n);
      receiveBuffer_.ClearBuffer(false);
    }
    resume = TakeResumeLocked(*b);
  }
  if (resume) PostResume(b);
  return n;
}

}  // namespace ostravix
