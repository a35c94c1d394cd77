// A logged-in client's frames whose names its level is not served (the server's own answers
// and notices, the other level's requests, the product family's other commands) are dropped
// by name: their commands are never made, so nothing in them is read or inflated.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/protocol/command_mapping.h"
#include "server/network/tests/network_test_support.h"

namespace ostravix {
namespace {

using namespace testing_support;

std::map<std::string, int>& Made() {
  static std::map<std::string, int> made;
  return made;
}

// Stand-ins registered under the protocol's names, each counting the commands made of it.
// Only names the server tells apart by name alone are served through one.
#define QRV_PROBE(Name)                      \
  class Name : public TCommCommand {         \
    QRV_OBJECT(Name, TCommCommand);          \
                                             \
  public:                                    \
    Name() { ++Made()[#Name]; }              \
  };

#define QRV_PROBES(X) \
  X(TCommCommandAnalyticsLoginRequired) \
  X(TCommCommandAnalyticsLoginResponse) \
  X(TCommCommandAnalyticsPing) \
  X(TCommCommandAnalyticsPong) \
  X(TCommCommandAnalyticsGetServerHealth) \
  X(TCommCommandOstravixHealth) \
  X(TCommCommandAnalyticsGetServerConfig) \
  X(TCommCommandOstravixConfig) \
  X(TCommCommandAnalyticsSetServerConfig) \
  X(TCommCommandAnalyticsSetServerConfigResponse) \
  X(TCommCommandAnalyticsResetAdminPassword) \
  X(TCommCommandAnalyticsResetAdminPasswordResponse) \
  X(TCommCommandAnalyticsCreateSession) \
  X(TCommCommandAnalyticsCreateSessionResponse) \
  X(TCommCommandAnalyticsDeleteSession) \
  X(TCommCommandAnalyticsDeleteSessionResponse) \
  X(TCommCommandAnalyticsClearSessions) \
  X(TCommCommandAnalyticsClearSessionsResponse) \
  X(TCommCommandAnalyticsSessionReady) \
  X(TCommCommandAnalyticsSessionInputData) \
  X(TCommCommandAnalyticsSessionInputDataResponse) \
  X(TCommCommandAnalyticsSessionSetCounter) \
  X(TCommCommandAnalyticsObjectsList) \
  X(TCommCommandAnalyticsCounterList) \
  X(TCommCommandAnalyticsZoneList) \
  X(TCommCommandAnalyticsEvent) \
  X(TCommCommandUserDataList)

namespace probe {
QRV_PROBES(QRV_PROBE)
}  // namespace probe

// The server's answers and notices and the family's other commands: no level is served them.
const std::vector<std::string> kNeverServed = {
    "TCommCommandAnalyticsLoginRequired",
    "TCommCommandAnalyticsLoginResponse",
    "TCommCommandAnalyticsPing",
    "TCommCommandOstravixHealth",
    "TCommCommandOstravixConfig",
    "TCommCommandAnalyticsSetServerConfigResponse",
    "TCommCommandAnalyticsResetAdminPasswordResponse",
    "TCommCommandAnalyticsCreateSessionResponse",
    "TCommCommandAnalyticsDeleteSessionResponse",
    "TCommCommandAnalyticsClearSessionsResponse",
    "TCommCommandAnalyticsSessionReady",
    "TCommCommandAnalyticsSessionInputDataResponse",
    "TCommCommandAnalyticsObjectsList",
    "TCommCommandAnalyticsCounterList",
    "TCommCommandAnalyticsZoneList",
    "TCommCommandAnalyticsEvent",
    "TCommCommandUserDataList",
};

// A frame of that name with an empty block.
std::string NamedFrame(std::string_view Name) {
  TCommParams params;
  const TBytes bytes = EncodeCommandFrame(Name, &params);
  return std::string(bytes.begin(), bytes.end());
}

class ReceivedCommandLevelsTest : public NetworkServerFixture {
protected:
  // The server's registry gives way to the real login and the stand-ins.
  ReceivedCommandLevelsTest() {
    FreeCommandMapping();
    RegisterCommCommand<TCommCommandAnalyticsLogin>();
#define QRV_REGISTER(Name) RegisterCommCommand<probe::Name>();
    QRV_PROBES(QRV_REGISTER)
#undef QRV_REGISTER
  }
};

TEST_F(ReceivedCommandLevelsTest, ANameTheLevelIsNotServedIsDroppedBeforeItsCommandIsMade) {
  struct Case {
    TOstravixAuthenticationLevel level;
    std::vector<std::string> otherLevels;  // requests of the other level
  };
  const Case cases[] = {
      {aalAdmin,
       {"TCommCommandAnalyticsCreateSession", "TCommCommandAnalyticsDeleteSession",
        "TCommCommandAnalyticsClearSessions", "TCommCommandAnalyticsSessionInputData",
        "TCommCommandAnalyticsSessionSetCounter"}},
      {aalControl,
       {"TCommCommandAnalyticsGetServerConfig", "TCommCommandAnalyticsSetServerConfig",
        "TCommCommandAnalyticsResetAdminPassword"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EnumName(c.level));
    auto peer = LoggedIn(c.level);
    std::string frames;
    for (const auto* names : {&kNeverServed, &c.otherLevels}) {
      for (const std::string& name : *names) frames += NamedFrame(name);
    }
    frames += NamedFrame("tcommcommandanalyticszonelist");  // names are found in any case
    // Served at every level and told apart by name: made, and the health request answered
    // behind everything before it.
    frames += NamedFrame("tcommcommandanalyticspong");
    frames += NamedFrame("TCommCommandAnalyticsGetServerHealth");
    Made().clear();
    const size_t before = peer->frames.size();
    peer->Send(frames);
    ASSERT_TRUE(peer->WaitFrames(before + 1));
    peer->Settle();
    EXPECT_EQ(peer->NamesFrom(before), std::vector<std::string>{"TCommCommandOstravixHealth"});
    EXPECT_EQ(Made(), (std::map<std::string, int>{{"TCommCommandAnalyticsGetServerHealth", 1},
                                                  {"TCommCommandAnalyticsPong", 1}}));
    EXPECT_FALSE(peer->closed);
    peer.reset();
    ASSERT_TRUE(PumpUntil([&] { return Interface().GetConnectionCount() == 0; }));
  }
}

}  // namespace
}  // namespace ostravix
