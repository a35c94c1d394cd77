// Connections take turns on the service thread: what one client pipelines waits, in order,
// while the others are served.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace ostravix
