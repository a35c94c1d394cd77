// Socket pools: worker threads that own raw sockets and pump their events, for code that
// has no message loop of its own.
//
// A worker is a thread running a MessageLoop with one window (a handle on that loop).
// Every request about a socket reaches the worker as a window message, and the socket
// is made, used and freed on the worker's thread, as an AsyncSocket must be. Each worker
// keeps the set of the sockets it owns, touched only on its own thread; a request naming
// a socket that has been freed meanwhile finds nothing there and does nothing.
//
// Lifetimes: freeing (or shutting down) a pool ends its workers, each after freeing the
// sockets it still owns. Pointers to those sockets are then dangling: users hold the pool
// through a weak handle (the pool is made with std::make_shared) and stop touching its
// sockets once it has gone. Requests that reach a pool after its shutdown do nothing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/base/types.h"
#include "core/net/raw_socket.h"
#include "core/net/socket_pool.h"
#include "core/threading/simple_thread.h"
#include "platform/message_loop.h"

namespace ostravix {

// The messages of a pool worker's window; wParam names the socket.
enum : uint32_t {
  kPoolConnectSocket = 1026,
  kPoolCloseSocket = 1027,
  kPoolListenSocket = 1028,
  kPoolFreeSocket = 1029,
  kPoolCreateSocket = 1030,  // wParam: where the new socket goes
};

// Makes a pooled socket; runs on the worker thread that will own it.
using TPooledSocketFactory = std::function<TRawSocket*()>;

class TThreadedSocketPoolWorker final : public TSimpleThread {
public:
  // Starts the thread and returns once it has its loop and window, or once it has failed
  // to start (then every request does nothing).
  TThreadedSocketPoolWorker(const String& DebugName, TThreadPriority Priority, TPooledSocketFactory Factory);
  // Stop.
  ~TThreadedSocketPoolWorker() override;

  // Sockets it owns now; any thread.
  int SocketCount() const { return socketCount_.load(std::memory_order_acquire); }
  bool Started() const { return window_ != 0; }
  std::thread::id ThreadId() const { return threadId_; }

  // A new socket owned by this worker, with the number that names it in requests;
  // nullptr (and 0) when none could be made.
  TRawSocket* CreateSocket(uint64_t& Serial);
  // Posted; a post refused because the queue is full goes as a send instead.
  void ConnectSocket(uint64_t Serial);
  // Sent (waiting for the worker) or posted.
  void DisconnectSocket(uint64_t Serial, bool Wait);
  void ListenSocket(uint64_t Serial, bool Wait);
  // Sent: returns once the worker has freed the socket (at once on the worker itself).
  void DestroySocket(uint64_t Serial);

  // Ends the thread after it has freed the sockets it still owns. Requests afterwards do
  // nothing.
  void Stop();

protected:
  void Execute() override;

private:
  void WindowProc(uint32_t Msg, uintptr_t WParam, intptr_t LParam);
  void Request(uint32_t Msg, uint64_t Serial, bool Wait);
  TRawSocket* Find(uint64_t Serial) const;
  void FreeOwnedSockets();

  const TPooledSocketFactory factory_;
  std::atomic<int> socketCount_{0};

  // Written by the thread before it reports ready, read-only afterwards.
  std::mutex readyLock_;
  std::condition_variable readyCv_;
  bool ready_ = false;
  LoopHandle window_ = 0;
  std::shared_ptr<MessageLoop> loop_;
  std::thread::id threadId_;

  // The worker thread only.
  std::unordered_map<uint64_t, std::unique_ptr<TRawSocket>> sockets_;
  uint64_t nextSerial_ = 1;
  bool stopping_ = false;
};

using TThreadedSocketPoolWorkerList = std::vector<std::unique_ptr<TThreadedSocketPoolWorker>>;

// The threaded socket pool: max(WorkerThreads, 1) workers named DebugName + " #" + i.
// Make it with std::make_shared, so that its users can hold it weakly.
class TWorkerSocketPool : public TThreadedSocketPool {
public:
  // Factory (nullptr: plain TRawSocket) runs on the worker that will own the socket.
  TWorkerSocketPool(int WorkerThreads, const String& DebugName, TThreadPriority ThreadPriority,
                    TPooledSocketFactory Factory = nullptr);
  ~TWorkerSocketPool() override;

  // Made on the worker that owns the fewest sockets (the first such in list order).
  // nullptr when that fails or the pool has shut down.
  TRawSocket* GetSocket() override;
  void ConnectSocket(TRawSocket* Socket) override;
  void DisconnectSocket(TRawSocket* Socket, bool Wait) override;
  void ListenSocket(TRawSocket* Socket, bool Wait) override;
  // Returns once the socket's worker has freed it; always clears Socket.
  void DestroySocket(TRawSocket*& Socket) override;

  // Ends every worker, each after freeing the sockets it still owns.
  void Shutdown();

  int WorkerCount() const { return static_cast<int>(workers_.size()); }
  const TThreadedSocketPoolWorker& Worker(int Index) const { return *workers_[Index]; }

private:
  struct Route {
    TThreadedSocketPoolWorker* worker;
    uint64_t serial;
  };
  // The route of a socket of this pool; false for anything else.
  bool Find(TRawSocket* Socket, Route& route);

  TThreadedSocketPoolWorkerList workers_;
  std::mutex lock_;  // guards the two below
  std::unordered_map<TRawSocket*, Route> routes_;
  bool shutDown_ = false;
};

}  // namespace ostravix
