// A client on the wrong port is told so, and which port is which: a TLS client on the
// plain port at the server's first bytes, a plain client on a TLS port as soon as the port
// turns its pong away, long before the answer timeout.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <sstream>
#include <thread>

#include "tools/peer/peer_run.h"
#include "tools/tests/fake_analytics_server.h"

namespace ostravix::peer {
namespace {

using test::TFakeAnalyticsServer;

// A port that says nothing, as a TLS port says nothing until it hears a handshake: it
// takes one connection and, when CloseOnBytes, closes it at the first bytes it hears
// (as a TLS port does with bytes that are no TLS), else when the client goes.
class TSilentPort {
public:
  explicit TSilentPort(bool CloseOnBytes) {
    listener_ = test::ListenOnLoopback(port_);
    thread_ = std::thread([this, CloseOnBytes] {
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      char block[4096];
      while (recv(client, block, sizeof block, 0) > 0 && !CloseOnBytes) {
      }
      close(client);
    });
  }
  ~TSilentPort() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  uint16_t Port() const { return port_; }

private:
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

struct TRun {
  int Exit = -1;
  std::string Err;
};

TRun RunPeer(uint16_t Port, std::vector<std::string> Args) {
  Args.insert(Args.end(), {"--port", std::to_string(Port)});
  std::ostringstream out, err;
  TRun run;
  run.Exit = PeerMain(Args, nullptr, out, err);
  run.Err = err.str();
  return run;
}

constexpr char kWhich[] =
    "the plain port is the server's TCP.Port (8610 by default), the TLS port its TCP.SSL.Port (8410 by default, open "
    "once TLS is switched on)";

TEST(PeerWrongPort, ATlsClientOnThePlainPortIsToldAtTheServersFirstBytes) {
  TFakeAnalyticsServer server({});
  const TRun r = RunPeer(server.Port(), {"login", "--tls", "--tls-insecure", "--answer-timeout", "600"});
  server.Join();
  EXPECT_EQ(r.Exit, kPeerExitFailed);
  EXPECT_NE(r.Err.find(": the server answered in the clear with the analytics protocol, not with TLS: this is a "
                       "plain port; leave out --tls, or connect to the TLS port (" +
                       std::string(kWhich) + ")"),
            std::string::npos)
      << r.Err;
  EXPECT_EQ(r.Err.find("wrong version number"), std::string::npos) << r.Err;
}

// A plain client on a port that says nothing, as a TLS port does. One that closes only once
// it has heard bytes can have closed only on the pong sent to find out, so its hint
// comes long before the answer timeout (600 s: waiting it out gives the other hint); one
// that hears the pong and stays silent is waited for to the answer timeout.
TEST(PeerWrongPort, APlainClientOnASilentPortIsToldItMayBeATlsPort) {
  const struct {
    bool CloseOnBytes;
    const char* AnswerTimeout;
    std::string Said;
  } cases[] = {
      {true, "600", "it closed the connection without a word, as a TLS port does on hearing no TLS"},
      {false, "1", "a TLS port says nothing until it hears TLS"},
  };
  for (const auto& c : cases) {
    TSilentPort port(c.CloseOnBytes);
    const TRun r = RunPeer(port.Port(), {"login", "--answer-timeout", c.AnswerTimeout});
    EXPECT_EQ(r.Exit, kPeerExitFailed) << c.Said;
    EXPECT_EQ(r.Err, "ostravix-peer: no login challenge from the server; " + c.Said +
                         ": if this is its TLS port, connect with --tls (" + kWhich + ")\n");
  }
}

}  // namespace
}  // namespace ostravix::peer
