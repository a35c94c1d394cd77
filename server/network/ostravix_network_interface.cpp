#include "server/network/ostravix_network_interface.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

#include "core/config/crypt.h"
#include "platform/async_socket.h"
#include "platform/memory_manager.h"
#include "server/commands/analytics_network_commands.h"
#include "server/network/ostravix_network_connection.h"
#include "server/service/ostravix.h"
#include "server/sessions/session_reaper.h"

namespace ostravix {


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

int TOstravixNetworkInterface::ConnectionsForDescriptors(uint64_t Limit) {
  const uint64_t room = Limit > 2 * kDescriptorReserve ? Limit - kDescriptorReserve : Limit / 2;
  return static_cast<int>(std::clamp<uint64_t>(room, 1, kMaxConnections));
}

namespace {

uint64_t DescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return limit.rlim_cur;
}

}  // namespace

TOstravixNetworkInterface::TOstravixNetworkInterface(TOstravix* Server, TOstravixNetworkInterfaceOptions Options)
    : MaxConnections(ConnectionsForDescriptors(DescriptorLimit())), server_(Server), options_(std::move(Options)) {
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
  {
    const TConnectionsLock lock(*this);
    for (int i = 0; i < GetConnectionCount(); ++i) {
      auto* connection = static_cast<TConnectionClass*>(GetConnection(i));
      connection->LineThrottle().Flush();
      if (connection->TicksSinceLastPong() <= kPongTimeout && !connection->LoginOverdue()) {
        connection->SendCommCommand<TCommCommandAnalyticsPing>();
      } else {
        connection->Close();
      }
    }
  }
  if (full_ && OpenConnections() < MaxConnections) ReportFull(false);
  if (std::exchange(trimWanted_, false)) {
    if (options_.TrimMemory) {
      options_.TrimMemory();
    } else {
      // Once the sessions let go so far are freed: they may still be going.
      AfterFreedSessions(TrimProcessMemoryInBackground);
    }
  }
}

TOstravixNetworkInterface::TConnectionClass* TOstravixNetworkInterface::LongestWaiting() const {
  for (int i = 0; i < GetConnectionCount(); ++i) {
    auto* connection = static_cast<TConnectionClass*>(GetConnection(i));
    if (connection->AuthenticationLevel() == aalNone && !connection->Leaving()) return connection;
  }
  return nullptr;
}

bool TOstravixNetworkInterface::AcceptConnection(AsyncSocket* ClientSocket) {
  if (!TCustomQuorvaneProtocolServer::AcceptConnection(ClientSocket)) return false;
  if (OpenConnections() < MaxConnections) {
    ReportFull(false);
    return true;
  }
  // Full. Whoever has not logged in yet makes room, longest-waiting first: clients log in
  // at once, so a crowd of connections that never do cannot keep one out.
  ReportFull(true);
  TConnectionClass* waiting = LongestWaiting();
  if (waiting == nullptr) {
    ++refused_;
    return false;
  }
  waiting->MakeRoom();
  ++leaving_;
  ++evicted_;
  return true;
}

void TOstravixNetworkInterface::ReportFull(bool Full) {
  if (Full == full_) return;
  full_ = Full;
  if (Full) {
    std::fprintf(stderr,
                 "Connections: %d open, the most this server takes (see the descriptor limit); connections that "
                 "have not logged in are closed to make room, and without one a new connection is refused\n",
                 OpenConnections());
    return;
  }
  std::fprintf(stderr, "Connections: below the limit again; %d closed to make room and %d refused meanwhile\n",
               evicted_, refused_);
  refused_ = evicted_ = 0;
}

void TOstravixNetworkInterface::ClientConnected(TConnection* Connection) {
  // The base has just given the connection the server's limit: that is the logged-in one.
  static_cast<TConnectionClass*>(Connection)->SetGrantedMaxFrameSize(MaxFrameSize);
  if (server_) Connection->MemoryBudget = &server_->MemoryBudget();
  TCustomQuorvaneProtocolServer::ClientConnected(Connection);
}

void TOstravixNetworkInterface::ClientDisconnected(TConnection* Connection) {
  auto* connection = static_cast<TConnectionClass*>(Connection);
  if (connection->Leaving()) --leaving_;
  // A peer that stopped reading may leave up to the socket's send cap of answers behind.
  const size_t unsent = connection->ClientSocket()->BufferedSendBytes();
  if (connection->SessionCount() > 0 || unsent >= kTrimAfterUnsentBytes) SessionsFreed();
  TCustomQuorvaneProtocolServer::ClientDisconnected(Connection);
}

}  // namespace ostravix
