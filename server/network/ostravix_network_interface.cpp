/*
 * Derives the interface's limits from the process's descriptor limit and the registry shares, then
 * accepts each client, closing a connection that has not logged in when the server or the client's
 * address is at its limit. A five-second shared timer pings the connections that keep up and
 * closes the rest, ends a connection-limit episode and asks for a heap trim. Connection counts
 * (leaving, control level, per address) are kept in step by MakeRoom, LevelChanged and
 * ClientDisconnected. Destruction withdraws every connection's sessions before clearing any.
 */
#include "server/network/ostravix_network_interface.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "core/config/config.h"
#include "core/config/crypt.h"
#include "platform/async_socket.h"
#include "platform/memory_manager.h"
#include "server/commands/analytics_network_commands.h"
#include "server/network/ostravix_network_connection.h"
#include "server/service/ostravix.h"
#include "server/sessions/session_reaper.h"

namespace ostravix {


namespace {

// Holds the server's connection lock for its scope and releases it on every exit; it cannot be
// copied, so the lock is released once.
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
  // Subtracting only when the limit exceeds twice the reserve leaves more than half of it. For
  // example, 1024 gives 768, 400 gives 200, and UINT64_MAX gives more than 4096, which is clamped
  // to 4096; 0 gives 0, which is clamped to 1.
  const uint64_t room = Limit > 2 * kDescriptorReserve ? Limit - kDescriptorReserve : Limit / 2;
  return static_cast<int>(std::clamp<uint64_t>(room, 1, kMaxConnections));
}

int TOstravixNetworkInterface::ShareOf(int Limit, int Percent) {
  // The product is taken in 64 bits so Limit * Percent cannot overflow int. For example,
  // ShareOf(768, 50) = 384, and ShareOf(1, 50) rounds down to 0, which is raised to 1.
  return std::max(1, static_cast<int>(int64_t{Limit} * Percent / 100));
}

namespace {

uint64_t DescriptorLimit() {
  rlimit limit{};
  // A failed query or an unlimited soft limit counts as no limit, so ConnectionsForDescriptors
  // falls back to kMaxConnections.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
  return limit.rlim_cur;
}

int AddressShareSetting(const char* Value) {
  const int32_t percent = ReadRegistryInteger(TOstravixNetworkInterface::kClientLimitsKey, Value,
                                              TOstravixNetworkInterface::kDefaultAddressShare);
  // A registry value outside 1 to 100 is held to the nearer end, so a share is never zero or above
  // the whole.
  return std::clamp(percent, 1, 100);
}

}  // namespace

TOstravixNetworkInterface::TOstravixNetworkInterface(TOstravix* Server, TOstravixNetworkInterfaceOptions Options)
    : MaxConnections(ConnectionsForDescriptors(DescriptorLimit())),
      AddressConnectionShare(AddressShareSetting(kAddressConnectionShareValue)),
      AddressSessionShare(AddressShareSetting(kAddressSessionShareValue)),
      AddressMemoryShare(AddressShareSetting(kAddressMemoryShareValue)),
      server_(Server),
      options_(std::move(Options)) {
  // Each accepted socket becomes a connection bound to this interface, which supplies its options,
  // token and frame limit.
  SetConnectionClass([this](DataSocket* socket) { return std::make_unique<TConnectionClass>(socket, *this); });
  keepAliveTimer_ = CreateSharedTimer();
  keepAliveTimer_->SetInterval(kKeepAliveInterval);
  keepAliveTimer_->SetOnTimer([this](TSharedTimer*) { KeepAlive(); });
  keepAliveTimer_->SetEnabled(true);
}

TOstravixNetworkInterface::~TOstravixNetworkInterface() {
  FreeSharedTimer(keepAliveTimer_);
  // The base frees the sockets before the connections: no session may still be sending.
  // Every connection's sessions stop first, so that while one connection's running turns
  // are waited for, no other connection's start.
  const TConnectionsLock lock(*this);
  for (int i = 0; i < GetConnectionCount(); ++i) {
    static_cast<TConnectionClass*>(GetConnection(i))->WithdrawSessions();
  }
  for (int i = 0; i < GetConnectionCount(); ++i) {
    static_cast<TConnectionClass*>(GetConnection(i))->ClearSessions();
  }
}

String TOstravixNetworkInterface::NewToken() const {
  // A test's token source replaces the random challenge when one is set.
  return options_.TokenSource ? options_.TokenSource() : GenerateRandomToken();
}

String TOstravixNetworkInterface::PeerAddress(DataSocket* ClientSocket) const {
  if (options_.PeerAddress) return options_.PeerAddress(ClientSocket);
  // A socket that is not an AsyncSocket has no peer address here and yields an empty string.
  const auto* socket = dynamic_cast<const AsyncSocket*>(ClientSocket);
  return socket ? socket->GetPeerAddr() : String();
}

String TOstravixNetworkInterface::ClientKey(DataSocket* ClientSocket) const {
  return ClientAddressKey(PeerAddress(ClientSocket));
}

TClientAddressHold TOstravixNetworkInterface::HoldClientAddress(DataSocket* ClientSocket) {
  // The address's session cap is its percentage of the overall session maximum, fixed when the
  // address's entry is made; for example, a maximum of 100 at 50 percent gives 50.
  return TClientAddressHold(addresses_, ClientKey(ClientSocket), ShareOf(sessions_->Max, AddressSessionShare));
}

void TOstravixNetworkInterface::LevelChanged(TOstravixAuthenticationLevel From, TOstravixAuthenticationLevel To) {
  // The bools count as 0 or 1, so entering control adds one, leaving it subtracts one, and control
  // to control changes nothing.
  control_ += (To == aalControl) - (From == aalControl);
}

int TOstravixNetworkInterface::MaxControlConnections() const {
  // The administrators' room is at most half the limit; for example, 768 gives 766, while a limit
  // of 1 keeps all 1, because min(2, 0) is 0.
  return MaxConnections - std::min(kAdministratorRoom, MaxConnections / 2);
}

void TOstravixNetworkInterface::KeepAlive() {
  // The interface's held-back lines go out first, then each connection's, so a throttle's summary
  // is not delayed by a silent period.
  lines_.Flush();
  {
    const TConnectionsLock lock(*this);
    for (int i = 0; i < GetConnectionCount(); ++i) {
      auto* connection = static_cast<TConnectionClass*>(GetConnection(i));
      connection->LineThrottle().Flush();
      // A late pong and an overdue login both close the connection, even one that keeps answering
      // pings.
      if (connection->TicksSinceLastPong() <= kPongTimeout && !connection->LoginOverdue()) {
        connection->SendCommCommand<TCommCommandAnalyticsPing>();
      } else {
        connection->Close();
      }
    }
  }
  // The full episode ends at a keep-alive only if an acceptance below the limit has not already
  // ended it.
  if (full_ && OpenConnections() < MaxConnections) ReportFull(false);
  // The flag is cleared as it is read, so the trim is asked for at most once per keep-alive.
  if (std::exchange(trimWanted_, false)) {
    // Once the sessions let go so far are freed: they may still be going.
    AfterFreedSessions(options_.TrimMemory ? options_.TrimMemory : TrimProcessMemoryInBackground);
  }
}

TOstravixNetworkInterface::TConnectionClass* TOstravixNetworkInterface::LongestWaiting(
    const TClientAddress* Address) const {
  // Returns the first match in the base's connection order; connections already closed to make
  // room are skipped, so one is not evicted twice.
  for (int i = 0; i < GetConnectionCount(); ++i) {
    auto* connection = static_cast<TConnectionClass*>(GetConnection(i));
    if (connection->AuthenticationLevel() == aalNone && !connection->Leaving() &&
        (Address == nullptr || &connection->ClientAddress() == Address)) {
      return connection;
    }
  }
  return nullptr;
}

void TOstravixNetworkInterface::MakeRoom(TConnectionClass& Connection) {
  Connection.MakeRoom();
  // The counts exclude the connection from OpenConnections and its address's open count until
  // ClientDisconnected reverses them; evicted_ feeds the episode's closing line.
  ++Connection.ClientAddress().Leaving;
  ++leaving_;
  ++evicted_;
}

bool TOstravixNetworkInterface::AcceptConnection(AsyncSocket* ClientSocket) {
  // A socket the base refuses is refused before any limit is checked.
  if (!TCustomQuorvaneProtocolServer::AcceptConnection(ClientSocket)) return false;
  // An address at its share makes room among its own connections: a crowd from one address
  // never closes another's. (A share of all is the limit itself.)
  const int share = ShareOf(MaxConnections, AddressConnectionShare);
  if (TClientAddress* address = addresses_->Find(ClientKey(ClientSocket))) {
    // A share of 100 percent equals MaxConnections and is left to the overall limit. For example,
    // 384 of 768 at 50 percent means the address is at its share.
    if (share < MaxConnections && address->Open() >= share) return RoomMadeAtShare(*address);
  }
  if (OpenConnections() < MaxConnections) {
    // Being below the limit ends any full episode that is under way.
    ReportFull(false);
    return true;
  }
  return RoomMadeAtLimit();
}

bool TOstravixNetworkInterface::RoomMadeAtLimit() {
  // Whoever has not logged in yet makes room, longest-waiting first: clients log in at
  // once, so a crowd of connections that never do cannot keep one out.
  ReportFull(true);
  TConnectionClass* waiting = LongestWaiting();
  if (waiting == nullptr) {
    ++refused_;
    return false;
  }
  MakeRoom(*waiting);
  return true;
}

bool TOstravixNetworkInterface::RoomMadeAtShare(TClientAddress& Address) {
  TConnectionClass* waiting = LongestWaiting(&Address);
  Address.Lines->Line("connections of one address",
                      "Connections: " + Address.Address + " has " + std::to_string(Address.Open()) +
                          " open, its share of the server's " + std::to_string(MaxConnections) +
                          "; its connections that have not logged in are closed to make room, and without one its "
                          "new connection is refused");
  if (waiting == nullptr) return false;
  MakeRoom(*waiting);
  return true;
}

void TOstravixNetworkInterface::ReportFull(bool Full) {
  // Only a change of state prints, so an episode gives one line at its start and one at its end.
  if (Full == full_) return;
  full_ = Full;
  if (Full) {
    lines_.Line("connection limit reached",
                "Connections: " + std::to_string(OpenConnections()) +
                    " open, the most this server takes (see the descriptor limit); connections that have not logged "
                    "in are closed to make room, and without one a new connection is refused");
    return;
  }
  // What a line held back would have told goes with the next one out.
  if (lines_.Line("connection limit left", "Connections: below the limit again; " + std::to_string(evicted_) +
                                               " closed to make room and " + std::to_string(refused_) +
                                               " refused meanwhile")) {
    // The counters are reset only when the line was printed; otherwise they keep accumulating into
    // the next line that is printed.
    refused_ = evicted_ = 0;
  }
}

void TOstravixNetworkInterface::ClientConnected(TConnection* Connection) {
  auto* connection = static_cast<TConnectionClass*>(Connection);
  // The base has just given the connection the server's limit: that is the logged-in one.
  connection->SetGrantedMaxFrameSize(MaxFrameSize);
  // Without a server object a connection gets no memory budget.
  if (server_) connection->MemoryBudget = &server_->MemoryBudget();
  TCustomQuorvaneProtocolServer::ClientConnected(Connection);
}

void TOstravixNetworkInterface::ClientDisconnected(TConnection* Connection) {
  auto* connection = static_cast<TConnectionClass*>(Connection);
  TClientAddress& address = connection->ClientAddress();
  // Undoes MakeRoom's counts for a connection that was closed to make room.
  if (connection->Leaving()) {
    --leaving_;
    --address.Leaving;
  }
  connection->ReleaseClientAddress();
  // Lowers the control count if the connection left at the control level.
  LevelChanged(connection->AuthenticationLevel(), aalNone);
  // A peer that stopped reading may leave up to the socket's send cap of answers behind:
  // still queued when the peer hung up, dropped already when the server closed.
  const DataSocket& socket = *connection->ClientSocket();
  const size_t unsent = socket.BufferedSendBytes() + socket.DroppedSendBytes();
  // A trim is wanted when sessions went with the connection or at least 1 MiB of answers was never
  // sent.
  if (connection->SessionCount() > 0 || unsent >= kTrimAfterUnsentBytes) SessionsFreed();
  TCustomQuorvaneProtocolServer::ClientDisconnected(Connection);
}

}  // namespace ostravix
