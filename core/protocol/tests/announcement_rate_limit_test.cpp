#include "core/protocol/announcement_rate_limit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tests/numbered_name.h"

namespace ostravix {
namespace {

using Limit = TAnnouncementRateLimit;

TEST(AnnouncementRateLimitTest, SixteenAtOnceThenFourASecond) {
  Limit limit([](std::string_view) {});
  int admitted = 0;
  for (int i = 0; i < 40; ++i) admitted += limit.Admit("10.0.0.5", 1000);
  EXPECT_EQ(admitted, 16);
  // Ten seconds of 100 a second: 4 a second get through.
  admitted = 0;
  for (uint64_t t = 1010; t <= 11000; t += 10) admitted += limit.Admit("10.0.0.5", t);
  EXPECT_EQ(admitted, 40);
  // Quiet for 4 s, a sender has its whole burst back, and no more.
  admitted = 0;
  for (int i = 0; i < 40; ++i) admitted += limit.Admit("10.0.0.5", 60000);
  EXPECT_EQ(admitted, 16);
}

TEST(AnnouncementRateLimitTest, AtMost1024SendersAreRememberedAndTheIdleAreForgotten) {
  Limit limit([](std::string_view) {});
  for (int i = 0; i < 1024; ++i) ASSERT_TRUE(limit.Admit(NumberedName("10.1.0.", i), 1000));
  EXPECT_EQ(limit.Senders(), 1024u);
  // Newcomers beyond them share one bucket of 16.
  int admitted = 0;
  for (int i = 0; i < 40; ++i) admitted += limit.Admit(NumberedName("10.2.0.", i), 1000);
  EXPECT_EQ(admitted, 16);
  EXPECT_EQ(limit.Senders(), 1024u);
  // A sender that kept its rate is remembered while the idle ones are forgotten.
  for (int i = 0; i < 16; ++i) limit.Admit("10.1.0.0", 4500);
  EXPECT_TRUE(limit.Admit(NumberedName("10.3.0.", 0), 5000));
  EXPECT_EQ(limit.Senders(), 2u);
  EXPECT_EQ(limit.Dropped(), 23u);  // 24 newcomers dropped, the first told at once
}

TEST(AnnouncementRateLimitTest, DropsAreToldAtOnceThenCountedOnceAMinute) {
  std::vector<std::string> lines;
  {
    Limit limit([&](std::string_view line) { lines.emplace_back(line); });
    for (int i = 0; i < 17; ++i) limit.Admit("10.0.0.5", 1000);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Services announcement: 1 datagram from 1 sender dropped over the rate of 16 at once and 4 "
                        "a second per sender");
    for (int i = 0; i < 60; ++i) limit.Admit(i % 2 ? "10.0.0.5" : "10.0.0.6", 1000);
    limit.Report(60999);
    EXPECT_EQ(lines.size(), 1u);
    limit.Report(61000);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Services announcement: 44 datagrams from 2 senders dropped over the rate of 16 at once and "
                        "4 a second per sender since the last such line");
    // Nothing dropped since: no line. A drop within the minute waits for its end, or for
    // the limiter's end.
    limit.Report(90000);
    for (int i = 0; i < 20; ++i) limit.Admit("10.0.0.5", 100000);
    EXPECT_EQ(lines.size(), 2u);
  }
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "Services announcement: 4 datagrams from 1 sender dropped over the rate of 16 at once and 4 a "
                      "second per sender since the last such line");
}

}  // namespace
}  // namespace ostravix
