// What one client may hold of the server: connections, time without logging in, sessions,
// the lines it makes the server print, and what a health request costs.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/config/config.h"
#include "server/network/ostravix_network_interface.h"
#include "server/network/tests/network_sessions_fixture.h"

namespace ostravix {
namespace {

using namespace testing_support;

using ClientLimits = NetworkSessionsFixture;

TEST(ClientLimitsConnections, TheLimitKeepsAReserveBelowTheDescriptorLimit) {
  struct Case {
    uint64_t descriptors;
    int connections;
  };
  const Case cases[] = {{1024, 768}, {2048, 1792}, {512, 256}, {300, 150}, {1, 1}, {0, 1}, {1u << 20, 4096}};
  for (const Case& c : cases) {
    EXPECT_EQ(TOstravixNetworkInterface::ConnectionsForDescriptors(c.descriptors), c.connections) << c.descriptors;
  }
}

// Each share is a setting in percent: half when absent, held to 1 to 100; read when the
// interface is made.
TEST_F(ClientLimits, TheSharesOfOneAddressAreSettingsInPercent) {
  struct Case {
    const char* what;
    std::optional<int32_t> stored;
    int used;
  };
  const Case cases[] = {
      {"absent: half", std::nullopt, 50}, {"stored", 25, 25}, {"all", 100, 100}, {"below 1", 0, 1}, {"above 100", 150, 100},
  };
  TConfig limits;
  ASSERT_TRUE(limits.Open(TOstravixNetworkInterface::kClientLimitsKey, true));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* value : {TOstravixNetworkInterface::kAddressConnectionShareValue,
                              TOstravixNetworkInterface::kAddressSessionShareValue,
                              TOstravixNetworkInterface::kAddressMemoryShareValue}) {
      if (c.stored) {
        limits.WriteInteger(value, *c.stored);
      } else {
        limits.DeleteValue(value);
      }
    }
    const TOstravixNetworkInterface made(nullptr);
    EXPECT_EQ(made.AddressConnectionShare, c.used);
    EXPECT_EQ(made.AddressSessionShare, c.used);
    EXPECT_EQ(made.AddressMemoryShare, c.used);
  }
  limits.DeleteValue(TOstravixNetworkInterface::kAddressConnectionShareValue);
  limits.DeleteValue(TOstravixNetworkInterface::kAddressSessionShareValue);
  limits.DeleteValue(TOstravixNetworkInterface::kAddressMemoryShareValue);
}

// A connection whose constructor raises once it has its place in its address's entry
// leaves no entry behind: its socket is closed, and the address's next connection is
// counted from none.
TEST_F(ClientLimits, AConnectionWhoseConstructorRaisesLeavesNoAddressEntry) {
  tokenFails_ = true;
  for (int i = 0; i < 3; ++i) {
    TestPeer failed(server_->Config().TCP.Port, "127.0.0.2");
    ASSERT_TRUE(PumpUntil([&] { return failed.closed; }));
  }
  EXPECT_EQ(Interface().GetConnectionCount(), 0);
  EXPECT_EQ(Interface().ClientAddresses().Count(), 0);
  tokenFails_ = false;
  auto peer = Connect("127.0.0.2");
  ASSERT_NE(Interface().ClientAddresses().Find("127.0.0.2"), nullptr);
  EXPECT_EQ(Interface().ClientAddresses().Find("127.0.0.2")->Connections, 1);
}

// The connection limit alone: one address may hold all of it here.
TEST_F(ClientLimits, AtTheConnectionLimitTheLongestWaitingMakesRoomAndWithoutOneANewcomerIsRefused) {
  Interface().MaxConnections = 2;
  Interface().AddressConnectionShare = 100;
  ::testing::internal::CaptureStderr();
  auto waiting = Connect();
  auto control = LoggedIn(aalControl);
  auto newcomer = Connect();  // the one that never logged in makes room
  ASSERT_TRUE(PumpUntil([&] { return waiting->closed; }));
  ASSERT_TRUE(PumpUntil([&] { return Interface().GetConnectionCount() == 2; }));
  // The last connection is kept for an administrator.
  newcomer->Send(LoginFrame(true, LoginAuth(kTestNOnce, kTestCNOnce, true)));
  ASSERT_TRUE(newcomer->WaitFrames(2));
  EXPECT_EQ(newcomer->Last().Text("OK"), "True");

  // Everybody is logged in: a new connection is refused.
  TestPeer refused(server_->Config().TCP.Port);
  ASSERT_TRUE(PumpUntil([&] { return refused.closed; }));
  EXPECT_TRUE(refused.frames.empty());
  EXPECT_FALSE(control->closed);
  EXPECT_FALSE(newcomer->closed);

  control.reset();
  ASSERT_TRUE(PumpUntil([&] { return Interface().GetConnectionCount() == 1; }));
  auto again = Connect();
  EXPECT_FALSE(again->closed);
  const std::vector<std::string> lines = Lines(::testing::internal::GetCapturedStderr());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Connections: 2 open, the most this server takes", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1], "Connections: below the limit again; 1 closed to make room and 1 refused meanwhile");
}

// Of the 768 connections of a descriptor limit of 1024, 766 may log in for control and the
// last 2 are kept for administrators; a limit of 2 keeps 1.
TEST_F(ClientLimits, AControlLoginIntoTheRoomKeptForAdministratorsClosesItsConnection) {
  struct Case {
    int connections;
    int control;
  };
  for (const Case c : {Case{768, 766}, Case{4, 2}, Case{2, 1}, Case{1, 1}}) {
    Interface().MaxConnections = c.connections;
    EXPECT_EQ(Interface().MaxControlConnections(), c.control) << c.connections;
  }
  Interface().MaxConnections = 4;
  Interface().AddressConnectionShare = 100;
  auto first = LoggedIn(aalControl);
  auto second = LoggedIn(aalControl);
  ::testing::internal::CaptureStderr();
  auto third = Connect();
  third->Send(LoginFrame(false, LoginAuth(kTestNOnce, kTestCNOnce, false)));
  ASSERT_TRUE(PumpUntil([&] { return third->closed; }));
  EXPECT_EQ(third->frames.size(), 1u);  // the challenge alone
  auto admin = LoggedIn(aalAdmin);
  auto secondAdmin = LoggedIn(aalAdmin);
  // A logged-in client that logs in again keeps its connection.
  first->Send(LoginFrame(false, LoginAuth(kTestNOnce, kTestCNOnce, false)));
  ASSERT_TRUE(first->WaitFrames(3));
  EXPECT_EQ(first->Last().Text("OK"), "True");
  // Once a control client has gone, another may log in.
  second.reset();
  ASSERT_TRUE(PumpUntil([&] { return Interface().GetConnectionCount() == 3; }));
  auto fourth = LoggedIn(aalControl);
  EXPECT_FALSE(first->closed || admin->closed || secondAdmin->closed || fourth->closed);
  EXPECT_EQ(Lines(::testing::internal::GetCapturedStderr()),
            std::vector<std::string>{"Connections: 2 logged in for control, the most this server admits; the rest are "
                                     "kept for administrators, and a control login beyond them closes its connection"});
}

// Of a limit of 6, one address holds 3 (its half): at its share its own connection that
// has not logged in makes room, else its newcomer is refused; another address still gets
// in. A line a minute per address tells it.
TEST_F(ClientLimits, OneAddressHoldsItsShareOfTheConnectionsAndMakesRoomAmongItsOwn) {
  Interface().MaxConnections = 6;
  ASSERT_EQ(Interface().AddressConnectionShare, 50);
  ::testing::internal::CaptureStderr();
  auto control = LoggedIn(aalControl, "127.0.0.2");
  auto waiting = Connect("127.0.0.2");
  auto second = Connect("127.0.0.2");
  auto third = Connect("127.0.0.2");  // the longest waiting of its address makes room
  ASSERT_TRUE(PumpUntil([&] { return waiting->closed; }));
  for (auto* peer : {second.get(), third.get()}) {
    peer->Send(LoginFrame(false, LoginAuth(kTestNOnce, kTestCNOnce, false)));
    ASSERT_TRUE(peer->WaitFrames(2));
  }
  TestPeer refused(server_->Config().TCP.Port, "127.0.0.2");
  ASSERT_TRUE(PumpUntil([&] { return refused.closed; }));
  EXPECT_TRUE(refused.frames.empty());

  auto other = LoggedIn(aalControl, "127.0.0.3");
  auto otherWaiting = Connect("127.0.0.3");
  EXPECT_FALSE(control->closed || second->closed || third->closed || other->closed || otherWaiting->closed);
  EXPECT_EQ(Interface().ClientAddresses().Count(), 2);
  const std::string line =
      "Connections: 127.0.0.2 has 3 open, its share of the server's 6; its connections that have not logged in are "
      "closed to make room, and without one its new connection is refused";
  EXPECT_EQ(Lines(::testing::internal::GetCapturedStderr()), std::vector<std::string>{line});

  // Its connections gone, the address holds nothing more.
  control.reset();
  second.reset();
  third.reset();
  ASSERT_TRUE(PumpUntil([&] { return Interface().GetConnectionCount() == 2; }));
  EXPECT_EQ(Interface().ClientAddresses().Count(), 1);
  EXPECT_EQ(Interface().ClientAddresses().Find("127.0.0.2"), nullptr);
}

// A connection limit that is reached and left again and again prints each of its two lines
// once a minute; what the lines held back would have counted comes with the next.
TEST_F(ClientLimits, TheConnectionLimitsLinesComeOnceAMinute) {
  Interface().MaxConnections = 1;
  Interface().AddressConnectionShare = 100;
  ::testing::internal::CaptureStderr();
  constexpr int kEpisodes = 5;
  const auto episode = [&] {
    auto first = Connect();
    auto second = Connect();  // the limit is reached: the first makes room
    ASSERT_TRUE(PumpUntil([&] { return first->closed; }));
    second.reset();
    ASSERT_TRUE(PumpUntil([&] { return Interface().GetConnectionCount() == 0; }));
  };
  for (int i = 0; i < kEpisodes; ++i) episode();
  Step(60000);
  Interface().KeepAlive();
  episode();
  auto below = Connect();  // below again within the minute: held back
  const std::string reached =
      "Connections: 1 open, the most this server takes (see the descriptor limit); connections that have not "
      "logged in are closed to make room, and without one a new connection is refused";
  const std::vector<std::string> expected = {
      reached,
      "Connections: below the limit again; 1 closed to make room and 0 refused meanwhile",
      "connection limit left: 3 more held back since the last such line",
      "connection limit reached: 4 more held back since the last such line",
      "Connections: below the limit again; 4 closed to make room and 0 refused meanwhile",
      reached,
  };
  EXPECT_EQ(Lines(::testing::internal::GetCapturedStderr()), expected);
}

TEST_F(ClientLimits, AConnectionThatDoesNotLogInIsClosedAtTheDeadlineWhateverItAnswers) {
  auto pongOnly = Connect();
  auto control = LoggedIn(aalControl);
  for (int elapsed = 0; elapsed < 30000; elapsed += 5000) {
    Step(5000);
    pongOnly->Send<TCommCommandAnalyticsPong>();
    control->Send<TCommCommandAnalyticsPong>();
    pongOnly->Settle();
  }
  Interface().KeepAlive();
  pongOnly->Settle();
  EXPECT_FALSE(pongOnly->closed);  // 30 s exactly
  Step(1);
  Interface().KeepAlive();
  ASSERT_TRUE(PumpUntil([&] { return pongOnly->closed; }));
  EXPECT_FALSE(control->closed);
  ASSERT_TRUE(PumpUntil([&] { return Interface().GetConnectionCount() == 1; }));

  // A refused login gives no more time, and a level lost starts the deadline anew. The
  // guessing client answers the pings, so that only the login's deadline may close it.
  auto guessing = Connect();
  Step(29000);
  control->Send<TCommCommandAnalyticsPong>();
  guessing->Send<TCommCommandAnalyticsPong>();
  guessing->Send(LoginFrame(false, "WRONG"));
  control->Send(LoginFrame(false, "WRONG"));
  control->Settle();
  EXPECT_EQ(Connection(0)->AuthenticationLevel(), aalNone);
  Step(1001);
  Interface().KeepAlive();
  ASSERT_TRUE(PumpUntil([&] { return guessing->closed; }));
  EXPECT_FALSE(control->closed);
}

TEST_F(ClientLimits, SessionCapsAndLongNamesAreRefusedWithTheirCodesAndOneLinePerClient) {
  Interface().MaxSessionsPerConnection = 2;
  Interface().Sessions().Max = 3;
  Interface().AddressSessionShare = 100;
  auto first = LoggedIn(aalControl);
  auto second = LoggedIn(aalControl);
  const TAnalyticsEngineConfigurationDataQuorvane data;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Ask(*first, Create("a1", data)), "a1 crcOK seOK");
  EXPECT_EQ(Ask(*first, Create("a2", data)), "a2 crcOK seOK");
  EXPECT_EQ(Ask(*first, Create("a3", data)), "a3 crcErrorInitializingSession seError");
  EXPECT_EQ(Ask(*first, Create("a4", data)), "a4 crcErrorInitializingSession seError");
  EXPECT_EQ(Ask(*first, Create("A1", data)), "A1 crcErrorSessionAlreadyExists seOK");
  EXPECT_EQ(Ask(*second, Create("b1", data)), "b1 crcOK seOK");
  EXPECT_EQ(Ask(*second, Create("b2", data)), "b2 crcErrorInitializingSession seError");
  const std::string longName(256, 'n');
  EXPECT_EQ(Ask(*second, Create(longName, data)), longName.substr(1) + " crcErrorCreatingConfigData seOK");
  const std::string longest = longName.substr(1);
  EXPECT_EQ(Ask(*second, Create(longest, data)), longest + " crcErrorInitializingSession seError");
  const std::vector<std::string> expected = {
      "Session \"a3\" refused: this connection holds 2 sessions, the most one connection may",
      "Session \"b2\" refused: the server holds 3 sessions, the most it runs at once",
      "Session \"" + longName.substr(0, 64) + "\" refused: its name is longer than 255 characters",
  };
  EXPECT_EQ(Lines(::testing::internal::GetCapturedStderr()), expected);

  // Sessions that go make room, and the memory they held is given back at the keep-alive.
  TCommCommandAnalyticsClearSessions clear;
  EXPECT_EQ(Ask(*first, FrameText(clear)), " True ");
  EXPECT_EQ(Interface().Sessions().Count, 1);
  EXPECT_EQ(Ask(*second, Create("b2", data)), "b2 crcOK seOK");
  EXPECT_EQ(Trims(), 0);
  Interface().KeepAlive();
  EXPECT_EQ(Trims(), 1);
  Interface().KeepAlive();
  EXPECT_EQ(Trims(), 1);  // nothing freed since
  second.reset();
  ASSERT_TRUE(PumpUntil([&] { return Interface().GetConnectionCount() == 1; }));
  EXPECT_EQ(Interface().Sessions().Count, 0);
  Interface().KeepAlive();
  EXPECT_EQ(Trims(), 2);
}

// The trim gives back what the sessions let go held only once they are freed: asked for
// while the reaper still frees them, it waits behind them.
TEST_F(ClientLimits, TheHeapIsTrimmedOnlyOnceTheSessionsLetGoAreFreed) {
  auto peer = LoggedIn(aalControl);
  const TAnalyticsEngineConfigurationDataQuorvane data;
  EXPECT_EQ(Ask(*peer, Create("a1", data)), "a1 crcOK seOK");
  script_.WatchFrees(true);
  // Whatever fails below, the reaper is let go.
  const struct ReleaseOnExit {
    test::SessionScript& script;
    ~ReleaseOnExit() { script.Release(); }
  } releaseOnExit{script_};
  TCommCommandAnalyticsClearSessions clear;
  EXPECT_EQ(Ask(*peer, FrameText(clear)), " True ");
  ASSERT_TRUE(script_.WaitUntilHeld()) << "the session is not being freed";
  Interface().KeepAlive();
  EXPECT_EQ(trims_, 0) << "trimmed while the session still held its memory";
  script_.Release();
  EXPECT_EQ(Trims(), 1);
}

// The server's own caps: 400 sessions on one connection, whatever it pipelines.
TEST_F(ClientLimits, OneConnectionHoldsFourHundredSessionsAndIsRefusedTheFourHundredAndFirst) {
  constexpr int kPerConnection = 400;
  auto peer = LoggedIn(aalControl);
  const TAnalyticsEngineConfigurationDataQuorvane data;
  std::string creates;
  for (int i = 1; i <= kPerConnection + 1; ++i) creates += Create("s" + std::to_string(i), data);
  const size_t before = peer->frames.size();
  ::testing::internal::CaptureStderr();
  peer->Send(creates);
  const bool answered = peer->WaitFrames(before + kPerConnection + 1);
  const std::vector<std::string> lines = Lines(::testing::internal::GetCapturedStderr());
  ASSERT_TRUE(answered);
  const auto answer = [&](int Index) {
    const ReceivedFrame& f = peer->frames[before + size_t(Index)];
    return f.Text("Name") + " " + f.Text("ResponseCode") + " " + f.Text("SessionErrorCode");
  };
  int created = 0;
  while (created < kPerConnection && answer(created) == "s" + std::to_string(created + 1) + " crcOK seOK") ++created;
  EXPECT_EQ(created, kPerConnection);
  EXPECT_EQ(answer(kPerConnection), "s401 crcErrorInitializingSession seError");
  EXPECT_EQ(Interface().Sessions().Count, kPerConnection);
  EXPECT_EQ(lines, std::vector<std::string>{
                       "Session \"s401\" refused: this connection holds 400 sessions, the most one connection may"});
}

// A client that never reads, connected on a raw socket with a small receive buffer.
class Unread {
public:
  explicit Unread(int32_t Port) {
    const int small = 4096;
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(Port));
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Unread() { HangUp(); }
  Unread(const Unread&) = delete;
  Unread& operator=(const Unread&) = delete;

  bool Connected() const { return connected_; }
  void Send(const std::string& Bytes) { ASSERT_EQ(send(fd_, Bytes.data(), Bytes.size(), MSG_NOSIGNAL), ssize_t(Bytes.size())); }
  void HangUp() {
    if (fd_ >= 0) close(std::exchange(fd_, -1));
  }

private:
  int fd_ = socket(AF_INET, SOCK_STREAM, 0);
  bool connected_ = false;
};

// A connection that goes with more than 1 MiB of answers unsent has the heap trimmed at the
// next keep-alive, whoever closes it: the server's own closes drop what waits unsent before
// the connection hears of its end, the peer's hang-up after.
TEST_F(ClientLimits, AConnectionThatGoesWithOneMebibyteUnsentHasTheHeapTrimmedWhoeverClosesIt) {
  ASSERT_EQ(TOstravixNetworkInterface::kTrimAfterUnsentBytes, size_t(1) << 20);
  struct Case {
    const char* name;
    std::function<void(Unread&)> close;
  };
  std::unique_ptr<TestPeer> newcomer;
  const Case cases[] = {
      {"the peer hangs up", [](Unread& peer) { peer.HangUp(); }},
      {"the keep-alive closes it", [&](Unread&) {
         clock_.Advance(TOstravixNetworkInterface::kPongTimeout + 1);
         Interface().KeepAlive();
       }},
      {"a malformed frame closes it", [](Unread& peer) { peer.Send("not a frame, whatever the server waits for"); }},
      {"it makes room for a newcomer", [&](Unread&) {
         Interface().MaxConnections = 1;
         newcomer = Connect();
       }},
  };
  const std::string chunk(64 * 1024, 'a');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unread peer(server_->Config().TCP.Port);
    ASSERT_TRUE(peer.Connected());
    ASSERT_TRUE(PumpUntil([&] { return Interface().GetConnectionCount() == 1; }));
    DataSocket& socket = *Connection()->ClientSocket();
    // Past what the kernel takes, well within what the peer may leave unread before its
    // requests wait (4 MiB), so that the malformed frame is read.
    while (socket.BufferedSendBytes() < (size_t(2) << 20)) {
      ASSERT_EQ(socket.Send(chunk.data(), int(chunk.size())), int(chunk.size()));
    }
    const int trims = Trims();
    c.close(peer);
    ASSERT_TRUE(PumpUntil([&] { return Interface().GetConnectionCount() == (newcomer ? 1 : 0); }));
    Interface().KeepAlive();
    EXPECT_EQ(Trims(), trims + 1);
    newcomer.reset();
    Interface().MaxConnections = TOstravixNetworkInterface::kMaxConnections;
    ASSERT_TRUE(PumpUntil([&] { return Interface().GetConnectionCount() == 0; }));
  }
}

// Of 4 sessions in all one address holds 2 (its half), over all its connections; another
// address is not held back by it.
TEST_F(ClientLimits, OneAddressHoldsItsShareOfTheSessionsInAll) {
  Interface().Sessions().Max = 4;
  ASSERT_EQ(Interface().AddressSessionShare, 50);
  auto first = LoggedIn(aalControl, "127.0.0.2");
  auto second = LoggedIn(aalControl, "127.0.0.2");
  auto other = LoggedIn(aalControl, "127.0.0.3");
  const TAnalyticsEngineConfigurationDataQuorvane data;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Ask(*first, Create("a1", data)), "a1 crcOK seOK");
  EXPECT_EQ(Ask(*second, Create("a2", data)), "a2 crcOK seOK");
  EXPECT_EQ(Ask(*second, Create("a3", data)), "a3 crcErrorInitializingSession seError");
  EXPECT_EQ(Ask(*first, Create("a4", data)), "a4 crcErrorInitializingSession seError");
  EXPECT_EQ(Ask(*other, Create("b1", data)), "b1 crcOK seOK");
  EXPECT_EQ(Ask(*other, Create("b2", data)), "b2 crcOK seOK");
  EXPECT_EQ(Lines(::testing::internal::GetCapturedStderr()),
            std::vector<std::string>{"Session \"a3\" refused: its address 127.0.0.2 holds 2 sessions, its share of "
                                     "the server's"});
  TCommCommandAnalyticsDeleteSession del;
  del.Name = "A1";
  EXPECT_EQ(Ask(*first, FrameText(del)), "A1 True ");
  EXPECT_EQ(Ask(*second, Create("a3", data)), "a3 crcOK seOK");
}

// The lines of one address's connections share one throttle; another address has its own.
TEST_F(ClientLimits, LinesAClientProvokesComeOncePerMinuteWithTheCountHeldBack) {
  auto first = LoggedIn(aalControl);
  auto second = LoggedIn(aalControl, "127.0.0.2");
  auto third = LoggedIn(aalControl);
  const auto partial = [&](const String& Name) { return CreateRaw(Name, 1, TBytes{1, 2, 3}); };
  const auto pongs = [&] {
    first->Send<TCommCommandAnalyticsPong>();
    second->Send<TCommCommandAnalyticsPong>();
    third->Send<TCommCommandAnalyticsPong>();
    first->Settle();
  };
  ::testing::internal::CaptureStderr();
  for (const char* name : {"p1", "p2"}) EXPECT_EQ(Ask(*first, partial(name)), std::string(name) + " crcOK seOK");
  EXPECT_EQ(Ask(*third, partial("p3")), "p3 crcOK seOK");   // the same address
  EXPECT_EQ(Ask(*second, partial("q1")), "q1 crcOK seOK");  // an address of its own
  pongs();
  Step(30000);
  Interface().KeepAlive();  // the minute is not over
  EXPECT_EQ(Ask(*first, partial("p4")), "p4 crcOK seOK");
  pongs();
  Step(30000);  // its keep-alive ends the minute and tells what it held back
  EXPECT_EQ(Ask(*first, partial("p5")), "p5 crcOK seOK");
  EXPECT_EQ(Ask(*first, partial("p6")), "p6 crcOK seOK");
  pongs();
  Step(30000);
  Interface().KeepAlive();  // half a minute since p5
  pongs();
  Step(30000);
  Interface().KeepAlive();  // the window ends with one held back
  EXPECT_FALSE(first->closed);
  const std::vector<std::string> expected = {
      "Session \"p1\" created from a configuration that did not fully load",
      "Session \"q1\" created from a configuration that did not fully load",
      "partly loaded configuration: 3 more held back since the last such line",
      "Session \"p5\" created from a configuration that did not fully load",
      "partly loaded configuration: 1 more held back since the last such line",
  };
  EXPECT_EQ(Lines(::testing::internal::GetCapturedStderr()), expected);
}

TEST_F(ClientLimits, HealthIsAnsweredFromTheSamplerWithoutReadingTheSystem) {
  usedMemory_ = int64_t(5) << 30;
  server_->CPUHealth()->Sample();
  auto peer = LoggedIn(aalControl);
  const int reads = sourceReads_;
  constexpr size_t kRequests = 20;
  std::string pipelined;
  for (size_t i = 0; i < kRequests; ++i) {
    TCommCommandAnalyticsGetServerHealth request;
    pipelined += FrameText(request);
  }
  peer->Send(pipelined);
  ASSERT_TRUE(peer->WaitFrames(2 + kRequests));
  EXPECT_EQ(sourceReads_, reads);
  std::unique_ptr<TCommCommand> loaded = CreateCommandFromName(peer->Last().Name, peer->Last().Params);
  auto* health = dynamic_cast<TCommCommandOstravixHealth*>(loaded.get());
  ASSERT_NE(health, nullptr);
  EXPECT_EQ(health->ServerInfo.Usage.UsedSystemMemory, 300);
  EXPECT_EQ(health->ServerInfo.Usage.PhysicalMemory, 8192);
  EXPECT_EQ(health->ServerInfo.Usage.UsedGlobalMemory, 5120);
}

}  // namespace
}  // namespace ostravix
