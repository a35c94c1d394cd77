// TSocketServer: the listening server of the command protocol, on a plain port and an
// optional TLS port, over IPv4 and (when the system has it) IPv6; TServerSocketClient: the
// socket it makes for each accepted connection.
//
// Both count every byte into the traffic counters. Accepted sockets get TCP_NODELAY unless
// the Nagle setting is on. All events run on the thread that created the server.
#pragma once

#include <functional>
#include <memory>

#include "platform/async_socket.h"
#include "platform/async_socket_server.h"

namespace ostravix {

class TServerSocketClient : public AsyncSocket {
protected:
  void TrafficIn(int bytes) override;
  void TrafficOut(int bytes) override;
};

class TSocketServer : public AsyncSocketServer {
public:
  int Port = 0;
  int SSLPort = 0;  // 0: no TLS listener

  // Makes the socket of each accepted connection (the client class); a plain
  // TServerSocketClient when unset.
  std::function<std::unique_ptr<TServerSocketClient>()> ClientClass;

  // (Re)starts listening: Port on 0.0.0.0 and, with IPv6, on "::"; SSLPort likewise with
  // TLS when > 0, with a TLS context made on the first such start (SslContext). Raises
  // ESocketError, listening nowhere, when one endpoint fails.
  void StartListen();

protected:
  std::unique_ptr<AsyncSocket> CreateClient() override;
};

}  // namespace ostravix
