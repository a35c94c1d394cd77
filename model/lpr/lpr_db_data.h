// TLPRDBData: one plate recognition as the LPR server stored it, the "Data" of a stored
// recognition's query answer. It writes its own keys, in this order (not declaration order):
//
//   Integer "Code" | DateTime "DateTime" | String "LicensePlateCode", "LicensePlate",
//   "Camera" | Bytes "CustomLicensePlateData", "JPEGImage" | Boolean "JPEGImagePresent" |
//   String "LPRConfiguration", "Country" | Integer "PlateColor", "BackgroundColor" |
//   Single "Latitude", "Longitude" | String "Category", "PlateLists", "MiddlewareData",
//   "PlateOwner", "PlateRemarks" | Integer "Speed" | String "VehicleType", "Manufacturer" |
//   Integer "VehicleColor" | String "VehicleModel", "VehicleYear"
//
// The picture, the plate-list text, the middleware data and the speed's unit are carried
// as they are; nothing here interprets them.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/types.h"
#include "core/serialization/lat_lng.h"

namespace ostravix {

struct TLPRDBData {
  int32_t Code = 0;  // the record's code in the LPR server's store
  TDateTime DateTime;
  String LicensePlateCode;
  String LicensePlate;
  String Camera;
  TBytes CustomLicensePlateData;  // the recognition's own block (lpr_recognition.h)
  TBytes JPEGImage;
  bool JPEGImagePresent = false;
  String LPRConfiguration;
  String Country;
  int32_t PlateColor = 0;
  int32_t BackgroundColor = 0;
  TLatLngValue Latitude;
  TLatLngValue Longitude;
  String Category;
  String PlateLists;
  String MiddlewareData;
  String PlateOwner;
  String PlateRemarks;
  int32_t Speed = 0;
  String VehicleType;
  String VehicleModel;
  String Manufacturer;
  int32_t VehicleColor = 0;
  String VehicleYear;

  bool operator==(const TLPRDBData&) const = default;

  // The block above. An exception while writing passes to the caller.
  TBytes Serialize() const;
  // False for bytes that are no block. Reads in writing order; "Code", "DateTime",
  // "PlateColor", "BackgroundColor", "Latitude", "Longitude", "Speed" and "VehicleColor" are
  // required in their own types: the first one absent or of another type ends the load with
  // False, the fields before it keeping their new values. Texts and Bytes absent are empty,
  // "JPEGImagePresent" absent is False. Raises nothing.
  bool Deserialize(std::span<const uint8_t> Data);
};

}  // namespace ostravix
