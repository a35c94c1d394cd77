// TLatLngValue: one coordinate (latitude or longitude) held as an IEEE single. Field lists
// carry it as a Single parameter, where every other floating-point field travels as Double.
// TLatLngValues: a position, by field list a block of Single "Lat", "Lng".
#pragma once

#include "core/serialization/field_list.h"

namespace ostravix {

struct TLatLngValue {
  float Value = 0;

  constexpr TLatLngValue() = default;
  constexpr TLatLngValue(float value) : Value(value) {}  // NOLINT: converts as the original does
  constexpr operator float() const { return Value; }     // compared as a single
  constexpr float AsSingle() const { return Value; }
};

struct TLatLngValues {
  QRV_RECORD(TLatLngValues,
             QRV_F(Lat),
             QRV_F(Lng));
  TLatLngValue Lat;
  TLatLngValue Lng;

  bool operator==(const TLatLngValues&) const = default;
};

}  // namespace ostravix
