/*
 * Builds Serialize, Deserialize and SetDefaults for the counter records from declarative layouts.
 * The counter list holds counter blocks under "CT<i>", and each counter holds three nested
 * sub-counter lists of zone and rule pairs, so one read descends layout by layout. Locate is a
 * plain lookup over the list.
 */
#include "server/configuration/analytics_vca_counters.h"

#include "server/configuration/configuration_layout.h"

namespace ostravix {

using namespace configuration_layout;

namespace {

// A block without these keys names no zone and no rule, whatever SetDefaults says.
using SubCounter = TAnalyticsVCASubCounter;
// SetDefaults gives ZoneID -1, but a read without "ZID" yields 0, because MissingAs replaces the
// field's current value as the read default.
constexpr auto kSubCounter = Layout<SubCounter>(
    Key("ZID", &SubCounter::ZoneID, -1).MissingAs(0),
    Key("RTP", &SubCounter::RuleType, vcrNone).MissingAs(vcrNone));

using SubCounters = TAnalyticsVCASubCounters;
constexpr auto kSubCounters = Layout<SubCounters>(
    Elements("CO", "SUB", &SubCounters::SubCounters));

using Counter = TAnalyticsVCACounter;
constexpr auto kCounter = Layout<Counter>(
    Key("ID", &Counter::ID, -1),
    Key("DES", &Counter::Description, ""),
    Key("CLR", &Counter::Color, caNone),
    Rect("POS", &Counter::Position),
    Key("RFW", &Counter::XWidthRef, 0),
    Key("RFH", &Counter::YHeightRef, 0),
    Nested("SCI", &Counter::SubCountersIncrement),
    Nested("SCD", &Counter::SubCountersDecrement),
    Nested("SCO", &Counter::SubCountersInstant));

using Counters = TAnalyticsVCACounters;
constexpr auto kCounters = Layout<Counters>(
    Elements("CO", "CT", &Counters::Counters));

}  // namespace

QRV_CONFIGURATION_RECORD(TAnalyticsVCASubCounter, kSubCounter)
QRV_CONFIGURATION_RECORD(TAnalyticsVCASubCounters, kSubCounters)
QRV_CONFIGURATION_RECORD(TAnalyticsVCACounter, kCounter)
QRV_CONFIGURATION_RECORD(TAnalyticsVCACounters, kCounters)

int32_t TAnalyticsVCACounters::Locate(int32_t ID) const {
  // A linear scan, so with duplicate IDs the lowest index wins.
  for (size_t i = 0; i < Counters.size(); ++i) {
    if (Counters[i].ID == ID) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace ostravix
