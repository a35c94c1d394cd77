// TOstravixNetworkInterface: the analytics server's listening protocol server. Each accepted
// client gets a TOstravixNetworkInterfaceClientConnection; a keep-alive every 5 s pings every
// connection whose last pong is at most 30 s old and closes the others (a delayed close), so
// a silent client goes after 30 to 35 s, logged in or not.
//
// Threads: created, used and freed on the service thread, whose loop serves its sockets and
// timers. Destruction first frees every connection's sessions, waiting for running turns,
// so no session worker sends on a socket that the base then frees.
#pragma once

#include <cstdint>
#include <functional>

#include "core/base/types.h"
#include "core/protocol/protocol_server.h"
#include "core/threading/shared_timer.h"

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
};

class TOstravixNetworkInterface : public TCustomQuorvaneProtocolServer {
public:
  static constexpr int kKeepAliveInterval = 5000;
  // A connection whose last pong is older is closed at the keep-alive.
  static constexpr uint32_t kPongTimeout = 30000;

  // Server: the server object whose configuration, health and settings the connections
  // serve; without one, administrator logins are refused and health carries no samples.
  explicit TOstravixNetworkInterface(TOstravix* Server, TOstravixNetworkInterfaceOptions Options = {});
  ~TOstravixNetworkInterface() override;

  TOstravix* Server() const { return server_; }
  const TOstravixNetworkInterfaceOptions& Options() const { return options_; }
  String NewToken() const;
  String PeerAddress(DataSocket* ClientSocket) const;

  // The keep-alive timer's work, under the connection lock.
  void KeepAlive();

protected:
  void ClientConnected(TConnection* Connection) override;

private:
  TOstravix* const server_;
  const TOstravixNetworkInterfaceOptions options_;
  TSharedTimer* keepAliveTimer_ = nullptr;
};

}  // namespace ostravix
