/*
 * Tests TTCPIPConfig::Load, which reads the "TCPIP" section under a key path and root key, against
 * values written to a temporary registry. ServerPresets sets the defaults a server would set
 * before loading, including a fixed processor count, so the thread-count rules give the same
 * result on any machine. A parameterized table covers how stored, missing, unreadable and
 * out-of-range counts and priorities combine with those defaults and the processor count. Other
 * tests cover plain values, section creation, a missing key path, and a read-only hive.
 */
#include "core/config/tcpip_config.h"

#include <gtest/gtest.h>

#include <variant>

#include "core/config/config.h"
#include "platform/tests/temp_registry.h"

using namespace ostravix;

namespace {

// The presets the server object gives before loading.
TTCPIPConfig ServerPresets(int processors) {
  // Returns the configuration with the server defaults set. ProcessorCount is a callable, so each
  // case can fix the processor count it reports.
  TTCPIPConfig c;
  c.DefaultTCPConnectionTimeout = 4000;
  c.DefaultThreadedSocketsCount = 10;
  c.DefaultThreadedSocketsPoolSize = 10;
  c.DefaultUseNagleAlgorithm = false;
  c.RootKey = HKEY_LOCAL_MACHINE;
  c.KeyPath = "Software\\Quorvane Analytics";
  c.ProcessorCount = [processors] { return processors; };
  return c;
}

using Stored = std::variant<int32_t, const char*>;

// Writes values straight into the section, creating the key and section if they are absent. A
// string under an integer setting's name lets a case store a value that cannot be read as a
// number.
void Store(const std::vector<std::pair<const char*, Stored>>& values) {
  TConfig config;
  ASSERT_TRUE(config.Open("Software\\Quorvane Analytics", true));
  ASSERT_TRUE(config.OpenSection("TCPIP", true));
  for (const auto& [name, value] : values) {
    if (std::holds_alternative<int32_t>(value)) {
      config.WriteInteger(name, std::get<int32_t>(value));
    } else {
      config.WriteString(name, std::get<const char*>(value));
    }
  }
}

// One table row: the values to store, the processor count to report, and the four expected
// results.
struct LoadCase {
  const char* label;
  std::vector<std::pair<const char*, Stored>> stored;
  int processors;
  int32_t count, poolSize, priority, poolPriority;
};

// gtest prints a parameter through this, so a failure names the row by its label.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.label; }

class TcpipConfigLoadTest : public testing::TestWithParam<LoadCase> {
protected:
  // Each test gets its own temporary registry, so stored values do not carry over between rows.
  TempRegistry temp_;
};

TEST_P(TcpipConfigLoadTest, ThreadCountsAndPriorities) {
  const LoadCase& c = GetParam();
  Store(c.stored);
  TTCPIPConfig config = ServerPresets(c.processors);
  config.Load();
  EXPECT_EQ(config.ThreadedSocketsCount, c.count);
  EXPECT_EQ(config.ThreadedSocketsPoolSize, c.poolSize);
  EXPECT_EQ(config.ThreadedSocketsPriority, c.priority);
  EXPECT_EQ(config.ThreadedSocketsPoolPriority, c.poolPriority);
}

// A missing count takes the processor count, or keeps the preset 10 when the count is unknown (0).
// An unreadable count takes the larger of preset and processor count: "many" with 4 processors
// gives 10, and with 16 gives 16. Counts below 1 become 1. Priorities are clamped to 0..6, so 9
// becomes 6 and -2 becomes 0, and their defaults are 3 and 6.
INSTANTIATE_TEST_SUITE_P(
    Table, TcpipConfigLoadTest,
    testing::Values(
        LoadCase{"NothingStoredGivesTheProcessorCount", {}, 4, 4, 4, 3, 6},
        LoadCase{"UnknownProcessorCountKeepsThePresets", {}, 0, 10, 10, 3, 6},
        LoadCase{"StoredCountsAreTaken", {{"ThreadedSocketsCount", 7}, {"ThreadedSocketsPoolSize", 20}}, 4, 7, 20, 3, 6},
        LoadCase{"StoredCountsBelowOneGiveOne", {{"ThreadedSocketsCount", 0}, {"ThreadedSocketsPoolSize", -3}}, 4, 1, 1, 3, 6},
        LoadCase{"UnreadableCountGivesTheRaisedPreset", {{"ThreadedSocketsCount", "many"}}, 4, 10, 4, 3, 6},
        LoadCase{"UnreadableCountGivesMoreProcessors", {{"ThreadedSocketsPoolSize", "many"}}, 16, 16, 16, 3, 6},
        LoadCase{"PrioritiesAreClamped", {{"ThreadedSocketsPriority", 9}, {"ThreadedSocketsPoolPriority", -2}}, 2, 2, 2, 6, 0},
        LoadCase{"PrioritiesInRangeAreTaken", {{"ThreadedSocketsPriority", 0}, {"ThreadedSocketsPoolPriority", 4}}, 2, 2, 2, 0, 4}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.label); });

class TcpipConfigTest : public testing::Test {
protected:
  TempRegistry temp_;
};

// These are the constructor's values before any Load; the default processor count is at least 1.
TEST_F(TcpipConfigTest, CreationGivesTheTableValues) {
  const TTCPIPConfig c;
  EXPECT_EQ(c.TCPConnectionTimeout, 4000);
  EXPECT_EQ(c.ThreadedSocketsCount, 2);
  EXPECT_EQ(c.ThreadedSocketsPriority, 3);
  EXPECT_EQ(c.ThreadedSocketsPoolSize, 1);
  EXPECT_EQ(c.ThreadedSocketsPoolPriority, 6);
  EXPECT_FALSE(c.UseNagleAlgorithm);
  EXPECT_EQ(c.UDPPortPoolRangeStart, 3000);
  EXPECT_EQ(c.TCPPortPoolRangeEnd, 5000);
  EXPECT_EQ(c.RootKey, HKEY_CURRENT_USER);
  EXPECT_TRUE(c.KeyPath.empty());
  EXPECT_GE(c.ProcessorCount(), 1);
}

// Port ranges are taken without checking, so an end of 100 below a start of 6000 is kept. Load
// does not change the Default fields.
TEST_F(TcpipConfigTest, OtherValuesAreTakenAsStored) {
  Store({{"TCPConnectionTimeout", 1234},
         {"UseNagleAlgorithm", 1},
         {"UDPPortPoolRangeStart", 6000},
         {"UDPPortPoolRangeEnd", 100},
         {"TCPPortPoolRangeStart", 7000},
         {"TCPPortPoolRangeEnd", 7001}});
  TTCPIPConfig c = ServerPresets(4);
  c.Load();
  EXPECT_EQ(c.TCPConnectionTimeout, 1234);
  EXPECT_TRUE(c.UseNagleAlgorithm);
  EXPECT_EQ(c.UDPPortPoolRangeStart, 6000);
  EXPECT_EQ(c.UDPPortPoolRangeEnd, 100);
  EXPECT_EQ(c.TCPPortPoolRangeStart, 7000);
  EXPECT_EQ(c.TCPPortPoolRangeEnd, 7001);
  EXPECT_EQ(c.DefaultThreadedSocketsCount, 10);
}

// With an empty section, the Default presets become the values, and Load creates the section in
// the registry.
TEST_F(TcpipConfigTest, NothingStoredGivesTheServerDefaultsAndCreatesTheSection) {
  TTCPIPConfig c = ServerPresets(3);
  c.Load();
  EXPECT_EQ(c.TCPConnectionTimeout, 4000);
  EXPECT_FALSE(c.UseNagleAlgorithm);
  EXPECT_EQ(c.UDPPortPoolRangeStart, 3000);
  EXPECT_EQ(c.UDPPortPoolRangeEnd, 5000);
  EXPECT_TRUE(Registry(HKEY_LOCAL_MACHINE).KeyExists("Software\\Quorvane Analytics\\TCPIP"));
}

// With an empty KeyPath, Load throws Exception with this message instead of opening anything.
TEST_F(TcpipConfigTest, WithoutKeyPathLoadRaises) {
  TTCPIPConfig c;
  try {
    c.Load();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Key not assigned");
  }
}

// When the key cannot be opened, Load changes nothing. The timeout stays 1 and the count keeps the
// constructor's 2, not the stored 9 or the preset 10.
TEST_F(TcpipConfigTest, AnUnopenableKeyLeavesEverythingAsItIs) {
  Store({{"ThreadedSocketsCount", 9}});
  SetHiveReadOnlyForTesting(HKEY_LOCAL_MACHINE, true);
  TTCPIPConfig c = ServerPresets(4);
  c.TCPConnectionTimeout = 1;
  c.Load();
  EXPECT_EQ(c.TCPConnectionTimeout, 1);
  EXPECT_EQ(c.ThreadedSocketsCount, 2);
  EXPECT_EQ(c.DefaultThreadedSocketsCount, 10);
}

}  // namespace
