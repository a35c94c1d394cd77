// A connection over TLS: a turn that ends on its own bound leaves what the socket has
// decrypted inside the TLS session, where no descriptor event announces it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/net/base_socket.h"
#include "core/net/socket_server.h"
#include "core/net/ssl_settings.h"
#include "core/protocol/command_mapping.h"
#include "core/protocol/protocol_connection.h"
#include "core/tests/scoped_command_registry.h"
#include "core/tests/tls_test_support.h"
#include "platform/tests/socket_test_support.h"
#include "platform/tick_clock.h"

namespace ostravix {
namespace {

using TConnection = TCustomQuorvaneProtocolServerClientConnection;
using testing_support::DrainLoop;
using testing_support::PumpUntil;

// An OK frame whose block carries Pad bytes besides.
TBytes PaddedOkFrame(size_t Pad) {
  TCommParams params;
  params.CreateStringParam("OK", "True");
  params.CreateBytesParam("Pad", TBytes(Pad, 0x33));
  return EncodeCommandFrame("TCommCommandOK", &params);
}

class ProtocolConnectionTlsTest : public testing::Test {
protected:
  ProtocolConnectionTlsTest() {
    RegisterCommCommand<TCommCommandOK>();
    server_.SslContext = TSSLContextFactory::CreateSSLContext();
    server_.Endpoints = {{"127.0.0.1", "0", true}};
    server_.OnClientConnect = [this](AsyncSocketServer*, AsyncSocket* socket, uint16_t) {
      connection_ = std::make_unique<TConnection>(socket);
      // A command that takes longer than a turn may: each frame ends its turn.
      connection_->OnCommCommand = [this](TConnection* sender, TCommCommand&) {
        clock_.Advance(TConnection::kMaxTurnMs + 1);
        sender->SendCommCommand<TCommCommandOK>();
      };
    };
    server_.Listen();
    client_.Addr = "127.0.0.1";
    client_.Port = std::to_string(server_.ListenerPort(0));
    client_.ResolveByThread = false;
    client_.SetSslEnable(true);
    client_.OnSessionConnected = [this](TBaseSocket*, uint16_t e) { connected_ = e == 0; };
    client_.OnDataAvailable = [this](TBaseSocket*, uint16_t) { CountAnswers(); };
  }
  ~ProtocolConnectionTlsTest() override {
    client_.Close();
    connection_.reset();
    server_.Close();
    DrainLoop();
  }

  void CountAnswers() {
    client_.Receive(&received_);
    String name;
    TCommParams params;
    int64_t n;
    while ((n = DecodeCommandFrame(received_.Data(), size_t(received_.GetSize()), name, params)) > 0) {
      ++answers_;
      received_.DeleteBuffer(int(n));
    }
  }

  testing_support::TestPki pki_;
  testing_support::ScopedSslSettings settings_{pki_.Folder()};
  ScopedCommandRegistry registry_;
  FakeTickClock clock_;
  ScopedTickClock scopedClock_{clock_};
  TSocketServer server_;
  TTCPSocket client_;
  std::unique_ptr<TConnection> connection_;
  bool connected_ = false;
  TBuffer received_;
  int answers_ = 0;
};

// Frames of 20,000 bytes sent in one write come as TLS records of 16 KiB, and one read of
// the socket takes them all into the session. Each turn reads two records at most before
// its time is up with the next frame still partial: every frame is answered all the same,
// the client sending nothing more.
TEST_F(ProtocolConnectionTlsTest, FramesLeftInsideTheSessionByATurnsTimeBoundAreServed) {
  client_.Connect();
  ASSERT_TRUE(PumpUntil([&] { return connected_ && connection_ != nullptr; }));
  TBytes frames;
  for (int i = 0; i < 3; ++i) {
    const TBytes frame = PaddedOkFrame(20000);
    frames.insert(frames.end(), frame.begin(), frame.end());
  }
  ASSERT_LT(frames.size(), size_t(65536));  // one read of the socket's ciphertext
  ASSERT_EQ(client_.Send(frames.data(), int(frames.size())), int(frames.size()));
  EXPECT_TRUE(PumpUntil([&] { return answers_ == 3; })) << answers_ << " of 3 answered";
}

}  // namespace
}  // namespace ostravix
