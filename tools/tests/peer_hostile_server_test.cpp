// The peer against servers that do not play by the protocol: one whose frames carry more
// parameters than the server ever accepts from a client (each costs the peer some 100
// bytes of heap for 6 on the wire), and one that says nothing at all, as a TLS port does
// to a plain client.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "core/protocol/command_frame.h"
#include "server/commands/analytics_network_commands.h"
#include "tools/peer/peer_client.h"
#include "tools/tests/fake_analytics_server.h"

namespace ostravix::peer {
namespace {

using nlohmann::json;

// A loopback server that sends Bytes to the first client, then reads until it goes.
class THostileServer {
public:
  explicit THostileServer(TBytes Bytes) : bytes_(std::move(Bytes)) {
    listener_ = test::ListenOnLoopback(port_);
    thread_ = std::thread([this] {
      const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) return;
      send(client, bytes_.data(), bytes_.size(), MSG_NOSIGNAL);
      uint8_t block[4096];
      while (recv(client, block, sizeof block, 0) > 0) {
      }
      close(client);
    });
  }
  ~THostileServer() {
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  THostileServer(const THostileServer&) = delete;
  THostileServer& operator=(const THostileServer&) = delete;

  uint16_t Port() const { return port_; }

private:
  TBytes bytes_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

// A block of Count nameless, empty Bytes parameters: 6 bytes each, the least a parameter
// takes on the wire.
TCommParams EmptyParams(int64_t Count) {
  TCommParams block;
  for (int64_t i = 0; i < Count; ++i) block.AddParam(std::make_unique<TCommParamBytes>("", TBytes{}));
  return block;
}

TBytes Frame(std::string_view Name, const TCommParams* Block) { return EncodeCommandFrame(Name, Block); }

TBytes Concat(std::initializer_list<TBytes> Parts) {
  TBytes all;
  for (const TBytes& part : Parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const String kPing(CommandNameOf<TCommCommandAnalyticsPing>());

// A block at the bounds the server puts on a client's, and one parameter over them.
struct TBoundCase {
  const char* Label;
  int64_t Params;
  bool Within;
};
const TBoundCase kBoundCases[] = {
    {"at the block limit", kDefaultMaxCommandBlockParams, true},
    {"one over it", kDefaultMaxCommandBlockParams + 1, false},
};

// The frames the peer took from Bytes, at most Most of them, until the connection ended.
std::vector<TPeerReceived> Received(const TBytes& Bytes, size_t Most, bool& Ended) {
  THostileServer server(Bytes);
  TPeerConnection connection;
  std::string error;
  EXPECT_TRUE(connection.Connect("127.0.0.1", server.Port(), 5000, error)) << error;
  std::vector<TPeerReceived> received;
  while (received.size() < Most) {
    auto r = connection.Receive(TPeerClock::now() + std::chrono::seconds(10));
    if (!r) break;
    received.push_back(std::move(*r));
  }
  Ended = connection.Ended();
  connection.Close();
  return received;
}

// The server's own bounds on a client's frame bound the server's frames too: a block at
// the limit is read, one parameter more ends the connection at that frame, and what came
// before it is still received.
TEST(PeerAgainstAHostileServer, AFrameOverTheServersParameterBoundsEndsTheConnection) {
  for (const TBoundCase& c : kBoundCases) {
    const TCommParams big = EmptyParams(c.Params);
    bool ended = false;
    const auto received =
        Received(Concat({Frame(kPing, nullptr), Frame("Big", &big), Frame(kPing, nullptr)}), 3, ended);
    ASSERT_FALSE(received.empty()) << c.Label;
    EXPECT_EQ(received[0].Command, kPing) << c.Label;
    EXPECT_EQ(received.size(), c.Within ? 3u : 1u) << c.Label;
    if (c.Within) {
      EXPECT_EQ(received[1].Command, "Big");
      EXPECT_EQ(received[1].Params.GetCount(), c.Params);
    }
    EXPECT_EQ(ended, !c.Within) << c.Label;
  }
}

// A frame's nested blocks are read as its line is made, under the same bounds: a nested
// block over them shows as bytes instead of being read.
TEST(PeerAgainstAHostileServer, ANestedBlockOverTheBoundsShowsAsBytes) {
  for (const TBoundCase& c : kBoundCases) {
    TCommParams outer;
    outer.CreateBytesParam("Nested", EmptyParams(c.Params).ToBytes());
    THostileServer server(Frame("Outer", &outer));
    std::ostringstream out;
    TPeerClient client(out, TPeerClock::now(), std::chrono::seconds(5));
    std::string error;
    ASSERT_TRUE(client.Connect("127.0.0.1", server.Port(), error)) << error;
    ASSERT_TRUE(client.Next(TPeerClock::now() + std::chrono::seconds(5)).has_value()) << c.Label;
    const json line = json::parse(out.str());
    EXPECT_EQ(line["Nested"].contains("bytes"), !c.Within) << c.Label << ": " << line["Nested"].dump().substr(0, 80);
    client.Connection().Close();
  }
}

// A plain client on a TLS port hears nothing: the error says the port may want --tls.
TEST(PeerAgainstAHostileServer, NoChallengeOnAPlainConnectionSuggestsTls) {
  THostileServer server({});
  std::ostringstream out;
  TPeerClient client(out, TPeerClock::now(), std::chrono::milliseconds(300));
  std::string error;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.Port(), error)) << error;
  bool refused = true;
  EXPECT_FALSE(client.Login(false, "", refused, error));
  EXPECT_FALSE(refused);
  EXPECT_NE(error.find("no login challenge"), std::string::npos) << error;
  EXPECT_NE(error.find("--tls"), std::string::npos) << error;
  client.Connection().Close();
}

}  // namespace
}  // namespace ostravix::peer
