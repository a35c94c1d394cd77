/*
 * Runs the protocol server over loopback sockets on the test thread's message loop. The fixture
 * registers TCommCommandOK, records each connection the server reports as connected or
 * disconnected, and makes every connection answer an OK command with its negation. FrameClient
 * connects to the port returned by Listen and turns each frame it receives into a string. Each
 * test then pumps the loop until a condition holds and checks the frames, the connection count or
 * the socket options.
 */
#include "core/protocol/protocol_server.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/net/base_socket.h"
#include "core/protocol/command_mapping.h"
#include "core/config/tcpip_config.h"
#include "core/tests/scoped_command_registry.h"
#include "platform/tests/socket_test_support.h"

namespace ostravix {
namespace {

using testing_support::DrainLoop;
using testing_support::PumpUntil;

// A client on the test thread's loop that collects the frames it receives.
class FrameClient {
public:
  // Pumps until the client is either connected or closed, so a client the server refuses still
  // returns here and tests can wait on closed.
  explicit FrameClient(uint16_t port) {
    socket.Addr = "127.0.0.1";
    socket.Port = std::to_string(port);
    socket.ResolveByThread = false;
    socket.OnSessionConnected = [this](TBaseSocket*, uint16_t e) { connected = e == 0; };
    socket.OnSessionClosed = [this](TBaseSocket*, uint16_t) { closed = true; };
    socket.OnDataAvailable = [this](TBaseSocket*, uint16_t) { Read(); };
    socket.Connect();
    EXPECT_TRUE(PumpUntil([&] { return connected || closed; }));
  }

  // ASSERT_EQ inside a void helper returns only from this helper, so a short write fails the test
  // but the caller keeps running.
  void Send(const TBytes& bytes) { ASSERT_EQ(socket.Send(bytes.data(), int(bytes.size())), int(bytes.size())); }
  void Send(TCommCommand& command) { Send(EncodeCommandFrame(command)); }

  TTCPSocket socket;
  bool connected = false;
  bool closed = false;
  std::vector<std::string> frames;  // names with the OK value when there is one

private:
  // Appends the new bytes to buffer_ and decodes whole frames from its front, deleting each one. A
  // return of zero or less ends the loop and leaves a partial frame in the buffer for the next
  // data event. An answer to OK(true) becomes "TCommCommandOK False".
  void Read() {
    socket.Receive(&buffer_);
    String name;
    TCommParams params;
    int64_t n;
    while ((n = DecodeCommandFrame(buffer_.Data(), size_t(buffer_.GetSize()), name, params)) > 0) {
      std::string frame = name;
      if (params.ParamExists("OK")) frame.append(" ").append(params.ReadStringParam("OK"));
      frames.push_back(std::move(frame));
      buffer_.DeleteBuffer(int(n));
    }
  }
  TBuffer buffer_;
};

// If getsockopt fails, value stays 0 and the socket reads as having no TCP_NODELAY.
bool HasNoDelay(const AsyncSocket& socket) {
  int value = 0;
  socklen_t length = sizeof value;
  getsockopt(socket.Handle(), IPPROTO_TCP, TCP_NODELAY, &value, &length);
  return value != 0;
}

class ProtocolServerTest : public testing::Test {
protected:
  ProtocolServerTest() {
    // Registration lets incoming OK frames load as TCommCommandOK, which the handler's static_cast
    // below relies on.
    RegisterCommCommand<TCommCommandOK>();
    server_.OnClientConnected = [this](auto*, TCustomQuorvaneProtocolServerClientConnection* c) {
      connected_.push_back(c);
      // Answers each OK with its negation.
      c->OnCommCommand = [](auto* connection, TCommCommand& command) {
        TCommCommandOK answer(!static_cast<TCommCommandOK&>(command).OK);
        connection->SendCommCommand(answer);
      };
    };
    server_.OnClientDisconnected = [this](auto*, TCustomQuorvaneProtocolServerClientConnection* c) {
      disconnected_.push_back(c);
    };
  }
  // Deactivates and drains the loop while server_ and the recorded vectors still exist, so late
  // close events don't reach freed members.
  ~ProtocolServerTest() override {
    server_.SetActive(false);
    DrainLoop();
  }

  // The port comes from the first listener after activation.
  uint16_t Listen() {
    server_.SetActive(true);
    return server_.SocketServer().ListenerPort(0);
  }

  ScopedCommandRegistry registry_;
  TCustomQuorvaneProtocolServer server_;
  std::vector<TCustomQuorvaneProtocolServerClientConnection*> connected_;
  std::vector<TCustomQuorvaneProtocolServerClientConnection*> disconnected_;
};

TEST_F(ProtocolServerTest, AClientExchangesCommandFrames) {
  FrameClient client(Listen());
  ASSERT_TRUE(client.connected);
  ASSERT_TRUE(PumpUntil([&] { return connected_.size() == 1; }));
  EXPECT_EQ(server_.GetConnectionCount(), 1);
  EXPECT_EQ(server_.GetConnection(0), connected_[0]);

  TCommCommandOK yes(true), no(false);
  // Pipelined, and the second split across two sends.
  client.Send(yes);
  const TBytes second = EncodeCommandFrame(no);
  client.Send(TBytes(second.begin(), second.begin() + 7));
  client.Send(TBytes(second.begin() + 7, second.end()));
  client.Send(yes);
  // Three answers in send order: true, false, true give False, True, False.
  ASSERT_TRUE(PumpUntil([&] { return client.frames.size() == 3; }));
  EXPECT_EQ(client.frames,
            (std::vector<std::string>{"TCommCommandOK False", "TCommCommandOK True", "TCommCommandOK False"}));

  // The server side sends by class alone too.
  connected_[0]->SendCommCommand<TCommCommandOK>();
  ASSERT_TRUE(PumpUntil([&] { return client.frames.size() == 4; }));
  EXPECT_EQ(client.frames.back(), "TCommCommandOK");
}

TEST_F(ProtocolServerTest, ALeavingClientIsReportedAndItsConnectionFreed) {
  {
    FrameClient client(Listen());
    ASSERT_TRUE(PumpUntil([&] { return connected_.size() == 1; }));
  }
  ASSERT_TRUE(PumpUntil([&] { return disconnected_.size() == 1; }));
  EXPECT_EQ(disconnected_[0], connected_[0]);
  EXPECT_EQ(server_.GetConnectionCount(), 0);
}

TEST_F(ProtocolServerTest, AMalformedFrameClosesTheConnection) {
  FrameClient client(Listen());
  ASSERT_TRUE(PumpUntil([&] { return connected_.size() == 1; }));
  TCommCommandOK yes(true);
  // The valid frame in front of the junk is still answered before the junk closes the connection,
  // as the single "False" frame shows.
  TBytes bytes = EncodeCommandFrame(yes);
  const std::string junk = "not a frame at all";
  bytes.insert(bytes.end(), junk.begin(), junk.end());
  client.Send(bytes);
  ASSERT_TRUE(PumpUntil([&] { return client.closed; }));
  EXPECT_EQ(client.frames, std::vector<std::string>{"TCommCommandOK False"});
  ASSERT_TRUE(PumpUntil([&] { return disconnected_.size() == 1; }));
}

TEST_F(ProtocolServerTest, ActivationListensOnceAndStopsListening) {
  server_.SetActive(false);  // inactive already: nothing
  EXPECT_FALSE(server_.Active());
  const uint16_t port = Listen();
  EXPECT_TRUE(server_.Active());
  const int listeners = server_.SocketServer().ListenerCount();
  // Shows that a second SetActive(true) makes no new listener.
  server_.SetActive(true);  // a second listen would have taken a new port
  EXPECT_EQ(server_.SocketServer().ListenerPort(0), port);
  EXPECT_EQ(server_.SocketServer().ListenerCount(), listeners);

  FrameClient client(port);
  ASSERT_TRUE(PumpUntil([&] { return connected_.size() == 1; }));
  // Deactivating stops only the listener. The accepted client still gets its answer below.
  server_.SetActive(false);
  EXPECT_FALSE(server_.Active());
  EXPECT_FALSE(server_.SocketServer().Listening());
  // Accepted clients stay.
  TCommCommandOK yes(true);
  client.Send(yes);
  ASSERT_TRUE(PumpUntil([&] { return client.frames.size() == 1; }));
}

TEST_F(ProtocolServerTest, APortInUseRaisesAndLeavesTheServerInactive) {
  const uint16_t port = Listen();
  TCustomQuorvaneProtocolServer second;
  second.Port = port;
  // The second server asks for a port the fixture's server already holds, so listening fails with
  // ESocketError and the server stays inactive.
  EXPECT_THROW(second.SetActive(true), ESocketError);
  EXPECT_FALSE(second.Active());
  EXPECT_FALSE(second.SocketServer().Listening());
}

TEST_F(ProtocolServerTest, TheAcceptHookMayRefuseAClient) {
  std::vector<AsyncSocket*> asked;
  server_.OnAcceptConnection = [&](auto*, AsyncSocket* socket, bool& accept) {
    asked.push_back(socket);
    accept = false;
  };
  FrameClient client(Listen());
  // A refused client is closed without the connected or disconnected callbacks firing.
  ASSERT_TRUE(PumpUntil([&] { return client.closed; }));
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_TRUE(connected_.empty());
  EXPECT_TRUE(disconnected_.empty());
  EXPECT_EQ(server_.GetConnectionCount(), 0);
}

TEST_F(ProtocolServerTest, ARaisingAcceptHookOrConnectionConstructorClosesTheSocket) {
  const std::vector<std::function<void()>> setups = {
      [&] { server_.OnAcceptConnection = [](auto*, AsyncSocket*, bool&) { throw std::runtime_error("hook"); }; },
      [&] {
        // The hook is cleared so the accept step passes and the throwing factory is reached. The
        // same port serves both iterations because the server keeps listening.
        server_.OnAcceptConnection = nullptr;
        server_.SetConnectionClass([](DataSocket*) -> std::unique_ptr<TCustomQuorvaneProtocolServerClientConnection> {
          throw std::runtime_error("constructor");
        });
      },
  };
  const uint16_t port = Listen();
  for (size_t i = 0; i < setups.size(); ++i) {
    SCOPED_TRACE(i);
    setups[i]();
    FrameClient client(port);
    ASSERT_TRUE(PumpUntil([&] { return client.closed; }));
    EXPECT_EQ(server_.GetConnectionCount(), 0);
    EXPECT_TRUE(connected_.empty());
  }
}

TEST_F(ProtocolServerTest, AcceptedSocketsGetNoDelayWithoutTheNagleSetting) {
  // Checks that Nagle is off in the configuration; otherwise expecting TCP_NODELAY on accepted
  // sockets would mean nothing.
  ASSERT_FALSE(TCPIPConfig().UseNagleAlgorithm);
  std::vector<bool> noDelay;
  // The option is read in the accept hook, before the connection object exists.
  server_.OnAcceptConnection = [&](auto*, AsyncSocket* socket, bool&) { noDelay.push_back(HasNoDelay(*socket)); };
  FrameClient client(Listen());
  ASSERT_TRUE(PumpUntil([&] { return connected_.size() == 1; }));
  EXPECT_EQ(noDelay, std::vector<bool>{true});
  EXPECT_NE(dynamic_cast<TCustomQuorvaneProtocolServerClientSocket*>(connected_[0]->ClientSocket()), nullptr);
}

TEST_F(ProtocolServerTest, SendingToAClientThatLeftRaisesNothing) {
  int sends = 0;
  // Replaces the fixture's handler, so disconnected_ stays empty in this test.
  server_.OnClientDisconnected = [&](auto*, TCustomQuorvaneProtocolServerClientConnection* c) {
    TCommCommandOK yes(true);
    // The peer is gone: whatever the socket still takes, nothing raises or signals.
    EXPECT_NO_THROW(c->SendCommCommand(yes));
    ++sends;
  };
  {
    FrameClient client(Listen());
    ASSERT_TRUE(PumpUntil([&] { return connected_.size() == 1; }));
  }
  ASSERT_TRUE(PumpUntil([&] { return server_.GetConnectionCount() == 0; }));
  // The handler ran exactly once, and sending from inside it raised nothing.
  EXPECT_EQ(sends, 1);
}

TEST_F(ProtocolServerTest, TheConnectionClassAndFrameLimitApplyToNewClients) {
  struct MyConnection : TCustomQuorvaneProtocolServerClientConnection {
    using TCustomQuorvaneProtocolServerClientConnection::TCustomQuorvaneProtocolServerClientConnection;
  };
  server_.SetConnectionClass<MyConnection>();
  // Both settings are made before Listen and take effect for connections created afterwards.
  server_.MaxFrameSize = 100;
  FrameClient client(Listen());
  ASSERT_TRUE(PumpUntil([&] { return connected_.size() == 1; }));
  EXPECT_NE(dynamic_cast<MyConnection*>(connected_[0]), nullptr);
  EXPECT_EQ(connected_[0]->MaxFrameSize, 100u);

  TCommParams params;
  params.CreateBytesParam("Data", TBytes(200, 1));
  // A 200-byte payload is larger than the 100-byte frame limit, so the server closes the
  // connection instead of answering.
  client.Send(EncodeCommandFrame("TTooLarge", &params));
  ASSERT_TRUE(PumpUntil([&] { return client.closed; }));
}

}  // namespace
}  // namespace ostravix
