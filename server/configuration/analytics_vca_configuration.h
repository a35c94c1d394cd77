// The configuration of the VCA engine: advanced settings, camera tampering, camera
// calibration, zones, counters and object classes. The records' contract is in
// analytics_configuration_common.h.
//
// Keys in writing order, with their defaults:
//   TAnalyticsConfigurationDataVCA  "ADV", "TMP", "CCL", "ZNS", "CNT", "CSO", each Bytes
//   TAnalyticsVCAAdvanced     "FTR", "TRK", "EVT", each Bytes
//   TAnalyticsVCAFeatures     "OBT" Boolean True, "ARO" Boolean True, "CTL" Boolean True,
//                             "CSC" Boolean False
//   TAnalyticsVCATracker      "MOS" Integer 10, "OHT" Integer 60, "TDP" Integer tdpDefault
//   TAnalyticsVCAEvents       "ART" Integer 5
//   TAnalyticsVCATamper       "ACT" Boolean False, "RTM" Integer 0, "TTM" Integer 20,
//                             "TAR" Integer 50, "LGT" Boolean False, "EAC" Bytes (empty set)
//   TAnalyticsVCACalibration  "HGT" Double 10.0, "TLT" Double 30.0, "PAN" Double 0.0,
//                             "RLL" Double 0.0, "FOV" Double 40.0, "HUN" Cardinal 0,
//                             "SUN" Cardinal 0
#pragma once

#include <cstdint>
#include <span>

#include "core/base/types.h"
#include "model/events/event_actions.h"
#include "server/configuration/analytics_configuration_common.h"
#include "server/configuration/analytics_vca_classes.h"
#include "server/configuration/analytics_vca_counters.h"
#include "server/configuration/analytics_vca_zones.h"

namespace ostravix {

struct TAnalyticsVCAFeatures {
  bool ObjectTracking = false;
  bool AbRmObjects = false;
  bool CountingLine = false;
  bool CameraShakeCancellation = false;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCAFeatures);
};

struct TAnalyticsVCATracker {
  int32_t MinimumObjectSize = 0;
  int32_t ObjectHoldOnTime = 0;
  TAnalyticsVCATrackerDetectionPoint DetectionPoint = tdpDefault;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCATracker);
};

struct TAnalyticsVCAEvents {
  int32_t RetriggerTime = 0;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCAEvents);
};

struct TAnalyticsVCAAdvanced {
  TAnalyticsVCAFeatures Features;
  TAnalyticsVCATracker Tracker;
  TAnalyticsVCAEvents Events;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCAAdvanced);
};

struct TAnalyticsVCATamper {
  bool Active = false;
  int32_t RearmTime = 0;
  int32_t TamperTime = 0;
  int32_t TamperAreaPercent = 0;
  bool ChangeLights = false;
  TEventActions EventActions;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCATamper);
};

struct TAnalyticsVCACalibration {
  double Height = 0;
  double Tilt = 0;
  double Pan = 0;
  double Roll = 0;
  double FOV = 0;
  uint32_t HeightUnits = 0;
  uint32_t SpeedUnits = 0;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCACalibration);
};

// What TAnalyticsEngineConfigurationDataVCA carries as its "Data". Deserialize of bytes
// without "CSO" holds the three default object classes (their serialized defaults).
struct TAnalyticsConfigurationDataVCA {
  TAnalyticsVCAAdvanced Advanced;
  TAnalyticsVCATamper Tamper;
  TAnalyticsVCACalibration CameraCalibration;
  TAnalyticsVCAZones Zones;
  TAnalyticsVCACounters Counters;
  TAnalyticsVCAClassObjects ClassObjects;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsConfigurationDataVCA);
};

}  // namespace ostravix
