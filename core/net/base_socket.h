// TBaseSocket: a socket object for code that connects or listens by itself (the HTTP
// client, the services announcement). Each Connect or Listen gets a fresh raw socket, so
// events of an earlier connection never reach the object. With a socket pool, the pool
// makes the raw socket and carries out its requests on a worker thread of its own; a pool
// owned by shared pointers may go first, and the object then finds it and its raw socket
// gone.
//
// TTCPSocket adds a receive that drains the socket into a TBuffer.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>

#include "core/threading/buffer.h"
#include "core/net/raw_socket.h"
#include "core/base/object_lists.h"
#include "core/net/socket_pool.h"
#include "core/base/types.h"

namespace ostravix {

// The settings (Addr, Port, LocalAddr, ...) are the fields it shares with its raw sockets.
class TBaseSocket : public TRawSocketSettings {
public:
  // Raises EInvalidSocketPoolClass when SocketPool is given and is not a threaded pool.
  explicit TBaseSocket(TSocketPoolObject* SocketPool = nullptr);
  virtual ~TBaseSocket();
  TBaseSocket(const TBaseSocket&) = delete;
  TBaseSocket& operator=(const TBaseSocket&) = delete;

  bool ResolveByThread = true;

  bool NoReceiveLoop() const { return noReceiveLoop_; }
  void SetNoReceiveLoop(bool Value);
  // Applied to the current raw socket (when there is one).
  void SetRcvBufSize(int Bytes);
  void SetSndBufSize(int Bytes);
  // TLS for the connections to come: the first enabling makes the context. The peer is
  // verified, its certificate against Addr.
  bool SslEnable() const { return sslEnable_; }
  void SetSslEnable(bool Value);

  // A fresh raw socket, connected through the pool or directly.
  virtual void Connect();
  void Close();
  bool Closing() const { return closing_; }

  // 0 without a raw socket.
  int Receive(void* Buffer, int Len);
  // -1 without a raw socket.
  int Send(const void* Data, int Len);
  int SendStr(const String& Data);
  // The raw socket's state; closed without one.
  TSocketState State() const;
  TRawSocket* RawSocket() const { return LiveRaw(); }

  std::function<void(TBaseSocket* Sender, uint16_t Error)> OnSessionConnected;
  std::function<void(TBaseSocket* Sender, uint16_t Error)> OnSessionClosed;
  std::function<void(TBaseSocket* Sender, TSocketState OldState, TSocketState NewState)> OnChangeState;
  std::function<void(TBaseSocket* Sender, uint16_t Error)> OnDataAvailable;
  std::function<void(TBaseSocket* Sender)> OnError;
  // Exceptions of the handlers above; the socket stays open unless CanClose is set here.
  std::function<void(TBaseSocket* Sender, const std::exception& E, bool& CanClose)> OnBgException;

protected:
  // Every state change of the raw socket; fires OnChangeState.
  virtual void StateChanged(TSocketState OldState, TSocketState NewState);
  // Releases the old raw socket and makes a new one with this object's settings.
  void PrepareRawSocket();
  // Listens with a fresh raw socket, through the pool or directly.
  void ListenRaw();
  void ReleaseRawSocket();
  // nullptr once a shared pool has gone.
  std::shared_ptr<TThreadedSocketPool> SocketPool() const;

private:
  void HookEvents(TRawSocket& raw);
  bool PoolGone() const { return poolShared_ && poolRef_.expired(); }
  // The raw socket, unless it went with its pool.
  TRawSocket* LiveRaw() const { return PoolGone() ? nullptr : raw_; }

  void ApplySsl();

  TThreadedSocketPool* pool_ = nullptr;
  std::weak_ptr<TThreadedSocketPool> poolRef_;
  bool poolShared_ = false;  // pool_ is owned by shared pointers (and held weakly here)
  TRawSocket* raw_ = nullptr;
  bool closing_ = false;
  bool noReceiveLoop_ = false;
  bool sslEnable_ = false;
  std::shared_ptr<TlsContext> sslContext_;
};

class TTCPSocket : public TBaseSocket {
public:
  static constexpr int kReceiveBlockSize = 65536;

  using TBaseSocket::TBaseSocket;
  using TBaseSocket::Receive;
  // Reads up to 65536 bytes at a time, appending each read to Buffer (when given), until a
  // read returns 0 or less; returns the total. Within one data event the socket stops after
  // its per-event read limit, and the rest comes with the next event.
  int Receive(TBuffer* Buffer);

private:
  uint8_t block_[kReceiveBlockSize];
};

// A datagram socket. On reaching listening or connected it asks for a 5 MiB receive and a
// 1 MiB send buffer (the kernel grants at most its own maximum).
class TUDPSocket : public TBaseSocket {
public:
  static constexpr int kReceiveBufferSize = 5242880;
  static constexpr int kSendBufferSize = 1048576;

  explicit TUDPSocket(TSocketPoolObject* SocketPool = nullptr);
  void Listen() { ListenRaw(); }
  // One datagram and its sender; 0 without a raw socket.
  int ReceiveFrom(void* Buffer, int Len, SocketAddress& From);
  // One datagram to To, counted as output; -1 without a raw socket.
  int SendTo(const SocketAddress& To, const void* Data, int Len);

protected:
  void StateChanged(TSocketState OldState, TSocketState NewState) override;
};

// Sockets kept in address order (the services announcement keeps one per local address).
using TUDPSocketList = TSortedObjectList<TUDPSocket>;

}  // namespace ostravix
