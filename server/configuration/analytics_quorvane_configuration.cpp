/*
 * Binds each record of the QRVAnalytics engine's configuration to a layout table that names its
 * keys, defaults and order, and QRV_CONFIGURATION_RECORD builds the record's declared operations
 * from that table. The records nest as blocks: the configuration holds face detection and the zone
 * list, each zone holds its points and rules, and the abandoned-object rule holds its size limits.
 * SaveToAnalyticsZone turns a configured zone into the polygon the client is shown.
 */
#include "server/configuration/analytics_quorvane_configuration.h"

#include "server/configuration/configuration_layout.h"

namespace ostravix {

using namespace configuration_layout;

namespace {

using SizeObjects = TQuorvaneAnalyticsSizeObjects;
constexpr auto kSizeObjects = Layout<SizeObjects>(
    Rect("MAX", &SizeObjects::Max).Required(),
    Rect("MIN", &SizeObjects::Min).Required());

// The size objects are written before the event actions but read after them.
using AbandonedRule = TAnalyticsQuorvaneRuleAbandonedObjects;
// A zeroed rule holds AbandonedObjectsTime 0; only SetDefaults, or a read whose block lacks "FTM",
// gives 20, and a stored 0 stays 0.
constexpr auto kAbandonedRule = Layout<AbandonedRule>(
    Key("ACT", &AbandonedRule::Active, false),
    Key("RTM", &AbandonedRule::RearmTime, 0),
    Key("FTM", &AbandonedRule::AbandonedObjectsTime, 20),
    Key("ITA", &AbandonedRule::IntersectArea, false),
    WriteOnly(Nested("OSZ", &AbandonedRule::ObjectSize)),
    Actions(&AbandonedRule::EventActions),
    ReadOnly(Nested("OSZ", &AbandonedRule::ObjectSize)));

using RemovedRule = TAnalyticsQuorvaneRuleRemovedObjects;
constexpr auto kRemovedRule = Layout<RemovedRule>(
    Key("ACT", &RemovedRule::Active, false),
    Key("RTM", &RemovedRule::RearmTime, 0),
    Key("ATM", &RemovedRule::AlarmTime, 20),
    Actions(&RemovedRule::EventActions));

using Rules = TAnalyticsQuorvaneRules;
constexpr auto kRules = Layout<Rules>(
    Nested("FOJ", &Rules::AbandonedObjectsRule),
    Nested("MOJ", &Rules::RemovedObjectsRule));

// The point count goes out right after the colour, the points themselves after the
// reference size; the reference size survives SetDefaults.
using Zone = TAnalyticsQuorvaneZone;
// "CO" here counts points, not zones: PointPairs sizes Points from it and reads "PTX0"/"PTY0"
// upward, so a count of 3 needs pairs 0 to 2 or the zone answers False.
constexpr auto kZone = Layout<Zone>(
    Key("ID", &Zone::ID, 0),
    Key("NAM", &Zone::Name, ""),
    Key("CLR", &Zone::Color, caNone),
    PointCount("CO", &Zone::Points),
    Key("XWR", &Zone::XWidthRef, 0).Kept(),
    Key("YHR", &Zone::YHeightRef, 0).Kept(),
    PointPairs("CO", "PTX", "PTY", &Zone::Points),
    Nested("RLS", &Zone::Rules));

using Zones = TAnalyticsQuorvaneZones;
// Each zone is its own block under "ZN<i>"; the first zone that is missing or fails to load makes
// the list answer False.
constexpr auto kZones = Layout<Zones>(
    Elements("CO", "ZN", &Zones::Zones));

using FaceDetect = TAnalyticsQuorvaneFaceDetect;
constexpr auto kFaceDetect = Layout<FaceDetect>(
    Key("ACT", &FaceDetect::Active, false));

using Data = TAnalyticsConfigurationDataQuorvane;
constexpr auto kData = Layout<Data>(
    Nested("FCD", &Data::FaceDetect),
    Nested("ZNS", &Data::Zones));

}  // namespace

QRV_CONFIGURATION_RECORD(TQuorvaneAnalyticsSizeObjects, kSizeObjects)
QRV_CONFIGURATION_RECORD(TAnalyticsQuorvaneRuleAbandonedObjects, kAbandonedRule)
QRV_CONFIGURATION_RECORD(TAnalyticsQuorvaneRuleRemovedObjects, kRemovedRule)
QRV_CONFIGURATION_RECORD(TAnalyticsQuorvaneRules, kRules)
QRV_CONFIGURATION_RECORD(TAnalyticsQuorvaneZone, kZone)
QRV_CONFIGURATION_RECORD(TAnalyticsQuorvaneZones, kZones)
QRV_CONFIGURATION_RECORD(TAnalyticsQuorvaneFaceDetect, kFaceDetect)
QRV_CONFIGURATION_RECORD(TAnalyticsConfigurationDataQuorvane, kData)

TAnalyticsZone* TAnalyticsQuorvaneZone::SaveToAnalyticsZone(TAnalyticsZone* Zone) const {
  return SaveConfiguredZone(*this, azsPolygon, Zone);
}

}  // namespace ostravix
