/*
 * Drives TLineThrottle on a clock the fixture moves by hand and collects each written line in a
 * vector. Lines are grouped by kind. The first line of a kind in a window goes out; later ones are
 * held and counted. The count rides on the next line written after the window ends, on a Flush
 * after it ends, or on the throttle's destruction. ReportLine goes through the innermost
 * TLineThrottleScope of the calling thread.
 */
#include "core/base/line_throttle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ostravix {
namespace {

// A throttle on a clock the test moves, writing into a list.
struct ThrottleFixture : ::testing::Test {
  // Fake clock in the unit of kWindowMs; tests add kWindowMs to it to end a window.
  uint64_t now = 1000;
  std::vector<std::string> lines;
  std::unique_ptr<TLineThrottle> throttle = std::make_unique<TLineThrottle>(
      [this] { return now; }, [this](std::string_view Line) { lines.emplace_back(Line); });
};

using LineThrottle = ThrottleFixture;

TEST_F(LineThrottle, EachKindGoesOutOncePerWindowAndTheNextLineCarriesTheCount) {
  EXPECT_TRUE(throttle->Line("zones", "zone 1 left out"));
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(throttle->Line("zones", "zone again"));
  // Another kind has a window of its own.
  EXPECT_TRUE(throttle->Line("partial", "partial load"));
  // The first zones line went out and its five repeats were counted.
  EXPECT_EQ(throttle->Held("zones"), 5);

  now += TLineThrottle::kWindowMs - 1;
  EXPECT_FALSE(throttle->Line("zones", "still inside the window"));
  now += 1;
  // Exactly kWindowMs after the first line the window has ended, so this line goes out carrying
  // six held lines: the five repeats plus the one at the previous step.
  EXPECT_TRUE(throttle->Line("zones", "zone 9 left out"));
  EXPECT_EQ(throttle->Held("zones"), 0);
  const std::vector<std::string> expected = {
      "zone 1 left out", "partial load", "zone 9 left out (6 more of this kind held back since the last)"};
  EXPECT_EQ(lines, expected);
}

TEST_F(LineThrottle, FlushWritesTheCountOfAnEndedWindowOnceAndReopensTheKind) {
  throttle->Line("zones", "first");
  throttle->Line("zones", "held");
  throttle->Line("quiet", "alone");
  throttle->Flush();  // the window is still open
  EXPECT_EQ(lines.size(), 2u);

  now += TLineThrottle::kWindowMs;
  throttle->Flush();
  throttle->Flush();
  ASSERT_EQ(lines.size(), 3u);
  // The ended window's count is written as a line of its own, and the second Flush writes nothing
  // because the count was cleared.
  EXPECT_EQ(lines[2], "zones: 1 more held back since the last such line");
  // A kind whose window was closed goes out at once, without a count.
  now += 1;
  EXPECT_TRUE(throttle->Line("zones", "next"));
  EXPECT_EQ(lines.back(), "next");
}

TEST_F(LineThrottle, CountsStillHeldGoOutWhenTheThrottleGoes) {
  throttle->Line("zones", "first");
  throttle->Line("zones", "held");
  throttle->Line("zones", "held");
  throttle->Line("quiet", "alone");
  throttle.reset();
  // Destroying the throttle wrote the count held for zones; quiet had nothing held and added no
  // line.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], "zones: 2 more held back since the last such line");
}

TEST_F(LineThrottle, KindsBeyondTheBoundShareOneWindow) {
  // Fills every kind slot, so the next new kinds fall under the shared kind "other lines".
  for (size_t i = 0; i < TLineThrottle::kMaxKinds; ++i) throttle->Line("kind " + std::to_string(i), "line");
  EXPECT_TRUE(throttle->Line("one more", "first beyond"));
  EXPECT_FALSE(throttle->Line("and another", "second beyond"));
  EXPECT_EQ(throttle->Held("other lines"), 1);
}

TEST_F(LineThrottle, ReportLineGoesThroughTheInnermostScopeOfItsThread) {
  TLineThrottle other([this] { return now; }, [this](std::string_view Line) { lines.emplace_back("other: ") += Line; });
  {
    const TLineThrottleScope outer(throttle.get());
    ReportLine("zones", "one");
    {
      const TLineThrottleScope inner(&other);
      ReportLine("zones", "two");
      ReportLine("zones", "three");
    }
    ReportLine("zones", "four");
  }
  // Once the inner scope ends, "four" goes back to the outer throttle, where zones is still inside
  // its window, so it is held there; "three" was held by the inner throttle.
  const std::vector<std::string> expected = {"one", "other: two"};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(throttle->Held("zones"), 1);
  EXPECT_EQ(other.Held("zones"), 1);
}

}  // namespace
}  // namespace ostravix
