// Test helpers for the analytics network interface: a client that speaks the frame protocol
// on the test thread's loop and keeps every frame it receives (and the raw bytes), the login
// answer, and a server object on a fake clock whose shared timers the test drives.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/config/crypt.h"
#include "core/net/base_socket.h"
#include "core/protocol/command_frame.h"
#include "model/server/version_info.h"
#include "platform/tests/socket_test_support.h"
#include "platform/tick_clock.h"
#include "server/network/login_answer.h"
#include "server/network/ostravix_network_connection.h"
#include "server/service/ostravix.h"
#include "server/sessions/session_reaper.h"
#include "server/tests/service_test_support.h"

namespace ostravix::testing_support {

inline constexpr char kTestNOnce[] = "00112233445566778899AABBCCDDEEFF";
inline constexpr char kTestCNOnce[] = "CLIENTNONCE";

// Lines on stderr, split.
inline std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = Text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(Text.substr(start, end - start));
  }
  return lines;
}

inline std::string FrameText(TCommCommand& Command) {
  const TBytes bytes = EncodeCommandFrame(Command);
  return std::string(bytes.begin(), bytes.end());
}

// A login frame with kTestCNOnce.
inline std::string LoginFrame(bool Admin, const String& Auth, const String& Version = GetProductVersionString()) {
  TCommCommandAnalyticsLogin login;
  login.Admin = Admin;
  login.Username = "ignored";
  login.CNOnce = kTestCNOnce;
  login.Auth = Auth;
  login.Version = Version;
  return FrameText(login);
}

// A received frame: its name and its block.
struct ReceivedFrame {
  String Name;
  mutable TCommParams Params;
  String Text(std::string_view Key) const { return Params.ParamExists(Key) ? Params.ReadStringParam(Key) : ""; }
};

// A client on the test thread's loop, connecting from the loopback address From (all of
// 127.0.0.0/8 is the host's own).
class TestPeer {
public:
  explicit TestPeer(int32_t Port, const std::string& From = "127.0.0.1") {
    socket_.Addr = "127.0.0.1";
    socket_.LocalAddr = From;
    socket_.Port = std::to_string(Port);
    socket_.ResolveByThread = false;
    socket_.OnSessionConnected = [this](TBaseSocket*, uint16_t e) { connected = e == 0; };
    socket_.OnSessionClosed = [this](TBaseSocket*, uint16_t) { closed = true; };
    socket_.OnDataAvailable = [this](TBaseSocket*, uint16_t) { Read(); };
    socket_.Connect();
    EXPECT_TRUE(PumpUntil([&] { return connected || closed; }));
  }

  void Send(const std::string& Bytes) {
    ASSERT_EQ(socket_.Send(Bytes.data(), int(Bytes.size())), int(Bytes.size()));
  }
  void Send(TCommCommand& Command) { Send(FrameText(Command)); }
  template <class T>
  void Send() {
    T command;
    Send(command);
  }

  // Pumps until Count frames have arrived in all.
  bool WaitFrames(size_t Count) {
    return PumpUntil([&] { return frames.size() >= Count; });
  }
  // Pumps a little: what was sent by now has arrived.
  void Settle() {
    for (int i = 0; i < 5; ++i) MessageLoop::Current().RunOnce(2);
  }
  // The names of the frames from Index on.
  std::vector<std::string> NamesFrom(size_t Index) const {
    std::vector<std::string> names;
    for (size_t i = Index; i < frames.size(); ++i) names.push_back(frames[i].Name);
    return names;
  }
  const ReceivedFrame& Last() const { return frames.back(); }

  bool connected = false;
  bool closed = false;
  std::vector<ReceivedFrame> frames;  // all but the pings
  int pings = 0;
  std::string raw;  // every byte received

private:
  void Read() {
    socket_.Receive(&buffer_);
    ReceivedFrame frame;
    int64_t n;
    while ((n = DecodeCommandFrame(buffer_.Data(), size_t(buffer_.GetSize()), frame.Name, frame.Params,
                                   size_t(1) << 30)) > 0) {
      raw.append(reinterpret_cast<const char*>(buffer_.Data()), size_t(n));
      if (frame.Name == CommandNameOf<TCommCommandAnalyticsPing>()) {
        ++pings;
      } else {
        frames.push_back(std::move(frame));
      }
      frame = ReceivedFrame();
      buffer_.DeleteBuffer(int(n));
    }
    if (n < 0) ADD_FAILURE() << "the server sent bytes that are not a frame";
  }
  TTCPSocket socket_;
  TBuffer buffer_;
};

// A server object with announcing off, listening on a free loopback port, on a fake clock
// whose shared timers the test ticks; every connection is challenged with kTestNOnce.
// PeerRemote makes the interface see later logins as coming from a remote address.
class NetworkServerFixture : public ::testing::Test {
protected:
  NetworkServerFixture() : ports_(FreePorts(3)) {
    StorePorts(ports_[0], ports_[1]);
    CreateSharedTimerEngine(false);
    TOstravixOptions options;
    options.AnnouncementAddresses = {"127.0.0.1"};
    // Counted: a health answer reads none of them.
    options.CPUSources = {[this] { return ++sourceReads_, 42; }, [this] { return ++sourceReads_, usedMemory_; },
                          [this] { return ++sourceReads_, workingSet_; },
                          [this] { return ++sourceReads_, int64_t(8) << 30; }};
    options.NetworkInterface.TrimMemory = [this] { ++trims_; };
    options.NetworkInterface.TokenSource = [this] {
      if (tokenFails_) throw std::runtime_error("no token");  // fails a connection's constructor
      return String(kTestNOnce);
    };
    options.NetworkInterface.PeerAddress = [this](DataSocket* socket) {
      return peerRemote_ ? String("203.0.113.7") : static_cast<AsyncSocket*>(socket)->GetPeerAddr();
    };
    server_ = std::make_unique<TOstravix>(options);
  }
  ~NetworkServerFixture() override {
    server_.reset();
    FreeSharedTimerEngine();
    DrainLoop();
  }

  TOstravixNetworkInterface& Interface() { return *server_->NetworkInterface(); }
  TOstravixNetworkInterfaceClientConnection* Connection(int Index = 0) {
    return static_cast<TOstravixNetworkInterfaceClientConnection*>(Interface().GetConnection(Index));
  }

  // A client from From whose challenge has arrived.
  std::unique_ptr<TestPeer> Connect(const std::string& From = "127.0.0.1") {
    auto peer = std::make_unique<TestPeer>(server_->Config().TCP.Port, From);
    EXPECT_TRUE(peer->WaitFrames(1));
    return peer;
  }
  // A client from From logged in at Level (aalControl, or aalAdmin with the configured
  // password).
  std::unique_ptr<TestPeer> LoggedIn(TOstravixAuthenticationLevel Level, const std::string& From = "127.0.0.1") {
    auto peer = Connect(From);
    if (Level == aalNone) return peer;
    const bool admin = Level == aalAdmin;
    peer->Send(LoginFrame(admin, LoginAuth(kTestNOnce, kTestCNOnce, admin, server_->Config().General.AdminPassword)));
    if (!peer->WaitFrames(2)) {
      ADD_FAILURE() << "no answer to the login";
      return peer;
    }
    EXPECT_EQ(peer->Last().Text("OK"), "True");
    return peer;
  }

  void SetPassword(const String& Password) {
    TOstravixConfig config = server_->Config();
    config.General.AdminPassword = Password;
    config.General.SaveAdminPassword = true;
    ASSERT_EQ(server_->SetConfig(config), TSetConfigResult::Applied);
  }

  // The trims made so far: the interface asks for one behind the sessions being freed, on
  // the session reaper, so whatever was asked for before is done first.
  int Trims() {
    std::promise<void> done;
    AfterFreedSessions([&] { done.set_value(); });
    done.get_future().wait();
    return trims_;
  }

  // Moves the clock by Ms in one step, ticks the timer engine once and runs what fell due.
  void Step(uint32_t Ms) {
    clock_.Advance(Ms);
    SharedTimerEngine()->Tick();
    DrainLoop();
  }
  // Moves the clock in engine ticks.
  void Advance(uint32_t Ms) {
    for (uint32_t done = 0; done < Ms; done += TSharedTimerEngine::kTickMs) Step(TSharedTimerEngine::kTickMs);
  }

  FakeTickClock clock_{100000};
  ScopedTickClock scopedClock_{clock_};
  ServerObjectScope scope_;
  std::vector<int32_t> ports_;
  int64_t usedMemory_ = 0;
  int64_t workingSet_ = int64_t(300) << 20;
  int sourceReads_ = 0;
  std::atomic<int> trims_{0};
  bool peerRemote_ = false;
  bool tokenFails_ = false;
  std::unique_ptr<TOstravix> server_;
};

}  // namespace ostravix::testing_support
