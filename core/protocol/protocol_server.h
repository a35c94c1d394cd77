// TCustomQuorvaneProtocolServer: the command server. It listens on a TCP port and
// optionally a TLS port, keeps one connection object per accepted client in its connection
// manager, and tells its owner when clients come and go. It knows nothing of logins or of
// any particular command: servers derive their own server and connection classes.
//
// Threads: everything but the connections' sends runs on the thread that created the
// server, in its message loop. The manager's lock is re-entrant and guards the connection
// list against walks from that thread's timers; threads that only send on a connection
// never take it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/protocol/protocol_connection.h"
#include "core/net/socket_server.h"

namespace ostravix {

// The socket the listening server makes for each accepted client.
class TCustomQuorvaneProtocolServerClientSocket : public TServerSocketClient {};

class TClientConnectionManager {
public:
  using TConnection = TCustomQuorvaneProtocolServerClientConnection;
  // The "virtual constructor" of the connection class.
  using TConnectionClass = std::function<std::unique_ptr<TConnection>(DataSocket* ClientSocket)>;

  TClientConnectionManager();
  ~TClientConnectionManager();
  TClientConnectionManager(const TClientConnectionManager&) = delete;
  TClientConnectionManager& operator=(const TClientConnectionManager&) = delete;

  // Makes the connection of each accepted socket; the base connection by default.
  TConnectionClass ConnectionClass;
  template <class T>
  void SetConnectionClass() {
    ConnectionClass = [](DataSocket* socket) { return std::make_unique<T>(socket); };
  }

  // Under the lock. nullptr when the socket already has a connection.
  TConnection* CreateConnection(DataSocket* ClientSocket);
  // No lock of its own: the caller holds Lock.
  TConnection* LocateConnection(const DataSocket* ClientSocket) const;
  // Under the lock: removes the socket's connection and frees it (after the dispatch in
  // progress on it, when there is one).
  void ReleaseConnection(const DataSocket* ClientSocket);
  // Under the lock: frees every connection.
  void ClearConnections();

  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }
  void lock() { Lock(); }
  void unlock() { Unlock(); }
  // No lock of their own. GetConnection answers nullptr out of range.
  int GetCount() const { return static_cast<int>(connections_.size()); }
  TConnection* GetConnection(int Index) const;

private:
  std::vector<std::unique_ptr<TConnection>> connections_;
  std::recursive_mutex lock_;
};

class TCustomQuorvaneProtocolServer {
public:
  using TConnection = TCustomQuorvaneProtocolServerClientConnection;

  TCustomQuorvaneProtocolServer();
  // Frees the socket server (closing every client without events), then the connections.
  virtual ~TCustomQuorvaneProtocolServer();
  TCustomQuorvaneProtocolServer(const TCustomQuorvaneProtocolServer&) = delete;
  TCustomQuorvaneProtocolServer& operator=(const TCustomQuorvaneProtocolServer&) = delete;

  // The ports SetActive(true) listens on; SSLPort 0 or less: no TLS listener.
  int Port = 0;
  int SSLPort = 0;
  // The largest frame accepted from a client; applies to connections accepted afterwards.
  size_t MaxFrameSize = kDefaultMaxCommandFrameSize;

  bool Active() const { return active_; }
  // The same value does nothing. True listens on Port (and SSLPort); an error propagates
  // and leaves the server inactive. False stops listening; connected clients stay.
  void SetActive(bool Value);

  void SetConnectionClass(TClientConnectionManager::TConnectionClass Class);
  template <class T>
  void SetConnectionClass() {
    manager_.SetConnectionClass<T>();
  }

  // No lock of their own: callers that walk the connections hold LockConnections.
  int GetConnectionCount() const { return manager_.GetCount(); }
  TConnection* GetConnection(int Index) const { return manager_.GetConnection(Index); }
  void LockConnections() { manager_.Lock(); }
  void UnlockConnections() { manager_.Unlock(); }

  // The listening server (its listener ports tell where a port 0 went).
  TSocketServer& SocketServer() { return *socketServer_; }

  std::function<void(TCustomQuorvaneProtocolServer* Sender, AsyncSocket* ClientSocket, bool& Accept)>
      OnAcceptConnection;
  std::function<void(TCustomQuorvaneProtocolServer* Sender, TConnection* Connection)> OnClientConnected;
  std::function<void(TCustomQuorvaneProtocolServer* Sender, TConnection* Connection)> OnClientDisconnected;

protected:
  // Defaults: accept unless OnAcceptConnection refuses; fire the events.
  virtual bool AcceptConnection(AsyncSocket* ClientSocket);
  virtual void ClientConnected(TConnection* Connection);
  virtual void ClientDisconnected(TConnection* Connection);

private:
  void SocketClientConnect(AsyncSocket* ClientSocket, uint16_t Error);
  void SocketClientDisconnect(AsyncSocket* ClientSocket);

  TClientConnectionManager manager_;
  std::unique_ptr<TSocketServer> socketServer_;
  bool active_ = false;
};

}  // namespace ostravix
