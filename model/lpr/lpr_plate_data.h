// Registered plates: a plate with its owner, remarks and validity, by field list
// (String "LicensePlate", "Owner", "Remarks" | String "ActivateExpiration" "True"/"False" |
// Double "ExpirationStartDate", "ExpirationEndDate"); the plates imported from a file, each
// with the lists it joins; and the assignment of a category to a recognized plate.
//
// An imported plate writes its own keys:
//   Bytes "PlateData" (the plate's field-list block) | Bytes "Lists" (string array)
#pragma once

#include <cstdint>
#include <span>

#include "core/base/types.h"
#include "core/serialization/record_serialization.h"
#include "core/serialization/serializable_lists.h"
#include "core/serialization/string_array.h"

namespace ostravix {

struct TLPRPlateData {
  QRV_RECORD(TLPRPlateData,
             QRV_F(LicensePlate),
             QRV_F(Owner),
             QRV_F(Remarks),
             QRV_F(ActivateExpiration),
             QRV_F(ExpirationStartDate),
             QRV_F(ExpirationEndDate));
  String LicensePlate;
  String Owner;
  String Remarks;
  bool ActivateExpiration = false;
  TDateTime ExpirationStartDate;
  TDateTime ExpirationEndDate;

  bool operator==(const TLPRPlateData&) const = default;

  TBytes Serialize() const { return SerializeRecord(*this); }
  // By field list: the two dates are required (Double), so bytes that are no block fail.
  bool Deserialize(std::span<const uint8_t> Data) { return DeserializeRecord(*this, Data); }
};

class TLPRPlateDataList : public TSerializableSimpleDataList<TLPRPlateData> {};

struct TLPRPlateImportFromFileData {
  TLPRPlateData PlateData;
  TSerializableStringArray Lists;  // the plate lists the plate joins

  bool operator==(const TLPRPlateImportFromFileData&) const = default;

  // The block above. An exception while writing passes to the caller.
  TBytes Serialize() const;
  // False for bytes that are no block. Loads "PlateData" (absent: empty) and, only when
  // that succeeded, "Lists" (absent: no block, so False); the answer is the last load's.
  // Raises nothing.
  bool Deserialize(std::span<const uint8_t> Data);
};

class TLPRPlateImportFromFileList : public TSerializableSimpleDataList<TLPRPlateImportFromFileData> {
public:
  TBytes SerializeItem(const TLPRPlateImportFromFileData& value) const override { return value.Serialize(); }
  bool DeserializeItem(TLPRPlateImportFromFileData& value, std::span<const uint8_t> data) override {
    return value.Deserialize(data);
  }
};

// Gives a recognized plate (by its record code) a category of a category group.
struct TSetLPRCategoryToPlateData {
  QRV_RECORD(TSetLPRCategoryToPlateData,
             QRV_F(RecordCode),
             QRV_F(LicensePlateID),
             QRV_F(CategoryText),
             QRV_F(GroupName),
             QRV_F(GroupDescription));
  int32_t RecordCode = 0;
  String LicensePlateID;
  String CategoryText;
  String GroupName;
  String GroupDescription;

  bool operator==(const TSetLPRCategoryToPlateData&) const = default;
};

}  // namespace ostravix
