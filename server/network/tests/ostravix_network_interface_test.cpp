#include "server/network/ostravix_network_interface.h"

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
#include "server/network/ostravix_network_connection.h"
#include "server/network/tests/network_test_support.h"
#include "server/sessions/tests/session_fakes.h"

namespace ostravix {
namespace {

using namespace testing_support;

using NetworkInterfaceTest = NetworkServerFixture;

TEST(NetworkInterfaceLoginAuth, MatchesTheKnownAnswers) {
  EXPECT_EQ(LoginAuth(kTestNOnce, kTestCNOnce, false), "DBE2A46E4E5347BBA445792F4C5A601C");
  EXPECT_EQ(LoginAuth(kTestNOnce, kTestCNOnce, true, "secret"), "7E6B7C4F2DE3752AFD3B8AF98D1B2F4D");
  EXPECT_EQ(LoginAuth(kTestNOnce, kTestCNOnce, true, ""), "DB13311EDA2F1A74BEE0CE76B475949A");
}

TEST(NetworkInterfaceLoopback, OnlyLoopbackAddressesCount) {
  for (const char* yes : {"127.0.0.1", "127.255.3.4", "::1", "::ffff:127.0.0.9"}) EXPECT_TRUE(IsLoopbackAddress(yes)) << yes;
  for (const char* no : {"", "10.0.0.1", "128.0.0.1", "::2", "::ffff:10.0.0.1", "localhost", "203.0.113.7"}) {
    EXPECT_FALSE(IsLoopbackAddress(no)) << no;
  }
}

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

struct LoginCase {
  const char* name;
  const char* password;  // the configured administrator password
  bool admin;
  const char* auth;
  bool remote;  // the login comes from a remote address
  TOstravixAuthenticationLevel level;
};

TEST_F(NetworkInterfaceTest, LoginsAreGrantedAtOnceAndRefusedAfterThreeSeconds) {
  const LoginCase cases[] = {
      {"control", "", false, "DBE2A46E4E5347BBA445792F4C5A601C", false, aalControl},
      {"control from afar", "", false, "DBE2A46E4E5347BBA445792F4C5A601C", true, aalControl},
      {"control in lower case", "", false, "dbe2a46e4e5347bba445792f4c5a601c", false, aalNone},
      {"control answer cut short", "", false, "DBE2A46E4E5347BBA445792F4C5A601", false, aalNone},
      {"admin", "secret", true, "7E6B7C4F2DE3752AFD3B8AF98D1B2F4D", true, aalAdmin},
      {"admin with the control answer", "secret", true, "DBE2A46E4E5347BBA445792F4C5A601C", false, aalNone},
      {"admin, empty password, loopback", "", true, "DB13311EDA2F1A74BEE0CE76B475949A", false, aalAdmin},
      {"admin, empty password, remote", "", true, "DB13311EDA2F1A74BEE0CE76B475949A", true, aalNone},
  };
  for (const LoginCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetPassword(c.password);
    peerRemote_ = c.remote;
    auto peer = Connect();
    const std::string login = LoginFrame(c.admin, c.auth);
    peer->Send(login);
    if (c.level != aalNone) {
      ASSERT_TRUE(peer->WaitFrames(2));
    } else {
      peer->Settle();
      Advance(2990);
      Step(9);  // 2999 ms
      peer->Settle();
      EXPECT_EQ(peer->frames.size(), 1u);
      EXPECT_TRUE(Connection()->LoginRefusalPending());
      Step(1);
      ASSERT_TRUE(peer->WaitFrames(2));
    }
    EXPECT_EQ(peer->NamesFrom(1), std::vector<std::string>{"TCommCommandAnalyticsLoginResponse"});
    EXPECT_EQ(peer->Last().Text("OK"), c.level != aalNone ? "True" : "False");
    EXPECT_EQ(peer->Last().Text("Level"), EnumName(c.level));
    EXPECT_EQ(Connection()->AuthenticationLevel(), c.level);
    EXPECT_FALSE(peer->closed);
    peer.reset();
    ASSERT_TRUE(PumpUntil([&] { return Interface().GetConnectionCount() == 0; }));
  }
}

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

TEST_F(NetworkInterfaceTest, AnUnreadablePasswordRefusesEveryAdministrator) {
  // A stored password encrypted under another seed cannot be read back.
  const std::string seedFile = scope_.Registry().Dir() + "/other-seed";
  FILE* seed = std::fopen(seedFile.c_str(), "w");
  std::fputs("Other12345\n", seed);
  std::fclose(seed);
  setenv("OSTRAVIX_CONFIG_SEED_FILE", seedFile.c_str(), 1);
  const String foreign = TSimpleConfigCrypt::EncryptValue("a long administrator password");
  unsetenv("OSTRAVIX_CONFIG_SEED_FILE");
  {
    TConfig general;
    general.Open(kOstravixConfigKey, true);
    general.OpenSection("General", true);
    general.WriteString("AdminPassword", foreign);
  }
  ::testing::internal::CaptureStderr();
  server_->LoadConfig();
  ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(server_->AdminPasswordUnreadable());
  ASSERT_EQ(server_->Config().General.AdminPassword, "");

  auto peer = Connect();
  const std::string login = LoginFrame(true, "DB13311EDA2F1A74BEE0CE76B475949A");
  peer->Send(login);
  peer->Settle();
  Advance(3000);
  ASSERT_TRUE(peer->WaitFrames(2));
  EXPECT_EQ(peer->Last().Text("OK"), "False");
}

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
  EXPECT_EQ(Connection()->TicksSinceLastPong(), 20000u);
  peer->Send<TCommCommandAnalyticsPong>();
  peer->Settle();
  EXPECT_EQ(Connection()->TicksSinceLastPong(), 0u);
  EXPECT_FALSE(peer->closed);
}

// A frame for a session that does not exist, with FrameData bytes of the given size.
std::string InputFrame(const String& Name, size_t Size) {
  TCommCommandAnalyticsSessionInputData frame;
  frame.Name = Name;
  frame.FrameType = 1;
  frame.FrameData = TPayloadBytes(TBytes(Size, 0x5A));
  return FrameText(frame);
}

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
  std::function<std::string()> frame;
  const char* none;
  const char* admin;
  const char* control;
};

template <class T>
std::function<std::string()> Plain() {
  return [] {
    T command;
    return FrameText(command);
  };
}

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
