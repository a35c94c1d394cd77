/*
 * Drives the analytics network interface through loopback clients on the fixture's fake clock. It
 * covers the challenge sent on connect, logins granted at once or refused after three seconds, and
 * the commands each authentication level is answered. It also covers session creation and frames
 * through the scripted engine, keep-alive pings and closing, health and configuration answers, and
 * port changes taken after the answer. The first block uses NetworkServerFixture alone; the second
 * adds NetworkSessionsFixture's scripted sessions. Time moves only through Step and Advance, so
 * delays are checked to the millisecond, and frames arrive only while the test pumps the loop.
 */
#include "server/network/ostravix_network_interface.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/config/config.h"
#include "core/config/crypt.h"
#include "core/tests/fake_data_socket.h"
#include "model/server/version_info.h"
#include "server/engines/zone_limits.h"
#include "server/network/ostravix_network_connection.h"
#include "server/network/tests/network_test_support.h"
#include "server/network/tests/network_sessions_fixture.h"

namespace ostravix {
namespace {

using namespace testing_support;

using NetworkInterfaceTest = NetworkServerFixture;

// Fixed answers pin LoginAuth: a control login's answer does not depend on the password given, and
// an admin answer with an empty password is a value of its own, used below for empty-password
// administrators.
TEST(NetworkInterfaceLoginAuth, MatchesTheKnownAnswers) {
  EXPECT_EQ(LoginAuth(kTestNOnce, kTestCNOnce, false), "DB284B07728CB060B05388C2B4F5564B");
  EXPECT_EQ(LoginAuth(kTestNOnce, kTestCNOnce, false, "anything"), "DB284B07728CB060B05388C2B4F5564B");
  EXPECT_EQ(LoginAuth(kTestNOnce, kTestCNOnce, true, "secret"), "7EE2FE191F0909256BDDB430F6744BFD");
  EXPECT_EQ(LoginAuth(kTestNOnce, kTestCNOnce, true, ""), "DBCEB369EAFD36524A1916EC67F0F811");
}

// Any 127.x.y.z address and ::1 count, including the IPv4-mapped form; a name such as localhost
// does not, nor does the empty string or a mapped non-loopback address.
TEST(NetworkInterfaceLoopback, OnlyLoopbackAddressesCount) {
  for (const char* yes : {"127.0.0.1", "127.255.3.4", "::1", "::ffff:127.0.0.9"}) EXPECT_TRUE(IsLoopbackAddress(yes)) << yes;
  for (const char* no : {"", "10.0.0.1", "128.0.0.1", "::2", "::ffff:10.0.0.1", "localhost", "203.0.113.7"}) {
    EXPECT_FALSE(IsLoopbackAddress(no)) << no;
  }
}

// The challenge arrives before anything is sent, and until login the connection is held to the
// smaller login frame limit.
TEST_F(NetworkInterfaceTest, AClientIsChallengedAtOnce) {
  auto peer = Connect();
  ASSERT_EQ(peer->frames.size(), 1u);
  EXPECT_EQ(peer->frames[0].Name, "TCommCommandAnalyticsLoginRequired");
  EXPECT_EQ(peer->frames[0].Text("NOnce"), kTestNOnce);
  EXPECT_EQ(peer->frames[0].Text("Version"), GetProductVersionString());
  ASSERT_EQ(Interface().GetConnectionCount(), 1);
  EXPECT_EQ(Connection()->AuthenticationLevel(), aalNone);
  EXPECT_EQ(Connection()->MaxFrameSize, TOstravixNetworkInterfaceClientConnection::kLoginMaxFrameSize);
}

// One login attempt; aalNone as the level means the login is refused.
struct LoginCase {
  const char* name;
  const char* password;  // the configured administrator password
  bool admin;
  const char* auth;
  bool remote;  // the login comes from a remote address
  TOstravixAuthenticationLevel level;
};

// Granted logins are answered within the pumping; refused ones only when the fake clock reaches
// 3000 ms after the login, checked one millisecond short and then at the mark. The answer is
// compared exactly, so lower case or one character short is refused, and an empty admin password
// admits only loopback clients.
TEST_F(NetworkInterfaceTest, LoginsAreGrantedAtOnceAndRefusedAfterThreeSeconds) {
  const LoginCase cases[] = {
      {"control", "", false, "DB284B07728CB060B05388C2B4F5564B", false, aalControl},
      {"control from afar", "", false, "DB284B07728CB060B05388C2B4F5564B", true, aalControl},
      {"control in lower case", "", false, "dbe2a46e4e5347bba445792f4c5a601c", false, aalNone},
      {"control answer cut short", "", false, "DBE2A46E4E5347BBA445792F4C5A601", false, aalNone},
      {"admin", "secret", true, "7EE2FE191F0909256BDDB430F6744BFD", true, aalAdmin},
      {"admin with the control answer", "secret", true, "DB284B07728CB060B05388C2B4F5564B", false, aalNone},
      {"admin, empty password, loopback", "", true, "DBCEB369EAFD36524A1916EC67F0F811", false, aalAdmin},
      {"admin, empty password, remote", "", true, "DBCEB369EAFD36524A1916EC67F0F811", true, aalNone},
  };
  for (const LoginCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets its own password and address view, and its connection is gone before the next
    // case starts, so Connection() is always the current one.
    SetPassword(c.password);
    peerRemote_ = c.remote;
    auto peer = Connect();
    const std::string login = LoginFrame(c.admin, c.auth);
    peer->Send(login);
    if (c.level != aalNone) {
      ASSERT_TRUE(peer->WaitFrames(2));
    } else {
      peer->Settle();
      // At 2999 ms the refusal is still pending and only the challenge has arrived; one more
      // millisecond then releases the answer.
      Advance(2990);
      Step(9);  // 2999 ms
      peer->Settle();
      EXPECT_EQ(peer->frames.size(), 1u);
      EXPECT_TRUE(Connection()->LoginRefusalPending());
      Step(1);
      ASSERT_TRUE(peer->WaitFrames(2));
    }
    EXPECT_EQ(peer->NamesFrom(1), std::vector<std::string>{"TCommCommandAnalyticsLoginResponse"});
    // A refused login is still answered, with OK False and level aalNone, and the connection stays
    // open for another try.
    EXPECT_EQ(peer->Last().Text("OK"), c.level != aalNone ? "True" : "False");
    EXPECT_EQ(peer->Last().Text("Level"), EnumName(c.level));
    EXPECT_EQ(Connection()->AuthenticationLevel(), c.level);
    EXPECT_FALSE(peer->closed);
    peer.reset();
    ASSERT_TRUE(PumpUntil([&] { return Interface().GetConnectionCount() == 0; }));
  }
}

// A version differing only in letter case is accepted; any other version gets no login answer at
// all, only the close, so the challenge stays the one frame received.
TEST_F(NetworkInterfaceTest, TheVersionIsComparedWithoutCaseAndAnotherClosesWithoutAnswer) {
  auto peer = Connect();
  String version = GetProductVersionString();
  for (char& ch : version) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const std::string login = LoginFrame(false, LoginAuth(kTestNOnce, kTestCNOnce, false), version);
  peer->Send(login);
  ASSERT_TRUE(peer->WaitFrames(2));
  EXPECT_EQ(peer->Last().Text("Level"), "aalControl");

  auto other = Connect();
  const std::string old = LoginFrame(false, LoginAuth(kTestNOnce, kTestCNOnce, false), "QUORVANE 7.2.0 Final");
  other->Send(old);
  ASSERT_TRUE(PumpUntil([&] { return other->closed; }));
  EXPECT_EQ(other->frames.size(), 1u);
}

// With the stored password unreadable the configuration holds an empty one, yet even the
// empty-password admin answer from loopback is refused after the delay.
TEST_F(NetworkInterfaceTest, AnUnreadablePasswordRefusesEveryAdministrator) {
  // A stored password encrypted under another seed cannot be read back.
  StoreUnreadableAdminPassword(scope_.Registry());
  ::testing::internal::CaptureStderr();
  // Whatever loading writes to stderr is captured and dropped so it does not reach the test
  // output.
  server_->LoadConfig();
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(server_->AdminPasswordUnreadable());
  ASSERT_EQ(server_->Config().General.AdminPassword, "");

  auto peer = Connect();
  const std::string login = LoginFrame(true, "DBCEB369EAFD36524A1916EC67F0F811");
  peer->Send(login);
  peer->Settle();
  Advance(3000);
  ASSERT_TRUE(peer->WaitFrames(2));
  EXPECT_EQ(peer->Last().Text("OK"), "False");
}

// A second login while a refusal waits restarts the three-second delay from itself, and both
// logins share one refused answer even though the second was right; only a login sent after that
// answer is judged anew.
TEST_F(NetworkInterfaceTest, ALoginDuringAPendingRefusalRestartsTheDelayAndSharesTheRefusal) {
  auto peer = Connect();
  const std::string wrong = LoginFrame(false, "WRONG");
  const std::string right = LoginFrame(false, LoginAuth(kTestNOnce, kTestCNOnce, false));
  peer->Send(wrong);
  peer->Settle();
  Advance(1000);
  peer->Send(right);
  peer->Settle();
  Advance(2990);  // 3990 ms since the wrong one
  Step(9);
  peer->Settle();
  EXPECT_EQ(peer->frames.size(), 1u);
  Step(1);  // 4000 ms
  ASSERT_TRUE(peer->WaitFrames(2));
  // Half a second later there is still no second answer for the right login sent during the wait.
  Advance(500);
  peer->Settle();
  EXPECT_EQ(peer->NamesFrom(1), std::vector<std::string>{"TCommCommandAnalyticsLoginResponse"});
  EXPECT_EQ(peer->Last().Text("OK"), "False");
  EXPECT_FALSE(peer->closed);

  peer->Send(right);
  ASSERT_TRUE(peer->WaitFrames(3));
  EXPECT_EQ(peer->Last().Text("OK"), "True");
  EXPECT_EQ(Connection()->AuthenticationLevel(), aalControl);
}

// Before login a create-session and a health request are dropped unanswered and make no session,
// while a pong is still taken and resets the keep-alive count.
TEST_F(NetworkInterfaceTest, BeforeLoginOnlyLoginAndPongAreTaken) {
  auto peer = Connect();
  // A create-session that would be answered at once, and a list: neither is loaded.
  TCommCommandAnalyticsCreateSession create("Cam1", TAnalyticsEngineConfigurationDataQuorvane());
  TCommCommandAnalyticsGetServerHealth health;
  peer->Send(FrameText(create) + FrameText(health));
  peer->Settle();
  EXPECT_EQ(peer->frames.size(), 1u);
  EXPECT_EQ(Connection()->SessionCount(), 0);

  // A pong counts.
  Advance(20000);
  // The count runs in fake-clock milliseconds from the connection's creation, so Advance(20000)
  // shows as 20000.
  EXPECT_EQ(Connection()->TicksSinceLastPong(), 20000u);
  peer->Send<TCommCommandAnalyticsPong>();
  peer->Settle();
  EXPECT_EQ(Connection()->TicksSinceLastPong(), 0u);
  EXPECT_FALSE(peer->closed);
}

// Before login a 100000-byte frame exceeds the login limit and closes the connection unanswered.
// Sent in the same write right behind a granted login, the same frame is read under the raised
// limit, the interface's MaxFrameSize, and answered as for an unknown session.
TEST_F(NetworkInterfaceTest, ALargeFrameBeforeLoginClosesButRightBehindAGrantedLoginIsServed) {
  auto early = Connect();
  early->Send(InputFrame("Cam1", 100000));
  ASSERT_TRUE(PumpUntil([&] { return early->closed; }));
  EXPECT_EQ(early->frames.size(), 1u);

  auto peer = Connect();
  const std::string right = LoginFrame(false, LoginAuth(kTestNOnce, kTestCNOnce, false));
  peer->Send(right + InputFrame("Cam1", 100000));
  ASSERT_TRUE(peer->WaitFrames(3));
  EXPECT_EQ(peer->NamesFrom(1), (std::vector<std::string>{"TCommCommandAnalyticsLoginResponse",
                                                          "TCommCommandAnalyticsSessionInputDataResponse"}));
  EXPECT_EQ(peer->Last().Text("ResponseCode"), "sidErrorSessionNotFound");
  EXPECT_EQ(Connection()->MaxFrameSize, Interface().MaxFrameSize);
}

// One of the commands a client may send, with the answer each level gets ("" none).
struct DispatchCase {
  const char* name;
  // Built at send time, so set config carries the server's configuration as it is at that moment.
  std::function<std::string()> frame;
  const char* none;
  const char* admin;
  const char* control;
};

// Frame maker for a command sent with its default fields.
template <class T>
std::function<std::string()> Plain() {
  return [] {
    T command;
    return FrameText(command);
  };
}

// For each level, every command is followed by a health probe; since answers come back in order,
// what arrives before the probe's answer belongs to the command, and an empty expectation means
// the probe's answer comes first. aalNone gets no probe, as nothing but login and pong is taken
// before login.
TEST_F(NetworkInterfaceTest, EachLevelIsAnsweredOnlyItsOwnCommands) {
  const TOstravix& server = *server_;
  const DispatchCase cases[] = {
      {"get config", Plain<TCommCommandAnalyticsGetServerConfig>(), "", "TCommCommandOstravixConfig", ""},
      {"get health", Plain<TCommCommandAnalyticsGetServerHealth>(), "", "TCommCommandOstravixHealth",
       "TCommCommandOstravixHealth"},
      {"set config",
       [&] {
         TCommCommandAnalyticsSetServerConfig set;
         set.ServerConfig = server.Config();
         return FrameText(set);
       },
       "", "TCommCommandAnalyticsSetServerConfigResponse", ""},
      {"reset password", Plain<TCommCommandAnalyticsResetAdminPassword>(), "",
       "TCommCommandAnalyticsResetAdminPasswordResponse", ""},
      {"create session",
       [] {
         TCommCommandAnalyticsCreateSession create("Cam1", TAnalyticsEngineConfigurationDataQuorvane());
         return FrameText(create);
       },
       "", "", "TCommCommandAnalyticsCreateSessionResponse"},
      {"delete session",
       [] {
         TCommCommandAnalyticsDeleteSession del;
         del.Name = "Cam1";
         return FrameText(del);
       },
       "", "", "TCommCommandAnalyticsDeleteSessionResponse"},
      {"clear sessions", Plain<TCommCommandAnalyticsClearSessions>(), "", "",
       "TCommCommandAnalyticsClearSessionsResponse"},
      {"frame", [] { return InputFrame("Nowhere", 10); }, "", "", "TCommCommandAnalyticsSessionInputDataResponse"},
      {"set counter", Plain<TCommCommandAnalyticsSessionSetCounter>(), "", "", ""},
      {"pong", Plain<TCommCommandAnalyticsPong>(), "", "", ""},
      {"ping", Plain<TCommCommandAnalyticsPing>(), "", "", ""},
  };
  // This fixture has no scripted sessions, so the script and the Quorvane engine factory are
  // installed here and the script is cleared at the end.
  test::SessionScript script;
  test::CurrentScript() = &script;
  ScopedEngineFactory engines(atQuorvane, test::MakeScriptedEngine);
  for (TOstravixAuthenticationLevel level : {aalNone, aalAdmin, aalControl}) {
    SCOPED_TRACE(EnumName(level));
    auto peer = LoggedIn(level);
    TCommCommandAnalyticsGetServerHealth probe;
    for (const DispatchCase& c : cases) {
      SCOPED_TRACE(c.name);
      const char* expected = level == aalNone ? c.none : level == aalAdmin ? c.admin : c.control;
      const size_t before = peer->frames.size();
      // Behind each command a probe the level answers (none for aalNone): what comes before
      // the probe's answer is the command's.
      peer->Send(c.frame() + (level == aalNone ? "" : FrameText(probe)));
      if (level == aalNone) {
        peer->Settle();
        EXPECT_EQ(peer->frames.size(), before);
        continue;
      }
      // Waits for the command's answer plus the probe's; Settle then lets any extra answer arrive,
      // so the name list would show it.
      const size_t answers = *expected ? 2 : 1;
      ASSERT_TRUE(PumpUntil([&] { return peer->frames.size() >= before + answers; }));
      peer->Settle();
      std::vector<std::string> want;
      if (*expected) want.push_back(expected);
      want.push_back("TCommCommandOstravixHealth");
      EXPECT_EQ(peer->NamesFrom(before), want);
    }
    peer.reset();
    ASSERT_TRUE(PumpUntil([&] { return Interface().GetConnectionCount() == 0; }));
  }
  test::CurrentScript() = nullptr;
}

}  // namespace
}  // namespace ostravix

namespace ostravix {
namespace {

using namespace testing_support;

using NetworkSessionsTest = NetworkSessionsFixture;

// Session names compare without case, so CAM1 is taken by Cam1 and deleting cam1 removes it. A
// failed Initialize is answered with the library error each time and leaves no session, a VCA
// configuration makes the scripted engine raise, and engine type 0 with empty data yields no
// configuration.
TEST_F(NetworkSessionsTest, CreatingSessionsAnswersEachOutcome) {
  auto peer = LoggedIn(aalControl);
  const TAnalyticsEngineConfigurationDataQuorvane quorvane;
  const TAnalyticsEngineConfigurationDataVCA vca;
  EXPECT_EQ(Ask(*peer, Create("Cam1", quorvane)), "Cam1 crcOK seOK");
  EXPECT_EQ(Ask(*peer, Create("CAM1", quorvane)), "CAM1 crcErrorSessionAlreadyExists seOK");
  test::ScriptedEngine::InitializeResult() = aeLibraryNotInitialized;
  EXPECT_EQ(Ask(*peer, Create("Cam2", quorvane)), "Cam2 crcErrorInitializingSession seLibraryError");
  EXPECT_EQ(Ask(*peer, Create("Cam2", quorvane)), "Cam2 crcErrorInitializingSession seLibraryError");
  test::ScriptedEngine::InitializeResult() = aeOK;
  EXPECT_EQ(Ask(*peer, Create("Cam3", vca)), "Cam3 crcErrorInitializingSession seError");
  EXPECT_EQ(Ask(*peer, CreateRaw("Cam4", 0, {})), "Cam4 crcErrorCreatingConfigData seOK");
  EXPECT_EQ(Connection()->SessionCount(), 1);

  ::testing::internal::CaptureStderr();
  // Engine type 1 with three stray bytes still creates a session; the warning printed for it shows
  // the name's newline as a question mark.
  EXPECT_EQ(Ask(*peer, CreateRaw("Cam\n5", 1, TBytes{1, 2, 3})), "Cam\n5 crcOK seOK");
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors, "Session \"Cam?5\" created from a configuration that did not fully load\n");
  EXPECT_EQ(Connection()->SessionCount(), 2);

  EXPECT_EQ(Ask(*peer, InputFrame("Nowhere", 10)), "Nowhere sidErrorSessionNotFound seOK");
  const auto del = [](const String& Name) {
    TCommCommandAnalyticsDeleteSession command;
    command.Name = Name;
    return FrameText(command);
  };
  // Deleting a session that does not exist still answers True, and clearing answers True with an
  // empty name.
  EXPECT_EQ(Ask(*peer, del("Nowhere")), "Nowhere True ");
  EXPECT_EQ(Ask(*peer, del("cam1")), "cam1 True ");
  EXPECT_EQ(Connection()->SessionCount(), 1);
  TCommCommandAnalyticsClearSessions clear;
  EXPECT_EQ(Ask(*peer, FrameText(clear)), " True ");
  EXPECT_EQ(Connection()->SessionCount(), 0);
}

// Points are totalled across all zones, and too many zones are refused as well. Only the first
// refusal is written to stderr, since the line is told once a minute per connection.
TEST_F(NetworkSessionsTest, ZonesBeyondOneSessionsLimitsAreRefusedAndToldOnceAMinutePerConnection) {
  auto peer = LoggedIn(aalControl);
  // Zones as full as a zone may be, one more than the points in all allow.
  TAnalyticsEngineConfigurationDataQuorvane traced;
  // With P points allowed and E entries per zone, P/E+1 full zones hold (P/E+1)*E points, the P+E
  // the expected line names when E divides P; for example P=1000 and E=100 give 11 zones and 1100
  // points.
  traced.Data.Zones.Zones.resize(size_t(kMaxSessionZonePoints / kMaxConfigurationEntries + 1));
  for (auto& zone : traced.Data.Zones.Zones) zone.Points.assign(size_t(kMaxConfigurationEntries), TPoint{5, 5});
  TAnalyticsEngineConfigurationDataVCA many;
  many.Data.Zones.Zones.resize(size_t(kMaxSessionZones + 1));

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Ask(*peer, Create("Cam1", traced)), "Cam1 crcErrorCreatingConfigData seOK");
  EXPECT_EQ(Ask(*peer, Create("Cam2", many)), "Cam2 crcErrorCreatingConfigData seOK");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Session \"Cam1\" refused: its zones hold " +
                std::to_string(kMaxSessionZonePoints + kMaxConfigurationEntries) + " points, more than " +
                std::to_string(kMaxSessionZonePoints) + "\n");
  EXPECT_EQ(Connection()->SessionCount(), 0);

  // One zone fewer leaves exactly P points, which is accepted.
  traced.Data.Zones.Zones.pop_back();  // at the limit
  EXPECT_EQ(Ask(*peer, Create("Cam1", traced)), "Cam1 crcOK seOK");
  EXPECT_EQ(Connection()->SessionCount(), 1);
}

// One frame through the queued engine step brings the ready message, objects, counters, zones and
// an event before the frame's own response; with the challenge, the login answer and the create
// answer that makes nine frames.
TEST_F(NetworkSessionsTest, AFrameIsAnsweredFromTheWorkerAndCountersReachTheEngine) {
  auto peer = LoggedIn(aalControl);
  EXPECT_EQ(Ask(*peer, Create("Cam1", TAnalyticsEngineConfigurationDataQuorvane())), "Cam1 crcOK seOK");
  script_.QueueEngine({aeOK, false, false, true});
  peer->Send(InputFrame("cam1", 100));
  ASSERT_TRUE(peer->WaitFrames(9));
  EXPECT_EQ(peer->NamesFrom(3),
            (std::vector<std::string>{"TCommCommandAnalyticsSessionReady", "TCommCommandAnalyticsObjectsList", "TCommCommandAnalyticsCounterList",
                                      "TCommCommandAnalyticsZoneList", "TCommCommandAnalyticsEvent",
                                      "TCommCommandAnalyticsSessionInputDataResponse"}));
  EXPECT_EQ(peer->Last().Text("ResponseCode"), "sidOK");
  // The answer carries the session's stored name, not the lower-case one the frame used.
  EXPECT_EQ(peer->Last().Text("Name"), "Cam1");

  TCommCommandAnalyticsSessionSetCounter counter;
  counter.Name = "CAM1";
  counter.ID = 7;
  // The full 32-bit value reaches the engine unsigned, logged as 4294967295, through a name
  // matched without case.
  counter.Value = 0xFFFFFFFF;
  peer->Send(counter);
  ASSERT_TRUE(PumpUntil([&] {
    const auto log = script_.Logged();
    return !log.empty() && log.back() == "counter 7=4294967295";
  }));
}

// Both the logged-in and the never-logged-in connection are pinged after five seconds. A
// connection is still only pinged at exactly 30000 ms since its last pong, or its creation, and is
// closed by the first keep-alive past that, while the one that ponged stays.
TEST_F(NetworkInterfaceTest, TheKeepAlivePingsUpToThirtySecondsAfterTheLastPongAndThenCloses) {
  auto waiting = Connect();                 // never logs in
  auto peer = LoggedIn(aalControl);         // answers one pong
  ASSERT_EQ(Interface().GetConnectionCount(), 2);
  Advance(5000);
  ASSERT_TRUE(PumpUntil([&] { return waiting->pings == 1 && peer->pings == 1; }));
  // The last 39 bytes received must be these: the 10 bytes written out, the 25-character name and
  // four zero bytes.
  const std::string ping = std::string("\xD1\x51\xF0\x27\x00\x00\x00\x1F\x01\x19", 10) +
                           "TCommCommandAnalyticsPing" + std::string(4, '\0');
  ASSERT_EQ(ping.size(), 39u);
  EXPECT_EQ(waiting->raw.substr(waiting->raw.size() - 39), ping);
  peer->Send<TCommCommandAnalyticsPong>();
  peer->Settle();
  // The waiting connection never sent a pong, so its count runs from its creation; stepping the
  // rest of the way puts it exactly at 30000.
  const uint32_t sinceCreation = Connection(0)->TicksSinceLastPong();
  ASSERT_EQ(Connection(1)->TicksSinceLastPong(), 0u);

  Step(30000 - sinceCreation);  // the waiting one's 30000 ms
  Interface().KeepAlive();
  ASSERT_TRUE(PumpUntil([&] { return waiting->pings >= 2; }));
  EXPECT_FALSE(waiting->closed);
  Step(1);
  Interface().KeepAlive();
  ASSERT_TRUE(PumpUntil([&] { return waiting->closed; }));
  ASSERT_TRUE(PumpUntil([&] { return Interface().GetConnectionCount() == 1; }));
  EXPECT_FALSE(peer->closed);
}

// The sample is taken before login, so the health answer carries it: the 5 GiB of used memory
// shows as 5120 in the usage, and the CPU source's 42 appears in both places.
TEST_F(NetworkInterfaceTest, HealthCarriesTheSamplesTheVersionAndTheConnections) {
  usedMemory_ = int64_t(5) << 30;
  server_->CPUHealth()->Sample();
  auto peer = LoggedIn(aalControl);
  peer->Send<TCommCommandAnalyticsGetServerHealth>();
  ASSERT_TRUE(peer->WaitFrames(3));
  std::unique_ptr<TCommCommand> loaded = CreateCommandFromName(peer->Last().Name, peer->Last().Params);
  auto* health = dynamic_cast<TCommCommandOstravixHealth*>(loaded.get());
  ASSERT_NE(health, nullptr);
  EXPECT_EQ(health->ServerHealth.GlobalMemory, 1073741824);
  EXPECT_EQ(health->ServerHealth.GlobalCPUUsage, 42);
  EXPECT_EQ(health->ServerInfo.Version, GetServerInfoVersion());
  EXPECT_EQ(health->ServerInfo.Version.ReleasePlatform, "Linux");
  EXPECT_EQ(health->ServerInfo.Usage.UsedGlobalMemory, 5120);
  EXPECT_EQ(health->ServerInfo.Usage.GlobalCPU, 42);
  EXPECT_EQ(health->ServerInfo.Usage.TotalConnections, 1);
  EXPECT_GT(health->ServerInfo.Usage.PhysicalMemory, 0);
}

// The administrator password is emptied in the answer, and the raw bytes received never contain
// it.
TEST_F(NetworkInterfaceTest, TheConfigurationAnswerLeavesThePasswordOut) {
  SetPassword("secret");
  auto peer = LoggedIn(aalAdmin);
  peer->Send<TCommCommandAnalyticsGetServerConfig>();
  ASSERT_TRUE(peer->WaitFrames(3));
  std::unique_ptr<TCommCommand> loaded = CreateCommandFromName(peer->Last().Name, peer->Last().Params);
  auto* config = dynamic_cast<TCommCommandOstravixConfig*>(loaded.get());
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->ServerConfig.General.AdminPassword, "");
  EXPECT_EQ(config->ServerConfig.TCP.Port, server_->Config().TCP.Port);
  EXPECT_EQ(peer->raw.find("secret"), std::string::npos);
}

std::string SetConfigFrame(const TOstravixConfig& Config) {
  TCommCommandAnalyticsSetServerConfig set;
  set.ServerConfig = Config;
  return FrameText(set);
}

// The answer goes out on the old connection, which then closes; after that the server accepts on
// the new port, and the login there is the only connection.
TEST_F(NetworkInterfaceTest, ANewPortIsAnsweredThenTakenAfterTheHandlerReturns) {
  auto peer = LoggedIn(aalAdmin);
  TOstravixConfig wanted = server_->Config();
  wanted.TCP.Port = ports_[2];
  peer->Send(SetConfigFrame(wanted));
  ASSERT_TRUE(peer->WaitFrames(3));
  EXPECT_EQ(peer->Last().Name, "TCommCommandAnalyticsSetServerConfigResponse");
  EXPECT_EQ(peer->Last().Text("OK"), "True");
  ASSERT_TRUE(PumpUntil([&] { return peer->closed; }));
  EXPECT_EQ(server_->Config().TCP.Port, ports_[2]);
  EXPECT_TRUE(Accepts(ports_[2]));
  auto again = LoggedIn(aalAdmin);
  EXPECT_EQ(Interface().GetConnectionCount(), 1);
}

// SIGTERM between the answer and the restart: the daemon's stop handler is an event of the
// loop's, like the connection's data that answered and posted the restart, and the stop's
// finalization runs what still waits on the loop.
TEST_F(NetworkInterfaceTest, ARestartWaitingWhenTheStopBeginsOpensNoPortAndIsStored) {
  auto peer = LoggedIn(aalAdmin);
  TOstravixConfig wanted = server_->Config();
  wanted.TCP.Port = ports_[2];
  const int stopFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  ASSERT_GE(stopFd, 0);
  bool restartPending = false, probedDuringStop = false, acceptedDuringStop = false;
  // The eventfd's handler runs the stop as a loop event: it records the port, queues a probe
  // behind the restart and destroys the server.
  MessageLoop::Current().WatchFd(stopFd, EPOLLIN, [&](uint32_t) {
    MessageLoop::Current().UnwatchFd(stopFd);
    // Still the old port here shows the restart had not run when the stop began.
    restartPending = server_->Config().TCP.Port == ports_[0];
    // Queued behind the restart, so it looks once the restart has had its turn.
    MessageLoop::Current().PostTask([&] {
      // Runs while the server is being destroyed, as its finalization drains the loop, so
      // ServerInstance() is still set.
      probedDuringStop = ServerInstance() != nullptr;
      acceptedDuringStop = Accepts(ports_[2]);
    });
    server_.reset();
  });
  peer->Send(SetConfigFrame(wanted));
  // The frame waits at the server's end before the stop is signalled: one pass of the loop
  // sees both, the frame first.
  pollfd frame{static_cast<AsyncSocket*>(Connection()->ClientSocket())->Handle(), POLLIN, 0};
  ASSERT_EQ(poll(&frame, 1, 20000), 1);
  const uint64_t one = 1;
  // An eventfd takes an 8-byte count; one write makes it readable.
  ASSERT_EQ(write(stopFd, &one, sizeof one), ssize_t(sizeof one));
  ASSERT_TRUE(PumpUntil([&] { return !server_; }));
  close(stopFd);
  ASSERT_TRUE(restartPending) << "the restart ran before the stop";
  EXPECT_TRUE(probedDuringStop);
  // The restart that ran during the stop opened no listener on the new port, and none is open
  // afterwards either.
  EXPECT_FALSE(acceptedDuringStop);
  EXPECT_FALSE(Accepts(ports_[2]));
  // The new port was saved to the stored configuration even though it was never opened.
  EXPECT_EQ(LoadOstravixConfig().Config.TCP.Port, ports_[2]);
}

// A socket holding the new port makes the listen fail: the client still gets OK True and is
// closed, but the configuration goes back to the first port, which still accepts, and stderr
// reports the rollback.
TEST_F(NetworkInterfaceTest, ANewPortThatCannotListenIsAnsweredAndRolledBack) {
  auto peer = LoggedIn(aalAdmin);
  const TestSocket holder(uint16_t(ports_[2]), true);
  TOstravixConfig wanted = server_->Config();
  wanted.TCP.Port = ports_[2];
  ::testing::internal::CaptureStderr();
  peer->Send(SetConfigFrame(wanted));
  ASSERT_TRUE(peer->WaitFrames(3));
  ASSERT_TRUE(PumpUntil([&] { return peer->closed; }));
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(peer->Last().Text("OK"), "True");
  EXPECT_NE(errors.find("rolled back"), std::string::npos) << errors;
  EXPECT_EQ(server_->Config().TCP.Port, ports_[0]);
  EXPECT_TRUE(Accepts(ports_[0]));
}

// A configuration with Network set to Never and SSL on the plain port is refused: OK False, the
// connection stays open and the configuration is unchanged.
TEST_F(NetworkInterfaceTest, ARefusedConfigurationIsAnsweredFalseAndChangesNothing) {
  auto peer = LoggedIn(aalAdmin);
  const TOstravixConfig before = server_->Config();
  TOstravixConfig wanted = before;
  wanted.General.Network = "Never";
  wanted.TCP.SSL.UseSSL = true;
  wanted.TCP.SSL.Port = wanted.TCP.Port;
  ::testing::internal::CaptureStderr();
  peer->Send(SetConfigFrame(wanted));
  ASSERT_TRUE(peer->WaitFrames(3));
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(peer->Last().Text("OK"), "False");
  peer->Settle();
  EXPECT_FALSE(peer->closed);
  EXPECT_EQ(server_->Config(), before);
}

// A remote administrator resets the password to empty; after that an empty-password admin login
// from a remote address is refused after the delay, while one from loopback is admitted.
TEST_F(NetworkInterfaceTest, AfterARemoteResetOnlyLoopbackAdministratorsGetIn) {
  SetPassword("secret");
  peerRemote_ = true;
  auto admin = LoggedIn(aalAdmin);
  admin->Send<TCommCommandAnalyticsResetAdminPassword>();
  ASSERT_TRUE(admin->WaitFrames(3));
  EXPECT_EQ(admin->Last().Name, "TCommCommandAnalyticsResetAdminPasswordResponse");
  EXPECT_EQ(admin->Last().Text("OK"), "True");
  EXPECT_EQ(server_->Config().General.AdminPassword, "");

  auto remote = Connect();
  remote->Send(LoginFrame(true, LoginAuth(kTestNOnce, kTestCNOnce, true, "")));
  remote->Settle();
  Advance(3000);
  ASSERT_TRUE(remote->WaitFrames(2));
  EXPECT_EQ(remote->Last().Text("OK"), "False");

  peerRemote_ = false;
  auto local = LoggedIn(aalAdmin);
  EXPECT_EQ(local->Last().Text("Level"), "aalAdmin");
}

// An accept hook that throws leaves no connection, and the client is closed before any challenge.
TEST_F(NetworkInterfaceTest, ARaisingAcceptHookClosesTheSocket) {
  Interface().OnAcceptConnection = [](auto*, AsyncSocket*, bool&) { throw std::runtime_error("refused"); };
  TestPeer peer(server_->Config().TCP.Port);
  ASSERT_TRUE(PumpUntil([&] { return peer.closed; }));
  EXPECT_TRUE(peer.frames.empty());
  EXPECT_EQ(Interface().GetConnectionCount(), 0);
}

// Built on a fake socket with no server behind it, the connection still sends its challenge at
// construction; SendCommCommand answers false while the socket refuses sends and true once it
// takes them again.
TEST(NetworkInterfaceConnection, ASendTheSocketRefusesAnswersFalse) {
  TOstravixNetworkInterface owner(nullptr);
  FakeDataSocket socket;
  TOstravixNetworkInterfaceClientConnection connection(&socket, owner);
  EXPECT_NE(socket.sent.find("TCommCommandAnalyticsLoginRequired"), std::string::npos);
  socket.refuseSends = true;
  EXPECT_FALSE(connection.SendCommCommand<TCommCommandAnalyticsPing>());
  socket.refuseSends = false;
  EXPECT_TRUE(connection.SendCommCommand<TCommCommandAnalyticsPing>());
}

}  // namespace
}  // namespace ostravix
