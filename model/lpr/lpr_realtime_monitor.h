// TLPRRealtimeMonitorData: one recognition pushed to a client that monitors a configuration
// in real time. It travels by field list, floats as Double, with two nested forms:
// "PlateLocation" is a rectangle's block ("Left", "Top", "Right", "Bottom", then the
// corner blocks "TopLeft" and "BottomRight", which are read last and so win) and
// "Coordinates" a block of Single "Lat", "Lng". The plate lists the plate is on travel, at
// their field's place, as
//
//   Integer "PlateListsCount" | Bytes "PlateList0" ... (each the field-list block of
//   String "Key", Integer "Value")
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/base/types.h"
#include "core/serialization/geometry.h"
#include "core/serialization/lat_lng.h"
#include "core/serialization/record_serialization.h"

namespace ostravix {

struct TLPRRealtimeMonitorPlateList {
  QRV_RECORD(TLPRRealtimeMonitorPlateList,
             QRV_F(Key),
             QRV_F(Value));
  String Key;
  int32_t Value = 0;

  bool operator==(const TLPRRealtimeMonitorPlateList&) const = default;
};

struct TLPRRealtimeMonitorData {
  QRV_RECORD(TLPRRealtimeMonitorData,
             QRV_F(DateTime),
             QRV_F(LicensePlateID),
             QRV_F(LicensePlate),
             QRV_F(Reliability),
             QRV_F(CameraName),
             QRV_F(PlateLocation),
             QRV_F(PlateOwner),
             QRV_F(PlateRemarks),
             QRV_F(JPEGImage),
             QRV_F(Country),
             QRV_F(PlateColor),
             QRV_F(BackgroundColor),
             QRV_F(CategoryGroupName),
             QRV_F(Category),
             QRV_F(RecordCode),
             QRV_F(Speed),
             QRV_F(MiddlewareData),
             QRV_UNSUPPORTED_F(PlateLists),
             QRV_F(VehicleType),
             QRV_F(Manufacturer),
             QRV_F(VehicleModel),
             QRV_F(VehicleYear),
             QRV_F(VehicleColor),
             QRV_F(Coordinates));
  TDateTime DateTime;
  String LicensePlateID;
  String LicensePlate;
  String Reliability;
  String CameraName;
  TRect PlateLocation;
  String PlateOwner;
  String PlateRemarks;
  TBytes JPEGImage;
  String Country;
  int32_t PlateColor = 0;
  int32_t BackgroundColor = 0;
  String CategoryGroupName;
  String Category;
  int32_t RecordCode = 0;
  float Speed = 0;
  String MiddlewareData;
  std::vector<TLPRRealtimeMonitorPlateList> PlateLists;
  String VehicleType;
  String Manufacturer;
  String VehicleModel;
  String VehicleYear;
  int32_t VehicleColor = 0;
  TLatLngValues Coordinates;

  bool operator==(const TLPRRealtimeMonitorData&) const = default;

  // Partial bytes when writing raised.
  TBytes Serialize() const;
  // By field list ("DateTime", "PlateColor", "BackgroundColor", "RecordCode", "Speed" and
  // "VehicleColor" required; bytes that are no block fail). The plate lists take
  // "PlateListsCount" entries (absent: 0), each loaded from "PlateList<i>" (absent: empty)
  // whatever that load answers; a count below 0 or above the block's parameter count fails
  // the load before anything is sized. A nested block that does not load does not fail
  // the record.
  bool Deserialize(std::span<const uint8_t> Data);
};

}  // namespace ostravix
