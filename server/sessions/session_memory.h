// What a session is expected to hold once it is fed, by its configuration: the figure a new
// session commits on the memory budget (memory_budget.h), so that sessions made while the
// server is idle cannot together need more, once fed, than the budget allows.
//
// Measured on the release build with 768 x 576 JPEG frames (docs/operations.md gives the
// table): a session's pictures, frame buffers, decoder and engine state take about the
// same whatever its zones; the zones' regions add up to one row span per point and row of
// the engine's picture; face detection adds its pictures and classifier.
#pragma once

#include <cstdint>

#include "server/engines/analytics_engine_configuration.h"

namespace ostravix {

// A fed session's own memory, zones and faces apart.
inline constexpr int64_t kFedSessionBytes = int64_t(4) << 20;
// Each zone point's share of its zone's region, at most: a span per row of the 240 rows.
inline constexpr int64_t kZonePointBytes = 240 * 8;
// Face detection on.
inline constexpr int64_t kFaceDetectionBytes = int64_t(3) << 20;

int64_t SessionMemoryCost(const TAnalyticsEngineConfigurationData& Data);

}  // namespace ostravix
