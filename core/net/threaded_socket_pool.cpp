/*
 * Runs socket pools on worker threads. Each worker thread owns a message loop and one window, and
 * every socket request becomes a message to that window, so sockets are made, used and freed only
 * on their worker's thread. The worker constructor blocks until the thread has published its loop,
 * window and id; after that, those fields are read without a lock. For each new socket the pool
 * picks a worker and records the socket pointer against that worker and the serial it assigned.
 * Later calls on that pointer become serial-based requests to the same worker.
 */
#include "core/net/threaded_socket_pool.h"

#include <algorithm>
#include <string>

#include "core/threading/msg_loop_monitor.h"
#include "core/threading/window_allocation.h"

namespace ostravix {

namespace {

// What a kPoolCreateSocket message fills in, on the sender's stack (the send waits).
struct MadeSocket {
  TRawSocket* socket = nullptr;
  uint64_t serial = 0;
};

// The default factory when the caller passes none; like any factory, it is called on the worker
// thread.
TRawSocket* NewPlainSocket() { return new TRawSocket(); }

}  // namespace

// --- worker -------------------------------------------------------------------------

TThreadedSocketPoolWorker::TThreadedSocketPoolWorker(const String& DebugName, TThreadPriority Priority,
                                                     TPooledSocketFactory Factory)
    : TSimpleThread(DebugName), factory_(Factory ? std::move(Factory) : TPooledSocketFactory(NewPlainSocket)) {
  SetPriority(Priority);
  try {
    Start();
  } catch (...) {
    return;  // no thread: no window, and every request does nothing
  }
  // Requests never wait for the window: it exists (or never will) once this returns.
  std::unique_lock lock(readyLock_);
  // The predicate on ready_ means a notify sent before this wait begins is not missed.
  readyCv_.wait(lock, [this] { return ready_; });
}

// Stop joins the thread, so the sockets still owned are freed before the members that hold them
// are destroyed.
TThreadedSocketPoolWorker::~TThreadedSocketPoolWorker() { Stop(); }

void TThreadedSocketPoolWorker::Execute() {
  // These are set up inside the try below. Any failure leaves window at 0, and the thread still
  // reports ready, so the constructor never blocks forever.
  std::unique_ptr<TMsgLoopMonitor> monitor;
  std::shared_ptr<MessageLoop> loop;
  LoopHandle window = 0;
  try {
    loop = MessageLoop::CurrentShared();
    monitor = std::make_unique<TMsgLoopMonitor>(DebugName());
    window = AllocateWindowLocked([this](uint32_t m, uintptr_t w, intptr_t l) { WindowProc(m, w, l); });
  } catch (...) {
    window = 0;
  }
  {
    // Publishing under readyLock_ means the constructor's wait sees these fields fully written.
    // loop_ is set even when the window failed, which lets Stop post to it.
    std::lock_guard lock(readyLock_);
    loop_ = loop;
    window_ = window;
    threadId_ = std::this_thread::get_id();
    ready_ = true;
  }
  readyCv_.notify_all();
  // Without a window there is nothing to serve: the thread ends at once and Started() stays false.
  if (window == 0) return;

  // HandledCount is cumulative, so the difference since the last pass is what this RunOnce
  // handled; for example, 120 then 125 reports 5.
  uint64_t counted = loop->HandledCount();
  while (!stopping_) {
    loop->RunOnce(-1);
    const uint64_t handled = loop->HandledCount();
    monitor->AccountMessages(static_cast<uint32_t>(handled - counted));
    counted = handled;
  }
  // From here on requests find no window; then the sockets still owned go.
  DeallocateWindowLocked(window);
  FreeOwnedSockets();
}

void TThreadedSocketPoolWorker::Stop() {
  // stopping_ is set by a task on the loop itself, so it is written only on the worker thread and
  // seen after that task runs; WaitFor then joins.
  Terminate();
  if (loop_) loop_->PostTask([this] { stopping_ = true; });
  WaitFor();
}

void TThreadedSocketPoolWorker::FreeOwnedSockets() {
  while (!sockets_.empty()) {
    // extract takes the node out of the map before the socket is destroyed, so the map never holds
    // a freed socket.
    auto node = sockets_.extract(sockets_.begin());
    node.mapped().reset();
    socketCount_.fetch_sub(1, std::memory_order_acq_rel);
  }
}

TRawSocket* TThreadedSocketPoolWorker::Find(uint64_t Serial) const {
  auto it = sockets_.find(Serial);
  return it == sockets_.end() ? nullptr : it->second.get();
}

void TThreadedSocketPoolWorker::WindowProc(uint32_t Msg, uintptr_t WParam, intptr_t) {
  try {
    if (Msg == kPoolCreateSocket) {
      // The factory runs on the worker thread that will use the socket. A null result leaves made
      // zeroed, so CreateSocket returns nullptr with serial 0.
      std::unique_ptr<TRawSocket> socket(factory_());
      if (!socket) return;
      // WParam is the address of the caller's MadeSocket on its stack; it stays usable only
      // because CreateSocket sends and waits.
      auto* made = reinterpret_cast<MadeSocket*>(WParam);
      // Serials start at 1 and only grow, so a freed socket's serial is never handed out again,
      // and late requests for it find nothing.
      made->serial = nextSerial_++;
      made->socket = socket.get();
      sockets_.emplace(made->serial, std::move(socket));
      socketCount_.fetch_add(1, std::memory_order_acq_rel);
      return;
    }
    if (Msg == kPoolFreeSocket) {
      // extract on an unknown serial gives an empty node, so freeing the same socket twice does
      // nothing.
      auto node = sockets_.extract(WParam);
      if (node.empty()) return;
      node.mapped().reset();
      socketCount_.fetch_sub(1, std::memory_order_acq_rel);
      return;
    }
    TRawSocket* socket = Find(WParam);
    if (!socket) return;  // freed meanwhile
    switch (Msg) {
      case kPoolConnectSocket:
        socket->Connect();
        break;
      case kPoolCloseSocket:
        socket->Close();
        break;
      case kPoolListenSocket:
        socket->Listen();
        break;
      default:
        break;
    }
  } catch (...) {
    // As the pack's window procedure did: a failed request is dropped.
  }
}

TRawSocket* TThreadedSocketPoolWorker::CreateSocket(uint64_t& Serial) {
  MadeSocket made;
  // Send blocks until WindowProc has filled made; with no window, made stays zeroed.
  if (window_ != 0) MessageLoop::Send(window_, kPoolCreateSocket, reinterpret_cast<uintptr_t>(&made), 0);
  Serial = made.serial;
  return made.socket;
}

void TThreadedSocketPoolWorker::Request(uint32_t Msg, uint64_t Serial, bool Wait) {
  if (window_ == 0) return;
  if (!Wait && MessageLoop::Post(window_, Msg, Serial, 0)) return;
  // Waiting, or the queue is full: a send takes its turn instead, so no request is lost.
  MessageLoop::Send(window_, Msg, Serial, 0);
}

void TThreadedSocketPoolWorker::ConnectSocket(uint64_t Serial) { Request(kPoolConnectSocket, Serial, false); }

void TThreadedSocketPoolWorker::DisconnectSocket(uint64_t Serial, bool Wait) {
  Request(kPoolCloseSocket, Serial, Wait);
}

void TThreadedSocketPoolWorker::ListenSocket(uint64_t Serial, bool Wait) { Request(kPoolListenSocket, Serial, Wait); }

void TThreadedSocketPoolWorker::DestroySocket(uint64_t Serial) { Request(kPoolFreeSocket, Serial, true); }

// --- pool ---------------------------------------------------------------------------

TWorkerSocketPool::TWorkerSocketPool(int WorkerThreads, const String& DebugName, TThreadPriority ThreadPriority,
                                     TPooledSocketFactory Factory) {
  // A request for fewer than one worker still gives one. Names are numbered from 1, for example
  // "Socket Pool TCP #1".
  const int count = std::max(WorkerThreads, 1);
  for (int i = 1; i <= count; ++i) {
    workers_.push_back(std::make_unique<TThreadedSocketPoolWorker>(DebugName + " #" + std::to_string(i),
                                                                   ThreadPriority, Factory));
  }
}

TWorkerSocketPool::~TWorkerSocketPool() { Shutdown(); }

void TWorkerSocketPool::Shutdown() {
  {
    std::lock_guard lock(lock_);
    // A second call returns here, so the destructor is harmless after an explicit Shutdown.
    if (shutDown_) return;
    shutDown_ = true;
    // Routes are cleared under the lock so later calls find nothing to route. The workers then
    // stop outside the lock, each freeing the sockets it still owns.
    routes_.clear();
  }
  for (auto& worker : workers_) worker->Stop();
}

TRawSocket* TWorkerSocketPool::GetSocket() {
  {
    std::lock_guard lock(lock_);
    if (shutDown_) return nullptr;
  }
  TThreadedSocketPoolWorker* chosen = nullptr;
  for (auto& worker : workers_) {
    // Picks the started worker with the fewest sockets, and the first in list order on a tie:
    // counts 3, 1, 1 pick the second. The counts are read without a lock and may change meanwhile.
    if (worker->Started() && (!chosen || worker->SocketCount() < chosen->SocketCount())) chosen = worker.get();
  }
  if (!chosen) return nullptr;
  uint64_t serial = 0;
  // No lock is held here, because CreateSocket waits on the worker thread.
  TRawSocket* socket = chosen->CreateSocket(serial);
  if (!socket) return nullptr;
  std::lock_guard lock(lock_);
  if (shutDown_) return nullptr;  // its worker frees it as it ends
  // The pointer is the key for every later request; a pointer not made by this pool is never
  // found, and requests for it do nothing.
  routes_[socket] = Route{chosen, serial};
  return socket;
}

bool TWorkerSocketPool::Find(TRawSocket* Socket, Route& route) {
  std::lock_guard lock(lock_);
  auto it = routes_.find(Socket);
  if (it == routes_.end()) return false;
  route = it->second;
  return true;
}

void TWorkerSocketPool::ConnectSocket(TRawSocket* Socket) {
  Route route;
  if (Find(Socket, route)) route.worker->ConnectSocket(route.serial);
}

void TWorkerSocketPool::DisconnectSocket(TRawSocket* Socket, bool Wait) {
  Route route;
  if (Find(Socket, route)) route.worker->DisconnectSocket(route.serial, Wait);
}

void TWorkerSocketPool::ListenSocket(TRawSocket* Socket, bool Wait) {
  Route route;
  if (Find(Socket, route)) route.worker->ListenSocket(route.serial, Wait);
}

void TWorkerSocketPool::DestroySocket(TRawSocket*& Socket) {
  Route route{};
  bool found = false;
  {
    std::lock_guard lock(lock_);
    auto it = routes_.find(Socket);
    if (it != routes_.end()) {
      route = it->second;
      // After the erase, later calls on this pointer find no route. A request already routed
      // reaches the worker after the free and finds nothing.
      routes_.erase(it);
      found = true;
    }
  }
  if (found) route.worker->DestroySocket(route.serial);
  Socket = nullptr;
}

}  // namespace ostravix
