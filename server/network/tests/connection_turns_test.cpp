// Connections take turns on the service thread: what one client pipelines waits, in order,
// while the others are served; a configuration is read off the service thread.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/tests/scoped_command_loader.h"
#include "server/network/tests/network_test_support.h"

namespace ostravix {
namespace {

using namespace testing_support;

class ConnectionTurnsTest : public NetworkServerFixture {
protected:
  ~ConnectionTurnsTest() override { gate_.Open(); }  // the held load ends before the loader goes

  // A create-session whose engine type names no engine: refused once read.
  static std::string UnknownEngineCreate() {
    TCommParams create;
    create.CreateStringParam("Name", "s");
    create.CreateIntegerParam("EngineType", 99);
    create.CreateBytesParam("Data", TBytes{1, 0, 0, 0, 0});
    const TBytes bytes = EncodeCommandFrame(CommandNameOf<TCommCommandAnalyticsCreateSession>(), &create);
    return std::string(bytes.begin(), bytes.end());
  }
  // A command loader of Threads threads, one of them held by a load of Group until the
  // gate opens.
  void HoldOneLoaderThread(int Threads, const void* Group = nullptr) {
    loader_.emplace(Threads);
    gate_.Shut();
    held_ = NewCommandLoaderWorker(Group);
    held_->ThreadExecute([this] { gate_.Pass(); });
    ASSERT_TRUE(gate_.AwaitWaiting(1));
  }

  std::optional<ScopedCommandLoader> loader_;
  LoadGate gate_;
  std::unique_ptr<TWorkerExecuteThread> held_;
};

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
  TCommCommandAnalyticsGetServerHealth health;
  auto busy = LoggedIn(aalControl);
  auto calm = LoggedIn(aalControl);
  HoldOneLoaderThread(1);

  const size_t busyBefore = busy->frames.size(), calmBefore = calm->frames.size();
  busy->Send(UnknownEngineCreate() + FrameText(health));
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
  gate_.Open();
  ASSERT_TRUE(busy->WaitFrames(busyBefore + 2));
  EXPECT_EQ(busy->NamesFrom(busyBefore),
            (std::vector<std::string>{"TCommCommandAnalyticsCreateSessionResponse", "TCommCommandOstravixHealth"}));
  EXPECT_FALSE(busy->closed);
}

// One address's connections load one frame at a time between them, on one of the loader's
// threads: while a load of that address is under way, its other connection's create-session
// waits, and another address's is read on the other thread.
TEST_F(ConnectionTurnsTest, AnAddressHoldsOneLoaderThreadHoweverManyConnectionsItOpens) {
  const std::string createFrame = UnknownEngineCreate();
  auto loading = LoggedIn(aalControl, "127.0.0.2");
  auto waiting = LoggedIn(aalControl, "127.0.0.2");
  auto other = LoggedIn(aalControl);
  HoldOneLoaderThread(2, &Connection(0)->ClientAddress());  // a load of the first address

  const size_t waitingBefore = waiting->frames.size(), otherBefore = other->frames.size();
  waiting->Send(createFrame);
  ASSERT_TRUE(PumpUntil([&] { return Connection(1)->LoadingApart(); }));
  other->Send(createFrame);
  ASSERT_TRUE(other->WaitFrames(otherBefore + 1));
  waiting->Settle();
  EXPECT_EQ(waiting->frames.size(), waitingBefore) << "a second load of one address ran beside its first";
  gate_.Open();
  ASSERT_TRUE(waiting->WaitFrames(waitingBefore + 1));
  EXPECT_EQ(waiting->Last().Text("ResponseCode"), "crcErrorCreatingConfigData");
}

}  // namespace
}  // namespace ostravix
