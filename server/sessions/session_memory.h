// What a session is expected to hold once it is fed, by its configuration: the figure a new
// session commits on the memory budget (memory_budget.h), so that sessions made while the
// server is idle cannot together need more, once fed, than the budget allows.
//
// Measured on the release build with 768 x 576 JPEG frames (docs/operations.md gives the
// table), rounded up: a session's pictures, frame buffers, decoder and engine state take
// about the same whatever its zones (2.9 MiB without a zone, 3.2 with one); its zones'
// regions, built once it is fed, up to 1.2 KiB a point (22 MiB for the 16,384 points of the
// largest configuration, when every row crosses every edge); face detection 1.9 MiB.
#pragma once

#include <cstdint>

#include "server/engines/analytics_engine_configuration.h"

namespace ostravix {

// A fed session's own memory, zones and faces apart.
inline constexpr int64_t kFedSessionBytes = int64_t(7) << 19;  // 3.5 MiB
// Each zone point's share of its zone's region, at most.
inline constexpr int64_t kZonePointBytes = 1280;
// Face detection on.
inline constexpr int64_t kFaceDetectionBytes = int64_t(2) << 20;

int64_t SessionMemoryCost(const TAnalyticsEngineConfigurationData& Data);

}  // namespace ostravix
