/*
 * Checks how thread names are cut to the Linux 15-byte limit, how thread priorities map to nice
 * offsets, and naming the calling thread.
 */
#include "platform/os_thread.h"

#include <gtest/gtest.h>

#include <string>

using namespace ostravix;

namespace {

struct NameCase {
  const char* full;
  const char* shortened;
};

class ThreadNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ThreadNameTest, FitsLinuxFifteenBytesKeepingThePoolNumber) {
  const std::string shortened = ShortenThreadName(GetParam().full);
  EXPECT_EQ(shortened, GetParam().shortened);
  EXPECT_LE(shortened.size(), 15u);
}

// Worked cases: "Analytics Session Scheduler #12" keeps " #12" and 11 head bytes. "Analytics
// #3" keeps 12 head bytes and drops their trailing spaces. A suffix too long to keep is cut like
// the rest. The UTF-8 cases stop before a character that would pass 15 bytes, so "Sessões de an"
// is 14 bytes.
INSTANTIATE_TEST_SUITE_P(
    Names, ThreadNameTest,
    testing::Values(NameCase{"System Thread #1", "System Threa #1"},
                    NameCase{"Socket Thread", "Socket Thread"},
                    NameCase{"Analytics Session Scheduler #12", "Analytics S #12"},
                    NameCase{"Shared Timer Engine", "Shared Timer En"},
                    NameCase{"Pool     #2", "Pool     #2"},
                    NameCase{"Analytics      #3", "Analytics #3"},
                    NameCase{"Name #1234567890123456", "Name #123456789"},
                    NameCase{"Sessão de análise #1", "Sessão de a #1"},
                    NameCase{"Sessões de análises", "Sessões de an"}));

TEST(ThreadPriorityTest, PrioritiesMapToNiceOffsets) {
  EXPECT_EQ(NiceOffsetOf(tpIdle), 19);
  EXPECT_EQ(NiceOffsetOf(tpLower), 5);
  EXPECT_EQ(NiceOffsetOf(tpNormal), 0);
  EXPECT_EQ(NiceOffsetOf(tpHigher), -5);
  EXPECT_EQ(NiceOffsetOf(tpTimeCritical), -20);
}

TEST(ThreadPriorityTest, NamingTheCallingThread) {
  const std::string old = GetCurrentThreadName();
  SetCurrentThreadName("Analytics Session Scheduler #1");
  EXPECT_EQ(GetCurrentThreadName(), "Analytics Se #1");
  // Restores the old name so later tests on this thread see it unchanged.
  SetCurrentThreadName(old);
}

}  // namespace
