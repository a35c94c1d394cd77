// The object classes the VCA engine tells apart by size and speed. The records' contract is
// in analytics_configuration_common.h.
//
// Keys in writing order, with their defaults:
//   TAnalyticsVCASpeed         "SLO" Integer 0, "SUP" Integer 200
//   TAnalyticsVCAArea          "ALO" Integer 0, "AUP" Integer 2000
//   TAnalyticsVCAClassObject   "ENB" Boolean True, "NAM" String "", "CID" Integer 0,
//                              "AST" Bytes, "SST" Bytes
//   TAnalyticsVCAClassObjects  "CO" Integer, then "CL0", "CL1", ... Bytes
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/base/types.h"
#include "server/configuration/analytics_configuration_common.h"

namespace ostravix {

struct TAnalyticsVCASpeed {
  int32_t SpeedLo = 0;
  int32_t SpeedUp = 0;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCASpeed);
};

struct TAnalyticsVCAArea {
  int32_t AreaLo = 0;
  int32_t AreaUp = 0;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCAArea);
};

// "AST" and "SST" are required: a missing one answers False, and "SST" is read only when
// "AST" succeeded.
struct TAnalyticsVCAClassObject {
  bool Enable = false;
  String Name;
  int32_t ClsObjectId = 0;
  TAnalyticsVCAArea AreaSetting;
  TAnalyticsVCASpeed SpeedSetting;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCAClassObject);
};

// SetDefaults gives three classes, enabled, named by the texts "IDS_41011", "IDS_41012" and
// "IDS_41013" of the language active when it runs: 0 (areas 5-20, speeds 0-20), 1 (21-39,
// 0-20) and 2 (40-1000, 0-200). Deserialize resizes the list to "CO", whose default is 0:
// a block without "CO" holds no classes.
struct TAnalyticsVCAClassObjects {
  std::vector<TAnalyticsVCAClassObject> ClassObjects;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCAClassObjects);
};

}  // namespace ostravix
