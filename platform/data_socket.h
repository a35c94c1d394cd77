// DataSocket: what the user of a connected socket reads, writes and hears. The socket
// layer's sockets implement it; a protocol can be tested over a fake that does, without a
// network.
//
// Threads: a socket belongs to the thread whose MessageLoop it was created on. Its events
// run there, and Receive and Close are called there. Send, State and CloseDelayed may be
// called from any thread.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>

namespace ostravix {

// Socket states, numbered as the system has always numbered them.
enum TSocketState : uint8_t {
  ssInvalid = 0,
  ssOpened = 1,
  ssBound = 2,
  ssConnecting = 3,
  ssSocksConnected = 4,
  ssConnected = 5,
  ssAccepting = 6,
  ssListening = 7,
  ssClosed = 8,
};

class DataSocket {
public:
  virtual ~DataSocket() = default;

  // Owner thread. Reads up to Len bytes: > 0 bytes read; 0 the peer has closed; -1 nothing
  // to read now, or an error (the socket's last error tells which).
  virtual int Receive(void* Buffer, int Len) = 0;
  // Any thread. Takes all Len bytes at once: they reach the peer whole and in order,
  // never interleaved with the bytes of another Send. Returns Len; 0 for Len <= 0; -1 when
  // the socket is not connected or its connection broke. Never raises and never signals.
  virtual int Send(const void* Data, int Len) = 0;
  // Any thread.
  virtual TSocketState State() const = 0;
  // Owner thread: closes now.
  virtual void Close() = 0;
  // Any thread: closes once control is back in the owner's loop; the closed event follows.
  virtual void CloseDelayed() = 0;
  // Owner thread. Paused, the socket raises no data events and reads or drops nothing, even
  // once the peer has closed; resuming brings the events back for whatever waits. A socket
  // that cannot pause ignores it.
  virtual void SetReceivePaused(bool Paused) { (void)Paused; }
  // Any thread. Bytes taken by Send and not written to the network yet; 0 for a socket that
  // does not keep them.
  virtual size_t BufferedSendBytes() const { return 0; }
  // Owner thread. Bytes taken by Send that will never reach the peer: what a close, or a
  // broken connection, dropped unsent since the connection began; 0 for a socket that does
  // not keep them. Who learns of a close after the socket has dropped its queue (a close
  // of its own) reads here what BufferedSendBytes held.
  virtual size_t DroppedSendBytes() const { return 0; }

  // Events; set on the owner thread, fired there. A handler may close or destroy the
  // socket, except a socket owned by a server, which the server frees itself.
  std::function<void(DataSocket* Sender, uint16_t ErrCode)> OnDataAvailable;
  // Bytes the owner thread has just written to the network.
  std::function<void(DataSocket* Sender, int BytesSent)> OnSendData;
  // The send queue has run empty after the owner thread wrote from it.
  std::function<void(DataSocket* Sender, uint16_t ErrCode)> OnDataSent;
  // A write from the queue failed: the connection broke (its close follows).
  std::function<void(DataSocket* Sender)> OnError;
  // An exception left a handler of this socket; CanClose (true at first) says whether the
  // socket is then closed.
  std::function<void(DataSocket* Sender, const std::exception& E, bool& CanClose)> OnBgException;
};

}  // namespace ostravix
