// The zones an engine watches. A zone's block, in order: "ID" (Integer), "Name" (String),
// "Color" (Integer), "ZoneStyle" (Integer, the ordinal), "Position" (Bytes, the points as
// "CO" and "PT1" ... "PTn").
#pragma once

#include <cstdint>

#include "core/base/types.h"
#include "core/serialization/enum_names.h"
#include "core/serialization/geometry.h"
#include "core/serialization/serializable_object.h"
#include "server/results/analytics_result_list.h"

namespace ostravix {

QRV_ENUM(TAnalyticsZoneStyle, int32_t, azsNotDefined, azsTripwire, azsPolygon);

// The colour value that stands for no colour (hexadecimal 1FFFFFFF).
inline constexpr int32_t kAnalyticsNoColor = 536870911;

class TAnalyticsZone : public TSerializableObject {
public:
  TAnalyticsZone() = default;
  // Create (Source).
  TAnalyticsZone(const TAnalyticsZone& Source) = default;
  TAnalyticsZone& operator=(const TAnalyticsZone& Source) = default;
  void Assign(const TAnalyticsZone& Source) { *this = Source; }

  // Always True.
  bool SaveParams(TCommParams& Params) const override;
  // "ID", "Color" and "ZoneStyle" are required, "Name" defaults to empty; the result is
  // whether the points load from "Position".
  bool LoadParams(TCommParams& Params) override;

  int32_t ID = 0;
  String Name;
  int32_t Color = 0;  // red in the low byte, then green, then blue; kAnalyticsNoColor for none
  TAnalyticsZoneStyle ZoneStyle = azsNotDefined;
  TPointArray Position;  // the polygon's or the tripwire's points
};

// Items compare equal: the list keeps the engine's order.
class TAnalyticsZoneList : public TAnalyticsResultList<TAnalyticsZone> {};

}  // namespace ostravix
