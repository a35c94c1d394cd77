// The engines' configuration records come from any client logged in for control, inside a
// create-session command: any bytes must load or fail without a fault, and a record that
// loads must write bytes that load back to the same bytes. A record that loads is then held
// to the zone limits, as the server holds a session's configuration before it makes the
// session: one past a zone limit must be refused, and the record it writes again must get
// the same verdict. The record is read under a frame's parameter and inflate budgets, as it
// arrives inside a create-session (one over them is refused, and not checked further).
// Records one past each limit (up to 600 KB) are seeds the target makes itself; the fuzzing
// script raises the input length to match (analytics_configuration_load.options).
#include <cstdlib>
#include <span>
#include <vector>

#include "core/base/utf8.h"
#include "core/tests/fuzz_frame_budget.h"
#include "core/tests/fuzz_seeds.h"
#include "server/configuration/analytics_quorvane_configuration.h"
#include "server/configuration/analytics_vca_configuration.h"
#include "server/engines/zone_limits.h"
#include "server/tests/zone_limit_records.h"

namespace ostravix {
namespace {

// Past a zone limit, counted here apart from the check under test.
template <class Zone>
bool BeyondZoneLimits(const std::vector<Zone>& Zones) {
  int64_t points = 0;
  for (const Zone& zone : Zones) {
    if (Utf16Length(zone.Name) > kMaxZoneNameLength) return true;
    points += int64_t(zone.Points.size());
  }
  return int64_t(Zones.size()) > kMaxSessionZones || points > kMaxSessionZonePoints;
}

template <class Engine>
void LoadAndResend(std::span<const uint8_t> data) {
  Engine loaded;
  {
    // The record arrives inside a create-session, read under the frame's budgets.
    const testing_support::TFuzzFrameBudget budget;
    const bool read = loaded.Data.Deserialize(data);
    budget.AbortIfOverspent();
    if (!read || budget.Exceeded()) return;
  }
  const TBytes resent = loaded.Data.Serialize();
  Engine again;
  if (!again.Data.Deserialize(resent) || again.Data.Serialize() != resent) std::abort();
  const String excess = ZoneLimitsExcess(loaded);
  if (excess.empty() && BeyondZoneLimits(loaded.Data.Zones.Zones)) std::abort();
  if (ZoneLimitsExcess(again) != excess) std::abort();
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  const std::span<const uint8_t> bytes(data, size);
  LoadAndResend<TAnalyticsEngineConfigurationDataVCA>(bytes);
  LoadAndResend<TAnalyticsEngineConfigurationDataQuorvane>(bytes);
  return 0;
}

// --- records past the zone limits ---------------------------------------------------------

namespace ostravix::testing_support {
namespace {

template <class Record>
void AddSeeds(const std::string& Engine, std::vector<TFuzzSeed>& Seeds) {
  for (const auto& [name, record] : ZoneLimitRecords<Record>()) {
    const TBytes bytes = record.Serialize();
    Seeds.push_back({Engine + "_" + name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
  }
}

}  // namespace

std::vector<TFuzzSeed> FuzzSeeds() {
  std::vector<TFuzzSeed> seeds;
  AddSeeds<TAnalyticsConfigurationDataQuorvane>("quorvane", seeds);
  AddSeeds<TAnalyticsConfigurationDataVCA>("vca", seeds);
  return seeds;
}

}  // namespace ostravix::testing_support
