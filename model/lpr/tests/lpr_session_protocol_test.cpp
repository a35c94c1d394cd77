// A whole LPR session conversation over loopback: a protocol server whose connection plays
// the LPR server, and a client on a plain socket that frames by hand. Every command is
// decoded by name at the far end and must equal what was sent.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/protocol/command_frame.h"
#include "core/protocol/command_mapping.h"
#include "core/protocol/protocol_server.h"
#include "core/tests/scoped_command_registry.h"
#include "model/lpr/lpr_network_commands.h"
#include "model/lpr/tests/lpr_session_samples.h"
#include "platform/tests/loop_thread.h"
#include "platform/tests/socket_test_support.h"

namespace ostravix {
namespace {

using testing_support::DrainLoop;
using testing_support::PumpUntil;

// A command as it travelled: its name and its block.
struct Sent {
  std::string name;
  TBytes block;
  bool operator==(const Sent&) const = default;
};

Sent SentOf(TCommCommand& command) { return {std::string(command.CommandName()), command.GetParams().ToBytes()}; }

// A command decoded at the far end, written again: equal to what was sent unless a field
// was lost on the way.
Sent Rewritten(const TCommCommand& command) {
  TCommParams params;
  EXPECT_TRUE(command.SaveParams(params));
  return {std::string(command.CommandName()), params.ToBytes()};
}

// Whether a command carries a plate, whose JPEG changes when a reader writes it again.
bool CarriesPlate(const Sent& s) {
  if (s.name != CommandNameOf<TCommCommandLPRLicensePlateData>() &&
      s.name != CommandNameOf<TCommCommandLPRProcessSingleFrameResponse>()) {
    return false;
  }
  TCommParams block;
  return block.Deserialize(s.block) && block.ParamExists("Data");
}

const TQUID kWithPlate = TQUID::CreateNew("11111111-2222-3333-4444-555555555555");
const TQUID kWithoutPlate = TQUID::CreateNew("66666666-7777-8888-9999-aaaaaaaaaaaa");

// The LPR server's part: challenges each new client and answers each request by a fixed
// script, keeping what it received and what it sent.
class PlayedLPRServer : public TCustomQuorvaneProtocolServerClientConnection {
public:
  PlayedLPRServer(DataSocket* socket, std::vector<Sent>& received, std::vector<Sent>& sent)
      : TCustomQuorvaneProtocolServerClientConnection(socket), received_(received), sent_(sent) {}

  void Challenge() { Send(std::make_unique<TCommCommandLPRLoginRequired>("5EED", "7.3.0")); }

protected:
  void CommCommandReceived(TCommCommand& command) override {
    received_.push_back(Rewritten(command));
    if (auto* login = dynamic_cast<TCommCommandLPRLogin*>(&command)) {
      Send(std::make_unique<TCommCommandLPRLoginResponse>(login->Admin ? lalAdmin : lalControl, true));
    } else if (auto* create = dynamic_cast<TCommCommandLPRCreateSession*>(&command)) {
      Send(std::make_unique<TCommCommandLPRCreateSessionResponse>(create->Name, TLPRCreateSessionResponseCode::crcOK,
                                                                  lsOK));
    } else if (auto* input = dynamic_cast<TCommCommandLPRSessionInputData*>(&command)) {
      Send(std::make_unique<TCommCommandLPRSessionInputDataResponse>(
          input->Name, TLPRSessionInputDataResponseCode::sidErrorSessionNotFound, lsErrorDecoding));
      Send(std::make_unique<TCommCommandLPRLicensePlateData>(input->Name, SamplePlate()));
    } else if (auto* single = dynamic_cast<TCommCommandLPRSessionProcessSingleFrame*>(&command)) {
      auto plate = single->RequestID == kWithPlate ? SamplePlate() : nullptr;
      Send(std::make_unique<TCommCommandLPRProcessSingleFrameResponse>(single->Name, single->RequestID, lsOK,
                                                                       std::move(plate)));
    } else if (dynamic_cast<TCommCommandLPRGetServerHealth*>(&command) != nullptr) {
      Send(std::make_unique<TCommCommandLPRServerHealth>(TLPRServerHealth{37, 4096, 21.5}, SampleServerInfo()));
    } else if (dynamic_cast<TCommCommandLPRPing*>(&command) != nullptr) {
      Send(std::make_unique<TCommCommandLPRPong>());
    }
  }

private:
  void Send(std::unique_ptr<TCommCommand> command) {
    ASSERT_TRUE(SendCommCommand(*command));
    sent_.push_back(SentOf(*command));
  }

  std::vector<Sent>& received_;
  std::vector<Sent>& sent_;
};

// The main server's part: a plain non-blocking socket on the test thread, which pumps the
// thread's loop while it waits so that the server side runs.
class FramingClient {
public:
  explicit FramingClient(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~FramingClient() { close(fd_); }
  FramingClient(const FramingClient&) = delete;
  FramingClient& operator=(const FramingClient&) = delete;

  bool Connected() const { return connected_; }

  // Frames and sends the command whole, keeping what was sent.
  void Send(TCommCommand& command) {
    sent.push_back(SentOf(command));
    const TBytes frame = EncodeCommandFrame(command);
    size_t at = 0;
    ASSERT_TRUE(PumpUntil([&] {
      const ssize_t n = send(fd_, frame.data() + at, frame.size() - at, MSG_NOSIGNAL);
      if (n > 0) at += size_t(n);
      return at == frame.size() || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }));
    ASSERT_EQ(at, frame.size());
  }

  // The next command received, decoded by its name through the registry; nullptr when the
  // connection ended first.
  std::unique_ptr<TCommCommand> Receive() {
    std::unique_ptr<TCommCommand> command;
    bool ended = false;
    EXPECT_TRUE(PumpUntil([&] {
      String name;
      TCommParams params;
      const int64_t n = DecodeCommandFrame(buffer_.data(), buffer_.size(), name, params);
      if (n > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + n);
        command = CreateCommandFromName(name, params);
        EXPECT_NE(command, nullptr) << name;
        return true;
      }
      uint8_t chunk[65536];
      const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
      if (got > 0) buffer_.insert(buffer_.end(), chunk, chunk + got);
      ended = n < 0 || got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
      return ended;
    }));
    return command;
  }

  // The next command, which must be of class T.
  template <class T>
  std::unique_ptr<T> Expect() {
    std::unique_ptr<TCommCommand> command = Receive();
    T* typed = dynamic_cast<T*>(command.get());
    EXPECT_NE(typed, nullptr) << "expected " << CommandNameOf<T>() << ", got "
                              << (command ? std::string(command->CommandName()) : std::string("nothing"));
    if (typed == nullptr) return nullptr;
    received.push_back(Rewritten(*typed));
    command.release();
    return std::unique_ptr<T>(typed);
  }

  std::vector<Sent> sent;
  std::vector<Sent> received;

private:
  int fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bool connected_ = false;
  TBytes buffer_;
};

class LPRSessionProtocolTest : public testing::Test {
protected:
  LPRSessionProtocolTest() {
    RegisterLPRNetworkCommands();
    server_.SetConnectionClass([this](DataSocket* socket) {
      return std::make_unique<PlayedLPRServer>(socket, serverReceived_, serverSent_);
    });
    server_.OnClientConnected = [](auto*, TCustomQuorvaneProtocolServerClientConnection* c) {
      static_cast<PlayedLPRServer*>(c)->Challenge();
    };
    server_.SetActive(true);
  }
  ~LPRSessionProtocolTest() override {
    server_.SetActive(false);
    DrainLoop();
  }

  uint16_t Port() { return server_.SocketServer().ListenerPort(0); }

  ScopedCommandRegistry registry_;
  TCustomQuorvaneProtocolServer server_;
  std::vector<Sent> serverReceived_;
  std::vector<Sent> serverSent_;
};

TEST_F(LPRSessionProtocolTest, ASessionConversationArrivesAsSentInBothDirections) {
  FramingClient client(Port());
  ASSERT_TRUE(client.Connected());

  const auto challenge = client.Expect<TCommCommandLPRLoginRequired>();
  ASSERT_NE(challenge, nullptr);
  EXPECT_EQ(challenge->NOnce, "5EED");

  TCommCommandLPRLogin login(false, "main", "C0FFEE", "9F86D081884C7D65", "7.3.0");
  client.Send(login);
  const auto level = client.Expect<TCommCommandLPRLoginResponse>();
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(level->OK);
  EXPECT_EQ(level->Level, lalControl);

  TCommCommandLPRCreateSession create("Portão", lprNeuralLabs, SampleNeuralLabs());
  client.Send(create);
  const auto created = client.Expect<TCommCommandLPRCreateSessionResponse>();
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->Name, "Portão");
  EXPECT_EQ(created->ResponseCode, TLPRCreateSessionResponseCode::crcOK);
  EXPECT_EQ(created->SessionErrorCode, lsOK);

  TBytes frame(100 * 1024);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 31);
  TCommCommandLPRSessionInputData input("Portão", TDateTime(45123.25), 1, TPayloadBytes(frame));
  client.Send(input);
  const auto answered = client.Expect<TCommCommandLPRSessionInputDataResponse>();
  ASSERT_NE(answered, nullptr);
  EXPECT_EQ(answered->ResponseCode, TLPRSessionInputDataResponseCode::sidErrorSessionNotFound);
  EXPECT_EQ(answered->SessionErrorCode, lsErrorDecoding);

  const auto plate = client.Expect<TCommCommandLPRLicensePlateData>();
  ASSERT_NE(plate, nullptr);
  EXPECT_EQ(plate->Name, "Portão");
  ASSERT_NE(plate->Data, nullptr);
  ExpectSamplePlate(*plate->Data);

  for (const TQUID& request : {kWithPlate, kWithoutPlate}) {
    SCOPED_TRACE(request.ToString());
    TCommCommandLPRSessionProcessSingleFrame single("Portão", request, TDateTime(45123.5), 1, TPayloadBytes(frame));
    client.Send(single);
    const auto result = client.Expect<TCommCommandLPRProcessSingleFrameResponse>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->RequestID, request);
    EXPECT_EQ(result->ErrorCode, lsOK);
    EXPECT_EQ(result->Data != nullptr, request == kWithPlate);
    if (result->Data != nullptr) ExpectSamplePlate(*result->Data);
  }

  TCommCommandLPRGetServerHealth health;
  client.Send(health);
  const auto report = client.Expect<TCommCommandLPRServerHealth>();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->ServerHealth, (TLPRServerHealth{37, 4096, 21.5}));
  EXPECT_EQ(report->ServerInfo, SampleServerInfo());

  TCommCommandLPRPing ping;
  client.Send(ping);
  EXPECT_NE(client.Expect<TCommCommandLPRPong>(), nullptr);

  // What each side decoded, written again, is what the other sent; the plates were
  // compared above.
  EXPECT_EQ(serverReceived_, client.sent);
  std::vector<Sent> plain = serverSent_;
  std::erase_if(plain, CarriesPlate);
  std::vector<Sent> received = client.received;
  std::erase_if(received, CarriesPlate);
  EXPECT_EQ(received, plain);
  EXPECT_EQ(received.size(), 7u);
}

}  // namespace
}  // namespace ostravix
