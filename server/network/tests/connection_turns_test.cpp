// Connections take turns on the service thread: what one client pipelines waits, in order,
// while the others are served; a configuration is read off the service thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tests/scoped_command_loader.h"
#include "server/network/tests/network_test_support.h"

namespace ostravix {
namespace {

using namespace testing_support;

using ConnectionTurnsTest = NetworkServerFixture;

TEST_F(ConnectionTurnsTest, AnotherClientIsAnsweredWhileOnesPipelinedRequestsWait) {
  constexpr size_t kRequests = 2000;
  auto busy = LoggedIn(aalControl);
  auto calm = LoggedIn(aalControl);
  TCommCommandAnalyticsGetServerHealth health;
  std::string requests;
  for (size_t i = 0; i < kRequests; ++i) requests += FrameText(health);

  const size_t busyBefore = busy->frames.size(), calmBefore = calm->frames.size();
  busy->Send(requests);
  ASSERT_TRUE(busy->WaitFrames(busyBefore + 1));
  calm->Send(health);
  ASSERT_TRUE(calm->WaitFrames(calmBefore + 1));
  const size_t busyAnsweredMeanwhile = busy->frames.size() - busyBefore;
  EXPECT_LT(busyAnsweredMeanwhile, kRequests / 4) << "the calm request waited for the backlog";

  ASSERT_TRUE(busy->WaitFrames(busyBefore + kRequests));
  busy->Settle();
  EXPECT_EQ(busy->frames.size(), busyBefore + kRequests);
  EXPECT_FALSE(busy->closed);
  EXPECT_FALSE(calm->closed);
}

// A session's configuration is read by the command loader: while its one thread is taken,
// the create-session and the frames behind it wait, in order, and the other clients are
// answered.
TEST_F(ConnectionTurnsTest, AConfigurationIsReadOffTheServiceThreadAndAnsweredInOrder) {
  ScopedCommandLoader loader(1);
  TCommParams create;
  create.CreateStringParam("Name", "s");
  create.CreateIntegerParam("EngineType", 99);  // names no engine: refused once read
  create.CreateBytesParam("Data", TBytes{1, 0, 0, 0, 0});
  const TBytes createFrame = EncodeCommandFrame(CommandNameOf<TCommCommandAnalyticsCreateSession>(), &create);
  TCommCommandAnalyticsGetServerHealth health;
  auto busy = LoggedIn(aalControl);
  auto calm = LoggedIn(aalControl);
  LoadGate gate;
  gate.Shut();
  const auto blocker = NewCommandLoaderWorker();
  blocker->ThreadExecute([&] { gate.Pass(); });
  // Whatever fails below, the loader's thread is let go before the loader is freed.
  const struct OpenOnExit {
    LoadGate& gate;
    ~OpenOnExit() { gate.Open(); }
  } openOnExit{gate};
  ASSERT_TRUE(gate.AwaitWaiting(1));

  const size_t busyBefore = busy->frames.size(), calmBefore = calm->frames.size();
  busy->Send(std::string(createFrame.begin(), createFrame.end()) + FrameText(health));
  const auto loading = [&] {
    for (int i = 0; i < Interface().GetConnectionCount(); ++i) {
      if (Connection(i)->LoadingApart()) return true;
    }
    return false;
  };
  ASSERT_TRUE(PumpUntil(loading));
  calm->Send(health);
  ASSERT_TRUE(calm->WaitFrames(calmBefore + 1));
  EXPECT_EQ(busy->frames.size(), busyBefore) << "the frame behind the request passed it";
  gate.Open();
  ASSERT_TRUE(busy->WaitFrames(busyBefore + 2));
  EXPECT_EQ(busy->NamesFrom(busyBefore),
            (std::vector<std::string>{"TCommCommandAnalyticsCreateSessionResponse", "TCommCommandOstravixHealth"}));
  EXPECT_FALSE(busy->closed);
}

}  // namespace
}  // namespace ostravix
