// The base of device drivers: the coordinates a driver reports and the hooks for drivers
// that monitor them.
//
// Whether a driver class reports coordinates is asked of the class, before any instance
// exists, so the class reference is a small descriptor (TDeviceDriverClass) built from the
// class's static answer and a factory, as the video decoders' classes are. Drivers that
// report coordinates hide SupportsCoordinates with their own static answer and override the
// monitoring pair.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>

#include "core/serialization/lat_lng.h"

namespace ostravix {

class TDeviceDriver {
public:
  TDeviceDriver() = default;
  virtual ~TDeviceDriver() = default;
  TDeviceDriver(const TDeviceDriver&) = delete;
  TDeviceDriver& operator=(const TDeviceDriver&) = delete;

  // Stores both values and fires OnCoordinatesChange (when assigned) if either differs from
  // the stored one, compared as singles.
  virtual void SetCoordinates(TLatLngValue Latitude, TLatLngValue Longitude);
  // Nothing in the base class.
  virtual void StartCoordinatesMonitoring() {}
  virtual void StopCoordinatesMonitoring() {}

  // False in the base class.
  static bool SupportsCoordinates() { return false; }

  TLatLngValue Latitude() const { return latitude_; }
  TLatLngValue Longitude() const { return longitude_; }

  // Called on the thread that set the coordinates.
  std::function<void(TDeviceDriver* Sender)> OnCoordinatesChange;

private:
  TLatLngValue latitude_;
  TLatLngValue longitude_;
};

// A driver class by value: its class-level answer and a virtual constructor.
struct TDeviceDriverClass {
  bool (*SupportsCoordinates)();
  std::unique_ptr<TDeviceDriver> (*Create)();
};

// The class reference of T, from T's static answer.
template <class T>
constexpr TDeviceDriverClass DeviceDriverClassOf() {
  static_assert(std::is_base_of_v<TDeviceDriver, T>, "not a device driver class");
  return {T::SupportsCoordinates, []() -> std::unique_ptr<TDeviceDriver> { return std::make_unique<T>(); }};
}

}  // namespace ostravix
