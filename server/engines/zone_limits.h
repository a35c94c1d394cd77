// What one session's configuration may hold. A session's per-frame work and what it sends
// back grow with its zones, counters and object classes and their texts (the zone list,
// counter list and object list that go out with every frame, the library's zone tests),
// its start with their points (each zone's region), and the create-session's load on the
// command loader, which every client shares, with everything the configuration holds; so
// a client logged in for control must not be able to make one session cost as much as
// many.
//
// Zones drawn in a client's rule editor hold a handful of points each (the VCA SDK's zone
// record takes at most 40) and a camera has a few dozen zones, counters and object classes
// at most; the limits leave room for outlines traced point by point (a car park traced
// bay by bay) at a per-frame cost within twice a one-zone session's (bench_quorvane_engine).
// Every list of a configuration also holds at most kMaxConfigurationEntries elements
// (analytics_configuration_common.h), so one zone at most that many points.
#pragma once

#include <cstdint>

#include "core/base/types.h"
#include "server/engines/analytics_engine_configuration.h"

namespace ostravix {

// Both engines' zones.
inline constexpr int64_t kMaxSessionZones = 256;
inline constexpr int64_t kMaxSessionZonePoints = 16384;  // all zones' points together
// Texts, in characters (UTF-16 code units).
inline constexpr size_t kMaxZoneNameLength = 255;
inline constexpr size_t kMaxCounterDescriptionLength = 255;
inline constexpr size_t kMaxClassObjectNameLength = 255;
// The VCA engine's counters, their sub-counters (all three kinds, all counters together),
// its object classes and the classes its zones' filters name (all zones together).
inline constexpr int64_t kMaxSessionCounters = 64;
inline constexpr int64_t kMaxSessionSubCounters = 1024;
inline constexpr int64_t kMaxSessionClassObjects = 64;
inline constexpr int64_t kMaxSessionZoneClassFilters = 4096;

// Why the configuration is beyond what one session may hold, as a phrase for a stderr line
// ("its zones hold 20000 points, more than 16384"); empty when it is within the limits or
// holds no engine's record. A configuration whose load refused a list for its size
// (OversizedRead) is beyond them too.
String ZoneLimitsExcess(const TAnalyticsEngineConfigurationData& Data);

}  // namespace ostravix
