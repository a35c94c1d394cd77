/*
 * Stores the coordinates and notifies OnCoordinatesChange only when either value changed, compared
 * as singles.
 */
#include "model/devices/device_driver.h"

namespace ostravix {

void TDeviceDriver::SetCoordinates(TLatLngValue Latitude, TLatLngValue Longitude) {
  const bool changed = Latitude.AsSingle() != latitude_.AsSingle() || Longitude.AsSingle() != longitude_.AsSingle();
  latitude_ = Latitude;
  longitude_ = Longitude;
  if (changed && OnCoordinatesChange) OnCoordinatesChange(this);
}

}  // namespace ostravix
