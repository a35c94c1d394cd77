// TTCPSocketThread: a TCP (or TLS) client connection for code without a message loop of
// its own. Its raw socket lives on a worker of the TCP socket pool; its events go into a
// queue that the object works off on the "Socket Thread" scheduler, one event per turn,
// in the order they came, never on two threads at once.
//
// Receiving: whatever arrives is gathered on the pool worker into the receive buffer as
// soon as it comes, so both Receive forms read from that buffer and see every byte once,
// in order. The buffer is bounded (MaxReceiveBuffer): once full, the worker stops reading
// and the kernel's flow control holds the peer back; a Receive that brings it back under
// the bound lets the worker read again. Nothing is dropped, not even when the peer closes
// meanwhile. At most one data-available event waits in the queue at a time: its handler
// reads everything there is.
//
// Disconnecting gives the bytes that Send queued up to 5 s to reach the kernel before the
// socket closes. The socket is then freed on its worker and the receive buffer emptied.
//
// Threads: Connect, Disconnect, Reconnect, Send and Receive may be called from any thread.
// Handlers run on scheduler threads. Settings (Host, Port, SslEnable) and handlers are set
// before Connect. Objects are freed before the deferred finalization; one freed later finds
// its pool gone and touches nothing of it. Never free one from inside its own handlers.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "core/base/types.h"
#include "core/net/threaded_sockets.h"
#include "core/threading/buffer.h"
#include "core/threading/worker_threads.h"
#include "platform/tls_context.h"

namespace ostravix {

class TTCPSocketThread : public TWorkerThread {
public:
  static constexpr int kReceiveBlockSize = 65536;
  static constexpr int kDefaultMaxReceiveBuffer = 16 << 20;
  static constexpr uint32_t kSendDrainTimeoutMs = 5000;

  // The kinds of the event queue.
  enum TEventKind : int {
    ekConnect = 1,
    ekConnected = 2,     // value: error code
    ekDisconnect = 3,
    ekClosed = 4,        // value: error code
    ekReconnect = 5,
    ekError = 6,
    ekDataAvailable = 7,
  };

  // On the "Socket Thread" scheduler; raises ESchedulerNotSupplied when it does not exist.
  TTCPSocketThread();
  ~TTCPSocketThread() override;

  String Host;
  int Port = 0;
  // Kept for callers; data is gathered into the receive buffer either way.
  bool BufferedReceive = false;
  // TLS as a client: the peer's chain is verified, and its name against Host.
  bool SslEnable = false;

  int MaxReceiveBuffer() const;
  // At least one block (65536 bytes).
  void SetMaxReceiveBuffer(int Bytes);

  // Queue a connect, a disconnect, or both.
  void Connect();
  void Disconnect();
  void Reconnect();

  // 0 for no data, no socket or a socket that is not connected; otherwise the raw socket's
  // send result (the whole frame, or -1).
  int Send(const void* Data, int Len);
  int SendStr(const String& Data);
  // Up to Len bytes from the front of the receive buffer (ForceDirectReceive changes
  // nothing: the socket itself is read only on its worker). 0 without a socket.
  int Receive(void* Buffer, int Len, bool ForceDirectReceive = false);
  // Appends the whole receive buffer to Buffer and empties it; the byte count.
  int Receive(TBuffer& Buffer);

  // The peer's address as of the last successful connect.
  String RemoteAddress() const;
  bool HasSocket();
  // Bytes waiting in the receive buffer.
  int ReceivedBytes() const;
  // Events of a kind waiting in the queue (0: of every kind).
  int QueuedEvents(int Kind = 0) const;

  std::function<void(TTCPSocketThread* Sender, uint16_t Error)> OnConnected;
  std::function<void(TTCPSocketThread* Sender, uint16_t Error)> OnDisconnected;
  std::function<void(TTCPSocketThread* Sender, uint16_t Error)> OnDataAvailable;
  std::function<void(TTCPSocketThread* Sender)> OnError;

protected:
  // One queued event.
  void Execute() override;

private:
  struct Binding;
  struct TQueuedEvent {
    int Kind;
    int Value;
    // The socket an event of the socket came from (0 for requests); events of a socket
    // released since are dropped.
    uint64_t Generation;
  };

  explicit TTCPSocketThread(const TSocketThreadSchedulerLease& Lease);

  void QueueEvent(int Kind, int Value, uint64_t Generation);
  void HandleEvent(const TQueuedEvent& Event);
  bool IsStale(const TQueuedEvent& Event);
  void DisconnectRequested();
  void Reconcile();
  void Acquire();
  void Release();
  void WaitForSends(Binding& b);
  // The current binding, unless its pool has gone (then it is dropped untouched).
  std::shared_ptr<Binding> LiveBindingLocked();
  TSocketState SocketState();
  void HookEvents(const std::shared_ptr<Binding>& b);

  // On the pool worker.
  void SocketConnected(Binding& b, AsyncSocket* Socket, uint16_t Error);
  void Drain(Binding& b);
  // With receiveLock_ held: whether the worker, stopped by a full buffer, may read again.
  bool TakeResumeLocked(Binding& b);
  static void PostResume(const std::shared_ptr<Binding>& b);

  template <class Handler, class... Args>
  void Invoke(const Handler& handler, Args... args);

  // Turns only (one at a time).
  bool connectWanted_ = false;
  uint64_t nextGeneration_ = 1;

  std::mutex socketLock_;  // guards the two below; handlers on the worker never take it
  std::shared_ptr<Binding> binding_;
  std::shared_ptr<TlsContext> sslContext_;

  mutable std::mutex queueLock_;  // guards the three below
  std::deque<TQueuedEvent> queue_;
  bool dataEventQueued_ = false;
  String remoteAddress_;

  mutable std::mutex receiveLock_;  // guards the two below and the bindings' reading flags
  TBuffer receiveBuffer_;
  int maxReceiveBuffer_ = kDefaultMaxReceiveBuffer;
};

}  // namespace ostravix
