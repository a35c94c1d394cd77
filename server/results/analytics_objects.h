// The objects an engine tracks in a picture: a box, a trail and typed properties, in the
// pixels of the engine's analysis picture.
//
// An object's block, in order: "ID" (Integer), "Position" (Bytes, the rectangle's record
// block), "CustomColor" (Integer), "Alarmed" (Boolean), "Trail" (Bytes, "CO" and "PT1" ...
// "PTn"), "Properties" (Bytes, the property list's block).
#pragma once

#include <cstdint>

#include "core/serialization/geometry.h"
#include "core/serialization/serializable_object.h"
#include "server/results/analytics_object_properties.h"
#include "server/results/analytics_result_list.h"

namespace ostravix {

class TAnalyticsObject : public TSerializableObject {
public:
  TAnalyticsObject() = default;
  // Create (Source): a deep copy.
  TAnalyticsObject(const TAnalyticsObject& Source) { Assign(Source); }
  TAnalyticsObject& operator=(const TAnalyticsObject& Source) {
    Assign(Source);
    return *this;
  }

  // Copies every field; the trail and the properties become copies of their own.
  void Assign(const TAnalyticsObject& Source);

  // Always True.
  bool SaveParams(TCommParams& Params) const override;
  // "ID" is required; "Alarmed" defaults to False, "CustomColor" to -1. True only when the
  // rectangle loads from "Position", then the trail from "Trail", then (when the block has
  // "Properties") the property list. The older format's "CalibratedSpeed",
  // "CalibratedArea", "CalibratedHeight" and "ClassificationStatus" with
  // "ClassificationName" are added as properties whatever the result before.
  bool LoadParams(TCommParams& Params) override;

  int32_t ID = 0;
  TRect Position;
  int32_t CustomColor = -1;  // -1: none
  bool Alarmed = false;
  TPointArray Trail;
  TAnalyticsObjectPropertyList Properties;

private:
  void ReadLegacyProperties(TCommParams& Params);
};

// Sorts by ID ascending.
class TAnalyticsObjectsList : public TAnalyticsResultList<TAnalyticsObject> {
public:
  int Compare(TAnalyticsObject* const& A, TAnalyticsObject* const& B) const override;
};

}  // namespace ostravix
