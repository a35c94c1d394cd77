// The counters an engine keeps. A counter's block, in order: "ID" (Integer), "Name"
// (String), "Value" (Integer), "Position" (Bytes, the rectangle's record block), "Color"
// (Integer).
#pragma once

#include <cstdint>

#include "core/base/types.h"
#include "core/serialization/geometry.h"
#include "core/serialization/serializable_object.h"
#include "server/results/analytics_result_list.h"

namespace ostravix {

class TAnalyticsCounter : public TSerializableObject {
public:
  TAnalyticsCounter() = default;
  // Create (Source).
  TAnalyticsCounter(const TAnalyticsCounter& Source) = default;
  TAnalyticsCounter& operator=(const TAnalyticsCounter& Source) = default;
  void Assign(const TAnalyticsCounter& Source) { *this = Source; }

  // Always True.
  bool SaveParams(TCommParams& Params) const override;
  // "ID", "Value" and "Color" are required, "Name" defaults to empty; the result is whether
  // the rectangle loads from "Position".
  bool LoadParams(TCommParams& Params) override;

  int32_t ID = 0;
  String Name;
  int32_t Value = 0;  // the count
  TRect Position;     // the counter's box in the reference picture
  int32_t Color = 0;  // red in the low byte, then green, then blue
};

// Items compare equal: the list keeps the engine's order.
class TAnalyticsCounterList : public TAnalyticsResultList<TAnalyticsCounter> {};

}  // namespace ostravix
