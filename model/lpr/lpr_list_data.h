// Plate lists: named watch lists of plates and plate masks. A list writes its own keys:
//
//   String "NA" (Name) | String "DE" (Description) | Integer "CR" (Color) |
//   only with plates and masks: Bytes "LP" (LicensePlates), "MA" (Masks), string arrays
//
// A list of them (TLPRListDataList) is a serializable list ("CO", "REC<i>") whose items
// carry their plates and masks only when the list was last written asking for them.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/types.h"
#include "core/serialization/serializable_lists.h"
#include "core/serialization/string_array.h"

namespace ostravix {

struct TLPRListData {
  static constexpr int32_t kDefaultColor = 0x00FF00;  // green, in blue-green-red byte order

  String Name;
  String Description;
  int32_t Color = kDefaultColor;
  TSerializableStringArray LicensePlates;
  TSerializableStringArray Masks;

  bool operator==(const TLPRListData&) const = default;

  void SetDefaults() { *this = {}; }
  // The block above, with "LP" and "MA" only when All. Empty bytes when writing raised.
  TBytes Serialize(bool All) const;
  // SetDefaults, then "NA" and "DE" (absent: empty) and the required Integer "CR" (absent
  // or of another type: False, the texts kept). "LP" and "MA" are read only when present
  // and whatever they hold the answer is True. Raises nothing.
  bool Deserialize(std::span<const uint8_t> Data);
};

class TLPRListDataList : public TSerializableSimpleDataList<TLPRListData> {
public:
  using TSerializableSimpleDataList<TLPRListData>::Serialize;
  // Remembers All for this and later writes of the list, then writes it.
  TBytes Serialize(bool All);
  // The list written with or without the items' plates and masks, leaving the remembered
  // choice alone. Empty bytes when writing raised.
  TBytes SerializeWith(bool All) const;
  // Whether the items carry their plates and masks: False until Serialize(All) says.
  bool WithPlatesAndMasks() const { return withPlatesAndMasks_; }

  bool SaveParams(TCommParams& params) const override { return SaveParamsWith(params, withPlatesAndMasks_); }
  TBytes SerializeItem(const TLPRListData& value) const override { return value.Serialize(withPlatesAndMasks_); }
  bool DeserializeItem(TLPRListData& value, std::span<const uint8_t> data) override { return value.Deserialize(data); }

private:
  bool SaveParamsWith(TCommParams& params, bool All) const;

  bool withPlatesAndMasks_ = false;
};

}  // namespace ostravix
