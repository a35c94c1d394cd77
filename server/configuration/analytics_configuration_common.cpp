#include "server/configuration/analytics_configuration_common.h"

#include "server/results/analytics_zones.h"

namespace ostravix {

int32_t AnalyticsColorToColor(TAnalyticsColor Color) {
  switch (Color) {
    case caRed: return 255;
    case caGreen: return 32768;
    case caBlue: return 16711680;
    case caYellow: return 65535;
    case caFuchsia: return 16711935;
    case caAqua: return 16776960;
    case caOrange: return 33023;
    case caNone:
    default: return kAnalyticsNoColor;
  }
}

}  // namespace ostravix
