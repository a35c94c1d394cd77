// AsyncSocket: a non-blocking TCP or UDP socket whose events arrive on its owner's
// MessageLoop, in place of the original platform's asynchronous socket pack.
//
// Owner: the thread that creates the socket; the socket must also be destroyed there.
// Events, Connect, Listen, Receive and Close run on the owner thread; Send, SendStr,
// State and CloseDelayed are safe from any thread.
//
// Sending: Send takes the whole buffer under the socket's lock. When nothing is queued it
// writes at once, from the calling thread; what the kernel does not take is queued and the
// owner writes it when the socket becomes writable. So frames sent by different threads
// never interleave. What waits is bounded (MaxSendQueue). Writes use MSG_NOSIGNAL: a send
// to a closed peer sends nothing and raises nothing. OnSendData reports the writes the
// owner thread makes.
//
// Receiving: on each readable event OnDataAvailable fires once; the handler reads with
// Receive. Within one event Receive does at most kMaxReadsPerEvent reads and then answers
// -1 (would block): the rest waits for the next event, so a fast peer cannot starve the
// loop. On a TCP socket without TLS, a read that brought less than asked for drained the
// socket: the event's next Receive answers -1 (would block) without another system call,
// and bytes that came in between raise the next event. After an event whose handler read
// nothing, data events pause until the socket is read again (the bytes wait); once the
// peer has closed, unread bytes are dropped so the close is seen. A reader that must stop
// for a while without losing anything pauses receiving instead (SetReceivePaused): then
// nothing is read or dropped, the kernel's flow control holds the peer back, and the bytes
// and the close behind them wait.
//
// Closing: the peer's close is reported only after a read returned 0 or failed, so bytes
// the peer sent before closing are all delivered first. OnSessionClosed then fires once
// per session (a session is a successful connect or an accepted connection), before the
// socket is closed. A failed connect reports through OnSessionConnected only, after the
// socket was closed, with the error number (10061 refused, 10060 timed out, ...).
//
// TLS (SetTls): the owner thread moves ciphertext between the descriptor and the socket's
// TLS session and makes every TLS call; Send from any thread only queues the plaintext,
// and the owner encrypts and writes it in order. A client socket reports OnSessionConnected
// once its handshake is done (10053 when it fails); an accepted socket is connected at
// once and its data events begin after the handshake. Traffic counts the encrypted bytes.
//
// Datagrams (Proto "udp"): Listen binds Addr:Port; with MultiCast it binds the group
// MultiCastAddr:Port instead and joins the group on the interface of Addr, hearing that
// interface only. Connect with MultiCast sends to the group Addr:Port from LocalAddr's
// interface with the time-to-live MultiCastIpTTL.
//
// Handlers may close or destroy the socket; after each handler the socket checks that it
// still exists before going on. An exception leaving a handler goes to OnBgException.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/data_socket.h"
#include "platform/loop_timer.h"
#include "platform/message_loop.h"
#include "platform/socket_address.h"
#include "platform/tls_context.h"

namespace ostravix {

// Raised by the socket operations that fail at once (Connect, Listen, bad settings).
class ESocketError : public std::runtime_error {
public:
  ESocketError(const std::string& message, uint16_t code) : std::runtime_error(message), code_(code) {}
  uint16_t Code() const { return code_; }

private:
  uint16_t code_;
};

enum TSocketFamily : uint8_t { sfAny, sfIPv4, sfIPv6 };

class AsyncSocket : public DataSocket {
public:
  static constexpr int kMaxReadsPerEvent = 16;
  static constexpr uint32_t kDefaultConnectTimeoutMs = 4000;
  static constexpr size_t kDefaultMaxSendQueue = size_t(64) << 20;

  AsyncSocket();
  ~AsyncSocket() override;
  AsyncSocket(const AsyncSocket&) = delete;
  AsyncSocket& operator=(const AsyncSocket&) = delete;

  // --- settings, read by Connect and Listen ------------------------------------------
  // Connect: the remote host (numeric, or a name resolved at once) and port.
  // Listen: the address and port to bind.
  std::string Addr = "0.0.0.0";
  std::string Port;
  // Connect: the local address and port to bind first ("0.0.0.0" and "0": any).
  std::string LocalAddr = "0.0.0.0";
  std::string LocalPort = "0";
  std::string Proto = "tcp";  // "tcp" or "udp"
  TSocketFamily Family = sfAny;
  bool ReuseAddr = false;
  bool MultiCast = false;
  std::string MultiCastAddr;
  int MultiCastIpTTL = 1;
  // Kept for the socket's users; every readable event fires one data-available event and
  // the next follows while bytes remain, with or without it.
  bool NoReceiveLoop = false;
  uint32_t ConnectTimeoutMs = kDefaultConnectTimeoutMs;
  // Bytes Send may leave waiting for a peer that does not read. A Send that would go past
  // it takes nothing and answers -1 (10055), so a stalled peer cannot exhaust memory; the
  // frames already taken stay whole.
  size_t MaxSendQueue = kDefaultMaxSendQueue;

  // Options applied now when the socket is open, and to every later one.
  void SetTcpNoDelay(bool on);
  bool TcpNoDelay() const { return tcpNoDelay_; }
  // 0 leaves the system's size.
  void SetRcvBufSize(int bytes);
  void SetSndBufSize(int bytes);
  // What the system reports for the open socket (0 when closed).
  int RcvBufSize() const;
  int SndBufSize() const;

  // --- TLS ----------------------------------------------------------------------------
  // TLS for the next connection: as a client (Connect; the peer's chain is verified, and
  // its name against verifyHost when given) or as a server (Adopt). nullptr: plain.
  void SetTls(std::shared_ptr<TlsContext> context, bool server, const std::string& verifyHost = "");
  bool TlsEnabled() const { return tlsContext_ != nullptr; }
  // Why the last handshake failed (empty when none did).
  const std::string& TlsError() const { return tlsError_; }

  // --- operations ---------------------------------------------------------------------
  // Starts connecting to Addr:Port. The outcome arrives through OnSessionConnected, never
  // inside this call. Raises ESocketError when the socket is in use or the settings are bad.
  virtual void Connect();
  // Binds LocalAddr:LocalPort and listens (TCP) or starts receiving datagrams (UDP).
  // Raises ESocketError on failure, leaving the socket closed.
  virtual void Listen();
  void Close() override;
  void CloseDelayed() override;
  // Closes at once, dropping unsent bytes (the peer sees a reset).
  void Abort();
  // Stops sending (how = SHUT_WR) or receiving.
  void Shutdown(int how);
  // Owner thread, connected stream sockets. Paused, the socket raises no data events and
  // drops nothing, even once the peer has closed; sending goes on. Resuming brings the
  // events back for whatever waits. A new connection starts unpaused.
  void SetReceivePaused(bool paused) override;
  bool ReceivePaused() const { return receivePaused_; }

  int Receive(void* Buffer, int Len) override;
  // One datagram (UDP); the sender's address goes to From.
  int ReceiveFrom(void* Buffer, int Len, SocketAddress& From);
  int Send(const void* Data, int Len) override;
  int SendStr(const std::string& Data) { return Send(Data.data(), static_cast<int>(Data.size())); }
  // One datagram to To (UDP); returns the bytes sent or -1.
  int SendTo(const SocketAddress& To, const void* Data, int Len);

  TSocketState State() const override { return state_.load(std::memory_order_acquire); }
  uint16_t LastError() const { return lastError_.load(std::memory_order_relaxed); }
  int Handle() const { return fd_; }
  // Bytes taken by Send and not yet written.
  size_t BufferedSendBytes() const override;
  size_t DroppedSendBytes() const override;
  std::string GetPeerAddr() const;
  std::string GetPeerPort() const;
  std::string GetXAddr() const;  // the local address
  std::string GetXPort() const;  // the local port
  MessageLoop& OwnerLoop() const { return *loop_; }

  // --- listening TCP sockets ----------------------------------------------------------
  // Takes one waiting connection: its descriptor (non-blocking), or -1 with errno set.
  int AcceptConnection(SocketAddress* peer);
  // Takes over an accepted connection: the socket is connected from now on.
  void Adopt(int fd);

  // --- events (owner thread) ----------------------------------------------------------
  std::function<void(AsyncSocket* Sender, uint16_t ErrCode)> OnSessionConnected;
  std::function<void(AsyncSocket* Sender, uint16_t ErrCode)> OnSessionClosed;
  // A listening TCP socket has a connection waiting (AcceptConnection takes it).
  std::function<void(AsyncSocket* Sender, uint16_t ErrCode)> OnSessionAvailable;
  std::function<void(AsyncSocket* Sender, TSocketState OldState, TSocketState NewState)> OnChangeState;
  // The TLS handshake of an accepted socket ended (0, or 10053 when it failed).
  std::function<void(AsyncSocket* Sender, uint16_t ErrCode)> OnHandshakeDone;

protected:
  // The state of the descriptor itself (State may be overridden to tell more).
  TSocketState RawState() const { return state_.load(std::memory_order_acquire); }
  // Called on every state change; fires OnChangeState.
  virtual void StateChanged(TSocketState OldState, TSocketState NewState);
  // Every successful low-level read and write, in bytes (datagrams included). Writes may
  // be reported from any thread that sends.
  virtual void TrafficIn(int /*bytes*/) {}
  virtual void TrafficOut(int /*bytes*/) {}

  // Runs a handler call; an exception goes to OnBgException (and may close the socket).
  // Returns whether the socket still exists afterwards.
  bool Fire(const std::function<void()>& call);
  std::weak_ptr<char> AliveToken() const { return weakAlive_; }

private:
  friend class AsyncSocketServer;

  // Bytes taken by Send and not yet written; guarded by sendMutex_.
  struct SendQueue {
    std::vector<uint8_t> bytes;
    size_t head = 0;
    bool Empty() const { return head == bytes.size(); }
    size_t Size() const { return bytes.size() - head; }
    void Append(const uint8_t* data, size_t n);
    void Consume(size_t n);
    void Clear();
  };
  // Drops what waits to be sent, counting it.
  void DropQueuedLocked();

  int OpenSocket(int family);
  void ApplyOptions(int fd);
  // Binds host:port (a wildcard of the other family stands for this family's); closes fd
  // and raises on failure.
  void Bind(int fd, int family, const std::string& host, const std::string& port);
  void JoinGroup(int fd);
  void SetMulticastSender(int fd);
  void StartWatching(uint32_t events);
  void SetState(TSocketState state);
  void OnFdEvent(uint32_t events);
  void ConnectCompleted();
  void ConnectFailed(uint16_t error);
  void Connected();
  void PublishSendFd(bool tls);
  void DataEvent(uint32_t events);
  void FireDataAvailable();
  // --- TLS (owner thread) ---
  void StartTls(bool server);
  void TlsDataEvent(uint32_t events);
  // Reads one block of ciphertext into the session; false when nothing more came.
  bool ReadCipher();
  void HandshakeProgress();
  void HandshakeEnded(uint16_t error);
  int TlsReceive(void* Buffer, int Len);
  // Encrypts what Send queued and writes the ciphertext, as far as the kernel takes it.
  void FlushTls();
  void DiscardPending();
  // Data events for input the TLS session already holds, which the descriptor cannot show.
  void PostTlsRerun();
  // False (would block) once this data event has had its reads.
  bool MayReadNow();
  void PeerClosed();
  // Closes the descriptor (after a last attempt to write what is queued, unless aborting).
  void CloseHandle(bool flush);
  void CloseAndEndSession(bool flush);
  void EndSession(uint16_t error);
  void HandleBgException(const std::exception& e);
  // Writes from the queue until it is empty or the kernel takes no more; bytes written.
  int WriteQueueLocked(SendQueue& queue);
  // Writes data directly; bytes written, or -1 when the connection broke.
  int WriteLocked(const uint8_t* data, size_t len);
  int SendDatagramLocked(const uint8_t* data, int len);
  // Writes at once when nothing is queued and queues the rest; bytes written, or -1.
  int SendPlainLocked(const uint8_t* bytes, int len, bool owner);
  void RequestFlushLocked();
  void FlushFromOwner();
  // Fires the events of the owner's writes: bytes sent, queue drained, connection broken.
  void ReportWrites(int written, bool drained, bool broke);
  void SetWriteWatch(bool on);
  void SetReadWatch(bool on);

  const std::shared_ptr<MessageLoop> loop_;
  std::shared_ptr<char> alive_;
  const std::weak_ptr<char> weakAlive_;

  int fd_ = -1;
  bool isUdp_ = false;
  std::atomic<TSocketState> state_{ssClosed};
  std::atomic<uint16_t> lastError_{0};
  uint32_t watched_ = 0;  // the epoll events asked for
  LoopTimer connectTimer_;
  bool tcpNoDelay_ = false;
  int rcvBufSize_ = 0;
  int sndBufSize_ = 0;

  bool sessionOpen_ = false;  // a session whose end is still to be reported
  bool inDataEvent_ = false;
  bool readCalled_ = false;
  int readsThisEvent_ = 0;
  bool drainedThisEvent_ = false;  // a read of this event came back short (TLS: found nothing)
  bool eof_ = false;          // a read returned 0 or failed: the connection is over
  bool receivePaused_ = false;
  uint16_t closeError_ = 0;   // the error that ended it

  std::function<void(AsyncSocket*, uint16_t)> serverClosedHook_;  // set by a server

  std::shared_ptr<TlsContext> tlsContext_;
  bool tlsServer_ = false;
  std::string tlsHost_;
  std::unique_ptr<TlsSession> tls_;  // owner thread only
  bool rawEof_ = false;              // the descriptor has no more ciphertext
  bool rerunPosted_ = false;         // a data event is queued for input left in the session
  std::string tlsError_;

  mutable std::mutex sendMutex_;  // guards what follows
  int sendFd_ = -1;               // the descriptor sends may use; -1 when not connected
  bool sendBroken_ = false;
  bool flushPosted_ = false;
  bool tlsMode_ = false;  // queue_ holds plaintext for the owner to encrypt
  SendQueue queue_;
  SendQueue cipherOut_;   // TLS: encrypted bytes not yet written
  size_t dropped_ = 0;    // queued bytes dropped since the connection began
};

}  // namespace ostravix
