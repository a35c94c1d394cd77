/*
 * Checks the report line for 0, 1, exactly five and 4096 skipped zones, both as returned and as
 * written to stderr.
 */
#include "server/engines/skipped_zones.h"

#include <gtest/gtest.h>

#include <string>

namespace ostravix {
namespace {

TEST(SkippedZonesTest, OneLineCountsTheZonesAndNamesTheFirstFew) {
  const struct {
    int zones;
    std::string line;
  } cases[] = {
      {0, ""},
      {1, "VCA engine: 1 zone left out, its reference width or height is 0: ID 10"},
      {5, "VCA engine: 5 zones left out, their reference width or height is 0: IDs 10, 11, 12, 13, 14"},
      {4096, "VCA engine: 4096 zones left out, their reference width or height is 0: IDs 10, 11, 12, 13, 14 "
             "and 4091 more"},
  };
  for (const auto& c : cases) {
    TSkippedZones skipped("VCA engine");
    // IDs run upward from 10, so the first five named are 10 to 14.
    for (int i = 0; i < c.zones; ++i) skipped.Add(10 + i);
    EXPECT_EQ(skipped.Line(), c.line) << c.zones;
    ::testing::internal::CaptureStderr();
    skipped.Report();
    // Report ends the line with a newline and writes nothing when no zone was skipped.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line.empty() ? "" : c.line + "\n") << c.zones;
  }
}

}  // namespace
}  // namespace ostravix
