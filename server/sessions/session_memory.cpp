/*
 * Estimates what a fed session will hold from its configuration: a fixed base, a per-point charge
 * summed over every zone, and a fixed amount when face detection is on; configurations of any
 * other class cost the base alone.
 */
#include "server/sessions/session_memory.h"

#include <vector>

namespace ostravix {
namespace {

template <class Zone>
int64_t ZoneBytes(const std::vector<Zone>& Zones) {
  int64_t points = 0;
  for (const Zone& zone : Zones) points += int64_t(zone.Points.size());
  // Two zones of 4 and 6 points give 10 × 1280 = 12,800 bytes.
  return points * kZonePointBytes;
}

}  // namespace

int64_t SessionMemoryCost(const TAnalyticsEngineConfigurationData& Data) {
  int64_t bytes = kFedSessionBytes;
  if (const auto* quorvane = dynamic_cast<const TAnalyticsEngineConfigurationDataQuorvane*>(&Data)) {
    bytes += ZoneBytes(quorvane->Data.Zones.Zones);
    if (quorvane->Data.FaceDetect.Active) bytes += kFaceDetectionBytes;
  } else if (const auto* vca = dynamic_cast<const TAnalyticsEngineConfigurationDataVCA*>(&Data)) {
    bytes += ZoneBytes(vca->Data.Zones.Zones);
  }
  return bytes;
}

}  // namespace ostravix
