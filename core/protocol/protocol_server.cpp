/*
 * Keeps one connection per accepted socket and wires the socket server's events to them. The
 * manager holds its connections in a list under its lock, makes each through ConnectionClass, and
 * frees each through TConnection::Free, so one released during a dispatch lives until that
 * dispatch ends. The server listens or closes through SetActive. On connect it makes a connection
 * or closes the socket. On disconnect it tells the owner, then releases the connection.
 */
#include "core/protocol/protocol_server.h"

#include <algorithm>

#include "core/config/tcpip_config.h"

namespace ostravix {

// --- connection manager ----------------------------------------------------------------

TClientConnectionManager::TClientConnectionManager() { SetConnectionClass<TConnection>(); }

TClientConnectionManager::~TClientConnectionManager() { ClearConnections(); }

// The lock is held across the lookup and the insertion, so a socket never gets a second
// connection; a duplicate answers nullptr.
TClientConnectionManager::TConnection* TClientConnectionManager::CreateConnection(DataSocket* ClientSocket) {
  std::lock_guard guard(lock_);
  if (LocateConnection(ClientSocket)) return nullptr;
  connections_.push_back(ConnectionClass(ClientSocket));
  return connections_.back().get();
}

TClientConnectionManager::TConnection* TClientConnectionManager::LocateConnection(
    const DataSocket* ClientSocket) const {
  for (const auto& c : connections_) {
    if (c->ClientSocket() == ClientSocket) return c.get();
  }
  return nullptr;
}

void TClientConnectionManager::ReleaseConnection(const DataSocket* ClientSocket) {
  std::lock_guard guard(lock_);
  auto it = std::find_if(connections_.begin(), connections_.end(),
                         [&](const auto& c) { return c->ClientSocket() == ClientSocket; });
  if (it == connections_.end()) return;
  // Moved out of the list before erasing, so that Free alone decides when it is destroyed: at
  // once, or after the dispatch in progress.
  std::unique_ptr<TConnection> released = std::move(*it);
  connections_.erase(it);
  TConnection::Free(std::move(released));
}

void TClientConnectionManager::ClearConnections() {
  std::lock_guard guard(lock_);
  // Taking the whole list out and clearing it leaves the manager empty before any connection is
  // freed.
  std::vector<std::unique_ptr<TConnection>> all = std::move(connections_);
  connections_.clear();
  for (auto& c : all) TConnection::Free(std::move(c));
}

TClientConnectionManager::TConnection* TClientConnectionManager::GetConnection(int Index) const {
  if (Index < 0 || Index >= GetCount()) return nullptr;
  return connections_[size_t(Index)].get();
}

// --- server ------------------------------------------------------------------------------

TCustomQuorvaneProtocolServer::TCustomQuorvaneProtocolServer() : socketServer_(std::make_unique<TSocketServer>()) {
  TSocketServer& s = *socketServer_;
  s.ClientClass = [] { return std::make_unique<TCustomQuorvaneProtocolServerClientSocket>(); };
  s.OnClientConnect = [this](AsyncSocketServer*, AsyncSocket* c, uint16_t e) { SocketClientConnect(c, e); };
  s.OnClientDisconnect = [this](AsyncSocketServer*, AsyncSocket* c, uint16_t) { SocketClientDisconnect(c); };
  s.OnError = [](AsyncSocketServer*, uint16_t) {};
  // A failing handler must not cost the client its connection.
  s.OnBgException = [](AsyncSocketServer*, const std::exception&, bool& CanClose) { CanClose = false; };
}

TCustomQuorvaneProtocolServer::~TCustomQuorvaneProtocolServer() {
  // The socket server and its sockets go first, then the connections; a connection does not touch
  // its socket once destroyed, so this order holds.
  socketServer_.reset();
  manager_.ClearConnections();
}

void TCustomQuorvaneProtocolServer::SetActive(bool Value) {
  if (Value == active_) return;
  if (Value) {
    socketServer_->Port = Port;
    // A negative SSLPort is passed on as 0.
    socketServer_->SSLPort = SSLPort > 0 ? SSLPort : 0;
    socketServer_->StartListen();
  } else {
    socketServer_->Close();
  }
  // Set only after StartListen or Close returns, so a call that raises leaves active_ as it was.
  active_ = Value;
}

void TCustomQuorvaneProtocolServer::SetConnectionClass(TClientConnectionManager::TConnectionClass Class) {
  manager_.ConnectionClass = std::move(Class);
}

bool TCustomQuorvaneProtocolServer::AcceptConnection(AsyncSocket* ClientSocket) {
  bool accept = true;
  if (OnAcceptConnection) OnAcceptConnection(this, ClientSocket, accept);
  return accept;
}

void TCustomQuorvaneProtocolServer::ClientConnected(TConnection* Connection) {
  if (OnClientConnected) OnClientConnected(this, Connection);
}

void TCustomQuorvaneProtocolServer::ClientDisconnected(TConnection* Connection) {
  if (OnClientDisconnected) OnClientDisconnected(this, Connection);
}

void TCustomQuorvaneProtocolServer::SocketClientConnect(AsyncSocket* ClientSocket, uint16_t Error) {
  // A failed connect makes no connection.
  if (Error != 0) return;
  if (!TCPIPConfig().UseNagleAlgorithm) ClientSocket->SetTcpNoDelay(true);
  // A hook or connection constructor that raises must not leave the socket open without a
  // connection: nobody would read it, ping it or close it.
  TConnection* connection = nullptr;
  try {
    if (AcceptConnection(ClientSocket)) connection = manager_.CreateConnection(ClientSocket);
  } catch (...) {
  }
  // With no connection, the socket is closed unless it already has one: the hook refused it,
  // raised, or the constructor raised.
  if (!connection) {
    if (!manager_.LocateConnection(ClientSocket)) ClientSocket->Close();
    return;
  }
  // Copied before ClientConnected, so the handler sees the server's limit and may change it for
  // this connection.
  connection->MaxFrameSize = MaxFrameSize;
  ClientConnected(connection);
}

void TCustomQuorvaneProtocolServer::SocketClientDisconnect(AsyncSocket* ClientSocket) {
  // The manager stays locked across the lookup, the handler and the release, so no other release
  // can free the connection in between.
  std::lock_guard guard(manager_);
  TConnection* connection = manager_.LocateConnection(ClientSocket);
  if (!connection) return;
  // A failing handler must not keep the connection alive.
  try {
    ClientDisconnected(connection);
  } catch (...) {
  }
  manager_.ReleaseConnection(ClientSocket);
}

}  // namespace ostravix
