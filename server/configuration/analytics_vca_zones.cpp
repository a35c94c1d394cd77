/*
 * Ties the zone records' Serialize, Deserialize and SetDefaults to their layouts, and copies a
 * zone into a TAnalyticsZone through SaveConfiguredZone.
 */
#include "server/configuration/analytics_vca_zones.h"

#include "server/configuration/configuration_layout.h"

namespace ostravix {

using namespace configuration_layout;

namespace {

using ObjectsClass = TAnalyticsVCAObjectsClass;
// Each "ID<i>" up to the count must be an Integer; a missing one answers False.
constexpr auto kObjectsClass = Layout<ObjectsClass>(
    Key("LO", &ObjectsClass::Logic, vclInclude),
    IntegerElements("CO", "ID", &ObjectsClass::TrackObjs));

// The point count goes out right after the colour, the points themselves after the
// reference size.
using Zone = TAnalyticsVCAZone;
// Only PointPairs reads, taking the "CO" count after the reference size. A pair missing "PTY<i>"
// keeps its X and fails the zone, which leaves "RLS" and "COB" unread and at their defaults.
constexpr auto kZone = Layout<Zone>(
    Key("ID", &Zone::ID, 0),
    Key("NAM", &Zone::Name, ""),
    Key("CLR", &Zone::Color, caNone),
    PointCount("CO", &Zone::Points),
    Key("ZTP", &Zone::ZoneType, vztDetection),
    Key("ZSL", &Zone::ZoneStyle, azsNotDefined),
    Key("XWR", &Zone::XWidthRef, 0),
    Key("YHR", &Zone::YHeightRef, 0),
    PointPairs("CO", "PTX", "PTY", &Zone::Points),
    Nested("RLS", &Zone::Rules),
    Nested("COB", &Zone::ClassObject));

using Zones = TAnalyticsVCAZones;
constexpr auto kZones = Layout<Zones>(
    Elements("CO", "ZN", &Zones::Zones));

}  // namespace

QRV_CONFIGURATION_RECORD(TAnalyticsVCAObjectsClass, kObjectsClass)
QRV_CONFIGURATION_RECORD(TAnalyticsVCAZone, kZone)
QRV_CONFIGURATION_RECORD(TAnalyticsVCAZones, kZones)

TAnalyticsZone* TAnalyticsVCAZone::SaveToAnalyticsZone(TAnalyticsZone* Zone) const {
  return SaveConfiguredZone(*this, ZoneStyle, Zone);
}

}  // namespace ostravix
