// Plate categories: a category group names a set of categories, each an identifier and a
// value with the rule that extracts a plate code from the plate text. Each writes its own
// keys:
//
//   advanced settings (into the caller's block, each key after a prefix):
//     Boolean "<Prefix>ActivatePlateCodeExtraction" | Integer "<Prefix>PlateCodeStartPos",
//     "<Prefix>PlateCodeCharCount"
//   category:  String "ID", "Value" | the advanced settings with the prefix "Advanced"
//   group:     String "Name", "Description" | Integer "CategoryCount" |
//              Bytes "Category0" ... "Category<CategoryCount - 1>" (each a category block)
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/base/types.h"
#include "core/serialization/comm_params.h"

namespace ostravix {

struct TLPRPlateCategoryAdvanced {
  bool ActivatePlateCodeExtraction = false;
  int32_t PlateCodeStartPos = 1;
  int32_t PlateCodeCharCount = 1;

  bool operator==(const TLPRPlateCategoryAdvanced&) const = default;

  void SetDefaults() { *this = {}; }
  // The three keys into Params. An exception passes to the caller.
  void Serialize(std::string_view Prefix, TCommParams& Params) const;
  // SetDefaults, then the three keys, each absent or of another type keeping its default.
  void Deserialize(std::string_view Prefix, TCommParams& Params);
};

struct TLPRPlateCategoryData {
  String ID;
  String Value;
  TLPRPlateCategoryAdvanced Advanced;

  bool operator==(const TLPRPlateCategoryData&) const = default;

  // An exception while writing passes to the caller.
  TBytes Serialize() const;
  // False for bytes that are no block and when "ID" or "Value" is absent or not a String
  // (the fields read before kept); then the advanced settings and True. Raises nothing.
  bool Deserialize(std::span<const uint8_t> Data);
};

struct TLPRPlateCategoryGroupData {
  String Name;
  String Description;
  std::vector<TLPRPlateCategoryData> Categories;

  bool operator==(const TLPRPlateCategoryGroupData&) const = default;

  // An exception while writing passes to the caller.
  TBytes Serialize() const;
  // False for bytes that are no block and when "Name" or "Description" is absent or not a
  // String. "CategoryCount" (absent: 0) below 0 or above the block's parameter count is
  // refused with False before anything is sized, the categories left as they were.
  // Otherwise the categories are replaced by that many fresh entries, each loaded from
  // "Category<i>" (absent: empty): an entry that does not load keeps what it read, so the
  // answer is True whatever the categories gave. Raises nothing.
  bool Deserialize(std::span<const uint8_t> Data);
};

}  // namespace ostravix
