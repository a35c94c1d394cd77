#include "server/network/ostravix_network_interface.h"

#include <memory>
#include <utility>

#include "core/config/crypt.h"
#include "platform/async_socket.h"
#include "server/commands/analytics_network_commands.h"
#include "server/network/ostravix_network_connection.h"

namespace ostravix {

using TConnectionClass = TOstravixNetworkInterfaceClientConnection;

namespace {

class TConnectionsLock {
public:
  explicit TConnectionsLock(TCustomQuorvaneProtocolServer& Server) : server_(Server) { server_.LockConnections(); }
  ~TConnectionsLock() { server_.UnlockConnections(); }
  TConnectionsLock(const TConnectionsLock&) = delete;
  TConnectionsLock& operator=(const TConnectionsLock&) = delete;

private:
  TCustomQuorvaneProtocolServer& server_;
};

}  // namespace

TOstravixNetworkInterface::TOstravixNetworkInterface(TOstravix* Server, TOstravixNetworkInterfaceOptions Options)
    : server_(Server), options_(std::move(Options)) {
  SetConnectionClass([this](DataSocket* socket) { return std::make_unique<TConnectionClass>(socket, *this); });
  keepAliveTimer_ = CreateSharedTimer();
  keepAliveTimer_->SetInterval(kKeepAliveInterval);
  keepAliveTimer_->SetOnTimer([this](TSharedTimer*) { KeepAlive(); });
  keepAliveTimer_->SetEnabled(true);
}

TOstravixNetworkInterface::~TOstravixNetworkInterface() {
  FreeSharedTimer(keepAliveTimer_);
  // The base frees the sockets before the connections: no session may still be sending.
  const TConnectionsLock lock(*this);
  for (int i = 0; i < GetConnectionCount(); ++i) {
    static_cast<TConnectionClass*>(GetConnection(i))->ClearSessions();
  }
}

String TOstravixNetworkInterface::NewToken() const {
  return options_.TokenSource ? options_.TokenSource() : GenerateRandomToken();
}

String TOstravixNetworkInterface::PeerAddress(DataSocket* ClientSocket) const {
  if (options_.PeerAddress) return options_.PeerAddress(ClientSocket);
  const auto* socket = dynamic_cast<const AsyncSocket*>(ClientSocket);
  return socket ? socket->GetPeerAddr() : String();
}

void TOstravixNetworkInterface::KeepAlive() {
  const TConnectionsLock lock(*this);
  for (int i = 0; i < GetConnectionCount(); ++i) {
    auto* connection = static_cast<TConnectionClass*>(GetConnection(i));
    if (connection->TicksSinceLastPong() <= kPongTimeout) {
      connection->SendCommCommand<TCommCommandAnalyticsPing>();
    } else {
      connection->Close();
    }
  }
}

void TOstravixNetworkInterface::ClientConnected(TConnection* Connection) {
  // The base has just given the connection the server's limit: that is the logged-in one.
  static_cast<TConnectionClass*>(Connection)->SetGrantedMaxFrameSize(MaxFrameSize);
  TCustomQuorvaneProtocolServer::ClientConnected(Connection);
}

}  // namespace ostravix
