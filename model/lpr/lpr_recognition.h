// What a plate-recognition engine reports for one plate: where the plate and each of its
// characters lie in the picture, colours, type, country, speed and vehicle attributes.
// Each record writes its own keys, in the order below (not declaration order):
//
//   coordinates:  Integer "X1", "Y1", "X2", "Y2", "X3", "Y3", "X4", "Y4"
//   character:    Bytes "CRD" (coordinates) | Integer "BCK", "CLR", "COD", "CNF"
//   recognition:  String "LicensePlate" | Bytes "CRD" | Integer "BCK", "CLR", "TYP" |
//                 Bytes "CHR" | String "COU" | Integer "SPD" | String "DBD", "VTY", "VMD",
//                 "VYR", "MAN" | Integer "VCO"
//   characters:   Integer "CO" | Bytes "CHR1" ... "CHR<CO>" (numbered from 1)
//
// Loads never raise: any failure is a False result. The codes in the Integer fields
// (plate type, character, colours) are the engines' own and are not interpreted here.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/base/types.h"
#include "core/serialization/enum_names.h"

namespace ostravix {

// The reliability class of a recognition (a threshold of the LPR event records).
QRV_ENUM(TLPRReliability, uint8_t, ccNone, ccLow, ccMedium, ccHigh);

// Four points outlining a plate or one character, in picture pixels.
struct TLPRCoordinates {
  int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, X3 = 0, Y3 = 0, X4 = 0, Y4 = 0;

  bool operator==(const TLPRCoordinates&) const = default;

  void SetDefaults() { *this = {}; }
  // Empty bytes when building raised.
  TBytes Serialize() const;
  // Zeroes the record; False for bytes that are no parameter block. Otherwise each absent
  // value stays 0 and the result is True.
  bool Deserialize(std::span<const uint8_t> Data);
};

struct TLPRPlateChar {
  TLPRCoordinates Coordinates;
  int32_t BackgroundColor = 0;
  int32_t Color = 0;
  int32_t Code = 0;
  int32_t Confidence = 0;

  bool operator==(const TLPRPlateChar&) const = default;

  void SetDefaults() { *this = {}; }
  TBytes Serialize() const;
  // Zeroes the record; False for bytes that are no parameter block (so a missing character
  // block fails). Otherwise the four Integers (absent: 0), then "CRD" (absent: the zeroed
  // coordinates), whose load is the result.
  bool Deserialize(std::span<const uint8_t> Data);
};

struct TLPRCustomLicensePlateData {
  String LicensePlate = "-";
  TLPRCoordinates Coordinates;
  int32_t BackgroundColor = 0;
  int32_t Color = 0;
  int32_t PlateType = 0;
  std::vector<TLPRPlateChar> Tips;  // the characters in plate order
  String Country;
  int32_t Speed = 0;
  String VehicleType;
  String Manufacturer;
  int32_t VehicleColor = -1;  // -1: none
  String VehicleModel;
  String VehicleYear;
  String DatabaseData;

  bool operator==(const TLPRCustomLicensePlateData&) const = default;

  // The defaults above: "-" as the plate text, -1 as the vehicle colour, the rest empty.
  void SetDefaults() { *this = {}; }
  TBytes Serialize() const;
  // SetDefaults, then (bytes that are no block read as an empty block): "LicensePlate"
  // (absent: empty, not "-"), the other scalars (absent: their defaults), the coordinates
  // from "CRD" (absent: zeroed; when they fail the result is False and the characters are
  // not read), then the characters from "CHR". The characters block's "CO" is refused
  // (False, no characters) below 0 or above the block's parameter count; otherwise the list
  // takes CO entries and loads them in order until one fails, which gives False and leaves
  // the later entries zero.
  bool Deserialize(std::span<const uint8_t> Data);

private:
  TBytes SerializeChars() const;
  bool DeserializeChars(std::span<const uint8_t> Data);
};

}  // namespace ostravix
