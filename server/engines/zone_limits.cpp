#include "server/engines/zone_limits.h"

#include <vector>

#include "core/base/utf8.h"

namespace ostravix {
namespace {

template <class Zone>
String Excess(const std::vector<Zone>& Zones) {
  if (int64_t(Zones.size()) > kMaxSessionZones) {
    return "its " + std::to_string(Zones.size()) + " zones are more than " + std::to_string(kMaxSessionZones);
  }
  int64_t points = 0;
  for (const Zone& zone : Zones) {
    if (Utf16Length(zone.Name) > kMaxZoneNameLength) {
      return "the name of its zone " + std::to_string(zone.ID) + " is longer than " +
             std::to_string(kMaxZoneNameLength) + " characters";
    }
    points += int64_t(zone.Points.size());
  }
  if (points > kMaxSessionZonePoints) {
    return "its zones hold " + std::to_string(points) + " points, more than " + std::to_string(kMaxSessionZonePoints);
  }
  return {};
}

}  // namespace

String ZoneLimitsExcess(const TAnalyticsEngineConfigurationData& Data) {
  if (const auto* quorvane = dynamic_cast<const TAnalyticsEngineConfigurationDataQuorvane*>(&Data)) {
    return Excess(quorvane->Data.Zones.Zones);
  }
  if (const auto* vca = dynamic_cast<const TAnalyticsEngineConfigurationDataVCA*>(&Data)) {
    return Excess(vca->Data.Zones.Zones);
  }
  return {};
}

}  // namespace ostravix
