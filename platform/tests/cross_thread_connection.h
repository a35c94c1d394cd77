// A connection whose two ends live on different threads: a server on the test thread (its
// loop pumped by the test) and a client socket owned by another thread's loop, so that
// the test's own threads can send on a socket they do not own. Optionally over TLS.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/async_socket.h"
#include "platform/async_socket_server.h"
#include "platform/tests/socket_test_support.h"

namespace ostravix::testing_support {

class CrossThreadConnection {
public:
  // With contexts, the server's endpoint speaks TLS and the client verifies "localhost".
  explicit CrossThreadConnection(std::shared_ptr<TlsContext> serverTls = nullptr,
                                 std::shared_ptr<TlsContext> clientTls = nullptr) {
    server.SslContext = serverTls;
    server.Endpoints = {{"127.0.0.1", "0", serverTls != nullptr}};
    server.OnClientConnect = [this](AsyncSocketServer*, AsyncSocket* c, uint16_t) { accepted = c; };
    server.OnClientDisconnect = [this](AsyncSocketServer*, AsyncSocket*, uint16_t) { ++disconnects; };
    server.Listen();
    const std::string port = std::to_string(server.ListenerPort(0));
    client = owner.OnOwner([port, clientTls] {
      auto* socket = new AsyncSocket();
      socket->Addr = "127.0.0.1";
      socket->Port = port;
      if (clientTls) socket->SetTls(clientTls, false, "localhost");
      socket->Connect();
      return socket;
    });
    connected = PumpUntil([&] { return accepted != nullptr && client->State() == ssConnected; });
  }
  ~CrossThreadConnection() {
    owner.OnOwner([this] {
      delete client;
      return 0;
    });
    server.Close();
    DrainLoop();
  }
  CrossThreadConnection(const CrossThreadConnection&) = delete;
  CrossThreadConnection& operator=(const CrossThreadConnection&) = delete;

  LoopThread owner;
  AsyncSocketServer server;
  AsyncSocket* client = nullptr;
  AsyncSocket* accepted = nullptr;
  bool connected = false;
  std::atomic<int> disconnects{0};
};

}  // namespace ostravix::testing_support
