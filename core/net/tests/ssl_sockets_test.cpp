/*
 * Tests TLS on the socket server and on TTCPSocket clients, run on this thread's loop. It covers
 * handshakes, data in both directions, building contexts from the SSL settings, limits on protocol
 * versions, and checks of the peer's certificate and name. Each fixture test gets a fresh TestPki,
 * and ScopedSslSettings points the settings at its folder. Tests remove or rewrite files in that
 * folder to build contexts without a key or with a broken certificate. TlsEcho is a TLS echo
 * server on port 0 that records handshakes, disconnects and the bytes it read. TlsClient connects
 * without a lookup thread and collects the echoed bytes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/net/base_socket.h"
#include "core/net/socket_server.h"
#include "core/net/ssl_settings.h"
#include "core/tests/tls_test_support.h"
#include "platform/socket_errors.h"
#include "platform/tests/socket_test_support.h"

using namespace ostravix;
using ostravix::testing_support::BoundPort;
using ostravix::testing_support::DrainLoop;
using ostravix::testing_support::PumpUntil;
using ostravix::testing_support::ScopedSslSettings;
using ostravix::testing_support::TestPki;

namespace {

// A TLS echo server on loopback, port 0.
class TlsEcho {
public:
  // The default context is built when TlsEcho is constructed, so it follows the settings in effect
  // at that moment; the version test below changes them afterwards for the client only.
  explicit TlsEcho(std::shared_ptr<TlsContext> context = TSSLContextFactory::CreateSSLContext()) {
    server.SslContext = std::move(context);
    server.Endpoints = {{"127.0.0.1", "0", true}};
    server.OnClientConnect = [this](AsyncSocketServer*, AsyncSocket* c, uint16_t) {
      accepted.push_back(c);
      // The handshake result of each accepted connection is recorded in order.
      c->OnHandshakeDone = [this](AsyncSocket*, uint16_t e) { handshakes.push_back(e); };
      c->OnDataAvailable = [this](DataSocket* s, uint16_t) {
        char block[65536];
        int n;
        while ((n = s->Receive(block, sizeof block)) > 0) {
          // received counts the application bytes the server read, so a test can show that none
          // got through a failed handshake.
          received += size_t(n);
          s->Send(block, n);
        }
      };
    };
    server.OnClientDisconnect = [this](AsyncSocketServer*, AsyncSocket*, uint16_t e) { disconnects.push_back(e); };
    server.Listen();
  }
  ~TlsEcho() {
    server.Close();
    DrainLoop();
  }
  std::string Port() const { return std::to_string(server.ListenerPort(0)); }

  TSocketServer server;
  std::vector<AsyncSocket*> accepted;
  std::vector<uint16_t> handshakes;
  std::vector<uint16_t> disconnects;
  size_t received = 0;
};

// A TLS client that connects without a lookup thread and gathers what it receives.
struct TlsClient {
  explicit TlsClient(const std::string& port, const std::string& host = "127.0.0.1") {
    socket.Addr = host;
    socket.Port = port;
    socket.ResolveByThread = false;
    socket.SetSslEnable(true);
    socket.OnSessionConnected = [this](TBaseSocket*, uint16_t e) { connected.push_back(e); };
    socket.OnDataAvailable = [this](TBaseSocket* s, uint16_t) { static_cast<TTCPSocket*>(s)->Receive(&received); };
  }
  // Returns true once any connect event has come, whether it succeeded or not; callers check
  // connected for the code.
  bool Connect() {
    socket.Connect();
    return PumpUntil([&] { return !connected.empty(); });
  }
  std::string Text() const { return std::string(reinterpret_cast<const char*>(received.Data()), size_t(received.GetSize())); }

  TTCPSocket socket;
  std::vector<uint16_t> connected;
  TBuffer received;
};

// pki_ is declared before settings_, so the folder exists before the settings are pointed at it
// and outlives them.
class SslSocketsTest : public ::testing::Test {
protected:
  TestPki pki_;
  ScopedSslSettings settings_{pki_.Folder()};
};

// After the 14-byte round trip, 1 MiB is sent and echoed back. The buffer is cleared first so Text
// holds only the echo. The byte pattern i*13 + i/977 shifts by one every 977 bytes, so a misplaced
// record would not compare equal.
TEST_F(SslSocketsTest, AHandshakeThenDataBothWays) {
  TlsEcho echo;
  TlsClient client(echo.Port());
  ASSERT_TRUE(client.Connect());
  EXPECT_EQ(client.connected, std::vector<uint16_t>{0});
  EXPECT_EQ(client.socket.State(), ssConnected);
  EXPECT_EQ(client.socket.SendStr("hello over tls"), 14);
  ASSERT_TRUE(PumpUntil([&] { return client.Text() == "hello over tls"; }));
  EXPECT_EQ(echo.handshakes, std::vector<uint16_t>{0});

  // Much more than one event's reads, and records of every size, in both directions.
  std::string big(1 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 13 + i / 977);
  client.received.ClearBuffer(false);
  EXPECT_EQ(client.socket.SendStr(big), int(big.size()));
  ASSERT_TRUE(PumpUntil([&] { return size_t(client.received.GetSize()) >= big.size(); }));
  EXPECT_TRUE(client.Text() == big);
}

// A send of zero bytes returns 0 and leaves nothing buffered to send.
TEST_F(SslSocketsTest, EmptySendsSendNothing) {
  TlsEcho echo;
  TlsClient client(echo.Port());
  ASSERT_TRUE(client.Connect());
  EXPECT_EQ(client.socket.Send("", 0), 0);
  EXPECT_EQ(client.socket.RawSocket()->BufferedSendBytes(), 0u);
}

// Without SSLKey, CreateSSLContext still succeeds, with an empty KeyFile and the certificate path
// unchanged. Every handshake then fails: the client reports sckConnectionAborted, the server
// disconnects the socket with the same code, and no application byte arrives.
TEST_F(SslSocketsTest, WithoutTheKeyTheContextIsMadeAndHandshakesFail) {
  pki_.Remove("SSLKey");
  std::shared_ptr<TlsContext> context;
  ASSERT_NO_THROW(context = TSSLContextFactory::CreateSSLContext());
  EXPECT_EQ(TSSLSettings::KeyFile(), "");
  EXPECT_EQ(TSSLSettings::CertFile(), pki_.Path("SSLCert"));
  TlsEcho echo(context);
  TlsClient client(echo.Port());
  ASSERT_TRUE(client.Connect());
  EXPECT_EQ(client.connected, std::vector<uint16_t>{sckConnectionAborted});
  ASSERT_TRUE(PumpUntil([&] { return echo.disconnects.size() == 1; }));
  EXPECT_EQ(echo.disconnects[0], sckConnectionAborted);
  EXPECT_EQ(echo.received, 0u);
}

TEST_F(SslSocketsTest, AServerThatWantsTls13RefusesAClientCappedAtTls12) {
  TSSLSettings::MinVersion = sslVerTLS1_3;
  TlsEcho echo;
  TSSLSettings::MinVersion = sslVerSSL3;
  TSSLSettings::MaxVersion = sslVerTLS1_2;
  TlsClient client(echo.Port());
  ASSERT_TRUE(client.Connect());
  EXPECT_EQ(client.connected, std::vector<uint16_t>{sckConnectionAborted});
  EXPECT_NE(client.socket.RawSocket()->TlsError(), "");
}

// Raised, and said so once: a context is made per connection.
TEST_F(SslSocketsTest, StoredVersionsBelowTls12AreRaisedToItWithOneLine) {
  // expectMin and expectMax are the values the context reports; 0 for a maximum means no upper
  // limit.
  struct Case {
    TSSLVersionMethod min, max;
    int expectMin, expectMax;
    std::string report;  // after "TLS: the stored protocol range "
  };
  // Versions below TLS 1.2 are raised to TLS 1.2 at both ends. For example, TLS 1.2 to TLS 1.0
  // becomes TLS 1.2 to TLS 1.2. Ranges that start at TLS 1.2 or above print nothing.
  const Case cases[] = {
      {sslVerSSL3, sslVerMax, TLS1_2_VERSION, 0,
       "SSL 3.0 to the highest reaches below TLS 1.2; using TLS 1.2 to the highest"},
      {sslVerTLS1, sslVerTLS1_1, TLS1_2_VERSION, TLS1_2_VERSION,
       "TLS 1.0 to TLS 1.1 reaches below TLS 1.2; using TLS 1.2 to TLS 1.2"},
      {sslVerTLS1_2, sslVerTLS1, TLS1_2_VERSION, TLS1_2_VERSION,
       "TLS 1.2 to TLS 1.0 reaches below TLS 1.2; using TLS 1.2 to TLS 1.2"},
      {sslVerTLS1_3, sslVerMax, TLS1_3_VERSION, 0, ""},
      {sslVerTLS1_2, sslVerTLS1_3, TLS1_2_VERSION, TLS1_3_VERSION, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    TSSLSettings::MinVersion = c.min;
    TSSLSettings::MaxVersion = c.max;
    // The report is reset for each case; of the two contexts made after that, only the first
    // prints, so the captured stderr holds the line once or is empty.
    TSSLSettings::ResetRangeReport();
    testing::internal::CaptureStderr();
    auto context = TSSLContextFactory::CreateSSLContext();
    auto again = TSSLContextFactory::CreateSSLContext();
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(context->MinVersion(), c.expectMin);
    EXPECT_EQ(context->MaxVersion(), c.expectMax);
    EXPECT_EQ(printed, c.report.empty() ? "" : "TLS: the stored protocol range " + c.report + "\n");
  }
}

// The outcome of a TLS client connecting to 127.0.0.1:port while it verifies the name given.
uint16_t HandshakeVerifying(const std::string& port, const std::string& name) {
  // Returns 0xFFFF when no connect event arrives in time; otherwise it returns the first event's
  // code.
  TServerSocketClient socket;
  socket.Addr = "127.0.0.1";
  socket.Port = port;
  socket.SetTls(TSSLContextFactory::CreateSSLContext(), false, name);
  std::vector<uint16_t> connected;
  socket.OnSessionConnected = [&](AsyncSocket*, uint16_t e) { connected.push_back(e); };
  socket.Connect();
  if (!PumpUntil([&] { return !connected.empty(); })) return 0xFFFF;
  return connected[0];
}

TEST_F(SslSocketsTest, ClientsVerifyThePeersCertificateAndName) {
  TlsEcho echo;
  EXPECT_EQ(HandshakeVerifying(echo.Port(), "localhost"), 0);
  EXPECT_EQ(HandshakeVerifying(echo.Port(), "127.0.0.1"), 0);
  EXPECT_EQ(HandshakeVerifying(echo.Port(), "otherhost"), sckConnectionAborted);
  EXPECT_EQ(HandshakeVerifying(echo.Port(), "127.0.0.2"), sckConnectionAborted);

  // Without "SSLRootCert" the system's CAs are asked, and they do not know ours.
  pki_.Remove("SSLRootCert");
  // ResetKeyFiles makes the next context look up the files again, so the missing SSLRootCert takes
  // effect.
  TSSLSettings::ResetKeyFiles();
  EXPECT_EQ(HandshakeVerifying(echo.Port(), "localhost"), sckConnectionAborted);
}

// With the key readable by group and others, CreateSSLContext prints a warning yet still uses the
// key, and the handshake succeeds.
TEST_F(SslSocketsTest, AKeyOthersMayReadIsUsedWithAWarning) {
  chmod(pki_.Path("SSLKey").c_str(), 0644);
  testing::internal::CaptureStderr();
  auto context = TSSLContextFactory::CreateSSLContext();
  const std::string warnings = testing::internal::GetCapturedStderr();
  EXPECT_NE(warnings.find("may be read by group or others"), std::string::npos) << warnings;
  TlsEcho echo(context);
  TlsClient client(echo.Port());
  ASSERT_TRUE(client.Connect());
  EXPECT_EQ(client.connected, std::vector<uint16_t>{0});
}

// The certificate file is overwritten with PEM framing around text that does not parse.
TEST_F(SslSocketsTest, ABrokenCertificateLeavesThePlainPortListening) {
  pki_.Write("SSLCert", "-----BEGIN CERTIFICATE-----\nnot a certificate\n-----END CERTIFICATE-----\n");
  // Each probe binds a free port and is closed again, so the server can listen on two ports that
  // were just free; their descriptors are set to -1 because they are already closed.
  BoundPort probePlain, probeTls;
  const int plainPort = probePlain.port, tlsPort = probeTls.port;
  close(probePlain.fd);
  close(probeTls.fd);
  probePlain.fd = probeTls.fd = -1;

  TSocketServer server;
  std::vector<AsyncSocket*> accepted;
  std::vector<uint16_t> disconnects;
  server.OnClientConnect = [&](AsyncSocketServer*, AsyncSocket* c, uint16_t) { accepted.push_back(c); };
  server.OnClientDisconnect = [&](AsyncSocketServer*, AsyncSocket*, uint16_t e) { disconnects.push_back(e); };
  server.Port = plainPort;
  server.SSLPort = tlsPort;
  testing::internal::CaptureStderr();
  // StartListen only warns: the plain listeners work, and the TLS listeners are opened but cannot
  // complete a handshake. There are two listeners per family, and index 1 is expected to be a TLS
  // one.
  ASSERT_NO_THROW(server.StartListen());
  const std::string warnings = testing::internal::GetCapturedStderr();
  EXPECT_NE(warnings.find("Cannot load certificate"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("TLS handshakes will fail"), std::string::npos) << warnings;
  ASSERT_EQ(server.ListenerCount(), IPv6Available() ? 4 : 2);
  EXPECT_TRUE(server.ListenerEndpoint(1).Tls);

  TTCPSocket plain;
  plain.Addr = "127.0.0.1";
  plain.Port = std::to_string(plainPort);
  plain.ResolveByThread = false;
  bool plainConnected = false;
  plain.OnSessionConnected = [&](TBaseSocket*, uint16_t e) { plainConnected = e == 0; };
  plain.Connect();
  ASSERT_TRUE(PumpUntil([&] { return plainConnected && accepted.size() == 1; }));

  TlsClient secure(std::to_string(tlsPort));
  ASSERT_TRUE(secure.Connect());
  // The TLS port accepts the connection but aborts the handshake, and the server reports one
  // disconnect.
  EXPECT_EQ(secure.connected, std::vector<uint16_t>{sckConnectionAborted});
  ASSERT_TRUE(PumpUntil([&] { return disconnects.size() == 1; }));
  server.Close();
  DrainLoop();
}

}  // namespace
