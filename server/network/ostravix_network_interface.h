// TOstravixNetworkInterface: the analytics server's listening protocol server. Each accepted
// client gets a TOstravixNetworkInterfaceClientConnection; a keep-alive every 5 s pings every
// connection whose last pong is at most 30 s old and closes the others (a delayed close), so
// a silent client goes after 30 to 35 s, logged in or not. A connection that has not logged
// in within kLoginDeadline of connecting (or of losing its level) is closed at the same
// tick, whatever it answers.
//
// What clients may hold, since a control login needs no secret: MaxConnections connections
// (below the process's descriptor limit, keeping a reserve for everything else); at the
// limit the longest-waiting connection that has not logged in is closed to make room for a
// new one, and without one the new one is refused (each such episode is one stderr line when
// it begins and one when it ends, through a line throttle). The last kAdministratorRoom of
// them are kept for administrators: a control login beyond the rest closes its connection.
// Sessions: the caps of analytics_sessions_manager.h, per connection and over the
// interface's connections. A client is its address (client_address.h): one address holds
// at most AddressConnectionShare percent of the connections (at its share, its own
// longest-waiting connection makes room, or its new one is refused) and
// AddressSessionShare percent of the sessions in all; its sessions claim at most
// AddressMemoryShare percent of the memory budget. An IPv6 client is its /64. Memory the sessions held, or the answers
// queued for a peer that left without reading them, goes back to the system from the next
// keep-alive after it is freed (a trim of the heaps on a thread of its own, asked for at
// most once per keep-alive).
//
// Threads: created, used and freed on the service thread, whose loop serves its sockets and
// timers. Destruction first lets every connection's sessions go, waiting for running turns,
// so no session worker sends on a socket that the base then frees; no session starts a turn
// once it has begun, so a stop waits for one turn at most.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/base/line_throttle.h"
#include "core/base/types.h"
#include "core/protocol/protocol_server.h"
#include "core/threading/shared_timer.h"
#include "server/commands/analytics_types.h"
#include "server/network/client_address.h"
#include "server/sessions/analytics_sessions_manager.h"

namespace ostravix {

class TOstravix;
class TOstravixNetworkInterfaceClientConnection;

// What tests replace.
struct TOstravixNetworkInterfaceOptions {
  // Each connection's challenge; GenerateRandomToken when empty.
  std::function<String()> TokenSource;
  // The address a client connects from, asked at each login; the socket's peer address
  // when empty.
  std::function<String(DataSocket* ClientSocket)> PeerAddress;
  // Gives freed heap memory back to the system (TrimProcessMemoryInBackground when empty);
  // called once the sessions let go so far are freed, whichever it is.
  std::function<void()> TrimMemory;
};

class TOstravixNetworkInterface : public TCustomQuorvaneProtocolServer {
public:
  using TConnectionClass = TOstravixNetworkInterfaceClientConnection;
  static constexpr int kKeepAliveInterval = 5000;
  // A connection whose last pong is older is closed at the keep-alive.
  static constexpr uint32_t kPongTimeout = 30000;
  // A connection without a level this long is closed at the keep-alive.
  static constexpr uint32_t kLoginDeadline = 30000;
  // Descriptors kept for all but client connections (listeners, timers, announcement
  // sockets, files, libraries, and the connections a burst takes before the evicted ones
  // are gone), and the most connections whatever the descriptor limit.
  static constexpr uint64_t kDescriptorReserve = 256;
  static constexpr int kMaxConnections = 4096;
  // The connection limit under a descriptor limit: the limit less the reserve, at most
  // kMaxConnections; half a limit too small for the reserve.
  static int ConnectionsForDescriptors(uint64_t Limit);
  // Connections a control login may not take: kept for administrators (at most half the
  // connection limit).
  static constexpr int kAdministratorRoom = 2;
  // The settings of the shares of one address, in percent of the connection limit, of the
  // sessions in all and of the memory budget: HKEY_LOCAL_MACHINE (else HKEY_CURRENT_USER)
  // key kClientLimitsKey, Integers kAddressConnectionShareValue, kAddressSessionShareValue
  // and kAddressMemoryShareValue; absent gives kDefaultAddressShare, and a value is held to
  // 1 to 100. Read when the interface is made.
  static constexpr const char* kClientLimitsKey = "Software\\Quorvane Analytics\\Limits";
  static constexpr const char* kAddressConnectionShareValue = "AddressConnectionShare";
  static constexpr const char* kAddressSessionShareValue = "AddressSessionShare";
  static constexpr const char* kAddressMemoryShareValue = "AddressMemoryShare";
  static constexpr int kDefaultAddressShare = 50;
  // Percent of Limit, at least 1.
  static int ShareOf(int Limit, int Percent);

  // Server: the server object whose configuration, health and settings the connections
  // serve; without one, administrator logins are refused and health carries no samples.
  explicit TOstravixNetworkInterface(TOstravix* Server, TOstravixNetworkInterfaceOptions Options = {});
  ~TOstravixNetworkInterface() override;

  TOstravix* Server() const { return server_; }
  const TOstravixNetworkInterfaceOptions& Options() const { return options_; }
  String NewToken() const;
  String PeerAddress(DataSocket* ClientSocket) const;

  // The keep-alive timer's work, under the connection lock; then the trim, when wanted.
  void KeepAlive();

  // The most connections at once; from RLIMIT_NOFILE when the interface is made. Service
  // thread.
  int MaxConnections;
  // Connections accepted and not closed to make room.
  int OpenConnections() const { return GetConnectionCount() - leaving_; }
  // The shares of one address, in percent: of MaxConnections, and of the sessions in all
  // (for addresses whose first connection comes from now on). From the registry.
  int AddressConnectionShare;
  int AddressSessionShare;
  // And of the memory budget (server/service), which its sessions' claims take while they
  // live; read at each claim.
  int AddressMemoryShare;
  // The caps of the sessions of connections accepted from now on, and of all together.
  int MaxSessionsPerConnection = kMaxSessionsPerConnection;
  TSessionTally& Sessions() { return *sessions_; }
  const std::shared_ptr<TSessionTally>& SharedSessions() const { return sessions_; }
  // A place in the entry of the client ClientSocket connects from, made for its first
  // connection; ClientKey is that client's key (ClientAddressKey).
  String ClientKey(DataSocket* ClientSocket) const;
  TClientAddressHold HoldClientAddress(DataSocket* ClientSocket);
  const TClientAddresses& ClientAddresses() const { return *addresses_; }
  // A connection's level changes (service thread).
  void LevelChanged(TOstravixAuthenticationLevel From, TOstravixAuthenticationLevel To);
  // The connections a control login may take: MaxConnections less those kept for
  // administrators. A control login now would take one kept for them.
  int MaxControlConnections() const;
  bool ControlRoomTaken() const { return control_ >= MaxControlConnections(); }
  // Sessions were freed: the heap is trimmed at the next keep-alive.
  void SessionsFreed() { trimWanted_ = true; }
  // So was a buffer that a large frame grew: the same.
  void MemoryFreed() { trimWanted_ = true; }
  // A connection that leaves this much unsent has the heap trimmed as well.
  static constexpr size_t kTrimAfterUnsentBytes = size_t(1) << 20;

protected:
  bool AcceptConnection(AsyncSocket* ClientSocket) override;
  void ClientConnected(TConnection* Connection) override;
  void ClientDisconnected(TConnection* Connection) override;

private:
  // The connection that has waited longest without a level and is not leaving yet; of
  // Address alone when given.
  TConnectionClass* LongestWaiting(const TClientAddress* Address = nullptr) const;
  // Closes it to make room for a new connection.
  void MakeRoom(TConnectionClass& Connection);
  // At the connection limit: whoever has not logged in makes room; answers whether one did.
  bool RoomMadeAtLimit();
  // The address is at its share: one of its own that has not logged in makes room.
  bool RoomMadeAtShare(TClientAddress& Address);
  void ReportFull(bool Full);

  TOstravix* const server_;
  const TOstravixNetworkInterfaceOptions options_;
  TSharedTimer* keepAliveTimer_ = nullptr;
  const std::shared_ptr<TSessionTally> sessions_ = std::make_shared<TSessionTally>();
  // Shared with the connections' holds, which may outlive it as the base frees them.
  const std::shared_ptr<TClientAddresses> addresses_ = std::make_shared<TClientAddresses>();
  int leaving_ = 0;  // closed to make room, not released yet
  int control_ = 0;  // connections at the control level
  // The interface's own lines (the connection limit's episodes).
  TLineThrottle lines_;
  bool trimWanted_ = false;
  // The episode at the connection limit: under way, and what it refused and closed.
  bool full_ = false;
  int refused_ = 0;
  int evicted_ = 0;
};

}  // namespace ostravix
