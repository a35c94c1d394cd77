// What the zones of one session's configuration may hold. A session's per-frame work grows
// with its zones (the zone list sent with every frame, the library's zone tests, the rules
// handed to the SDK) and its start with their points (each zone's region), so a client
// logged in for control must not be able to make one session cost as much as many.
//
// Zones drawn in a client's rule editor hold a handful of points each (the VCA SDK's zone
// record takes at most 40) and a camera has a few dozen zones at most; the limits leave
// room for an outline traced point by point.
#pragma once

#include <cstdint>

#include "core/base/types.h"
#include "server/engines/analytics_engine_configuration.h"

namespace ostravix {

inline constexpr int64_t kMaxSessionZonePoints = 4096;  // all zones' points together
inline constexpr int64_t kMaxSessionZones = 256;
inline constexpr size_t kMaxZoneNameLength = 255;  // characters (UTF-16 code units)

// Why the configuration's zones are beyond what one session may hold, as a phrase for a
// stderr line ("its zones hold 5000 points, more than 4096"); empty when they are within
// the limits or the configuration has no zones.
String ZoneLimitsExcess(const TAnalyticsEngineConfigurationData& Data);

}  // namespace ostravix
