// The counters of the VCA engine: each adds, subtracts or shows the events of chosen rules
// in chosen zones. The records' contract is in analytics_configuration_common.h.
//
// Keys in writing order, with their defaults:
//   TAnalyticsVCASubCounter   "ZID" Integer -1, "RTP" Integer vcrNone
//   TAnalyticsVCASubCounters  "CO" Integer, then "SUB0", "SUB1", ... Bytes
//   TAnalyticsVCACounter      "ID" Integer -1, "DES" String "", "CLR" Integer caNone,
//                             "POS" Bytes (rectangle block, (0, 0, 0, 0)), "RFW" Integer 0,
//                             "RFH" Integer 0, "SCI" Bytes, "SCD" Bytes, "SCO" Bytes
//   TAnalyticsVCACounters     "CO" Integer, then "CT0", "CT1", ... Bytes
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/base/types.h"
#include "core/serialization/geometry.h"
#include "server/configuration/analytics_configuration_common.h"

namespace ostravix {

// One rule of one zone. Deserialize reads a missing "ZID" or "RTP" as 0, not as the
// defaults SetDefaults gives; always True.
struct TAnalyticsVCASubCounter {
  int32_t ZoneID = 0;
  TAnalyticsVCARuleType RuleType = vcrNone;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCASubCounter);
};

struct TAnalyticsVCASubCounters {
  std::vector<TAnalyticsVCASubCounter> SubCounters;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCASubCounters);
};

// A missing or broken "POS" leaves Position at (0, 0, 0, 0) and does not fail the read.
struct TAnalyticsVCACounter {
  int32_t ID = 0;
  String Description;
  TAnalyticsColor Color = caNone;
  TRect Position;  // in the picture of XWidthRef x YHeightRef
  int32_t XWidthRef = 0;
  int32_t YHeightRef = 0;
  TAnalyticsVCASubCounters SubCountersIncrement;
  TAnalyticsVCASubCounters SubCountersDecrement;
  TAnalyticsVCASubCounters SubCountersInstant;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCACounter);
};

struct TAnalyticsVCACounters {
  std::vector<TAnalyticsVCACounter> Counters;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCACounters);

  // The index of the first counter whose ID is ID; -1 when none.
  int32_t Locate(int32_t ID) const;
};

}  // namespace ostravix
