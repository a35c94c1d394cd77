// The configuration of the engine over QRVAnalytics: face detection and zones with an
// abandoned-object and a removed-object rule. The records' contract is in
// analytics_configuration_common.h.
//
// Keys in writing order, with their defaults:
//   TAnalyticsConfigurationDataQuorvane  "FCD" Bytes, "ZNS" Bytes
//   TAnalyticsQuorvaneFaceDetect         "ACT" Boolean False
//   TAnalyticsQuorvaneZones              "CO" Integer, then "ZN0", "ZN1", ... Bytes
//   TAnalyticsQuorvaneZone               "ID" Integer 0, "NAM" String "", "CLR" Integer caNone,
//                                        "CO" Integer (points), "XWR" Integer, "YHR" Integer,
//                                        "PTX<i>"/"PTY<i>" Integer pairs from 0, "RLS" Bytes
//   TAnalyticsQuorvaneRules              "FOJ" Bytes, "MOJ" Bytes
//   TAnalyticsQuorvaneRuleAbandonedObjects "ACT" Boolean False, "RTM" Integer 0, "FTM" Integer 20,
//                                        "ITA" Boolean False, "OSZ" Bytes, "EAC" Bytes (empty set)
//   TAnalyticsQuorvaneRuleRemovedObjects "ACT" Boolean False, "RTM" Integer 0, "ATM" Integer 20,
//                                        "EAC" Bytes (empty set)
//   TQuorvaneAnalyticsSizeObjects        "MAX" Bytes, "MIN" Bytes (rectangle blocks, (0, 0, 0, 0))
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/base/types.h"
#include "core/serialization/geometry.h"
#include "model/events/event_actions.h"
#include "server/configuration/analytics_configuration_common.h"
#include "server/results/analytics_zones.h"

namespace ostravix {

// The size limits of an object the abandoned-object detector reports; all zero leaves the
// library's own limits. Reads "MAX" and then "MIN", both required; the result is that of
// the rectangles' decoding, "MIN" read only when "MAX" succeeded.
struct TQuorvaneAnalyticsSizeObjects {
  TRect Max;
  TRect Min;

  QRV_CONFIGURATION_OPERATIONS(TQuorvaneAnalyticsSizeObjects);
};

// Writes "OSZ" before "EAC" but reads the event actions first; the result is that of
// ObjectSize.
struct TAnalyticsQuorvaneRuleAbandonedObjects {
  bool Active = false;
  int32_t RearmTime = 0;
  int32_t AbandonedObjectsTime = 0;  // seconds
  bool IntersectArea = false;        // a box overlapping the zone counts, not only a corner inside
  TQuorvaneAnalyticsSizeObjects ObjectSize;
  TEventActions EventActions;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsQuorvaneRuleAbandonedObjects);
};

struct TAnalyticsQuorvaneRuleRemovedObjects {
  bool Active = false;
  int32_t RearmTime = 0;
  int32_t AlarmTime = 0;  // seconds
  TEventActions EventActions;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsQuorvaneRuleRemovedObjects);
};

// A missing nested key reads as that record's serialized defaults; the first nested record
// that answers False ends the read.
struct TAnalyticsQuorvaneRules {
  TAnalyticsQuorvaneRuleAbandonedObjects AbandonedObjectsRule;
  TAnalyticsQuorvaneRuleRemovedObjects RemovedObjectsRule;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsQuorvaneRules);
};

struct TAnalyticsQuorvaneZone {
  int32_t ID = 0;
  String Name;
  TAnalyticsColor Color = caNone;
  TPointArray Points;  // in the picture of XWidthRef x YHeightRef
  TAnalyticsQuorvaneRules Rules;
  // The size of the picture the points were drawn on. SetDefaults leaves both as they are.
  int32_t XWidthRef = 0;
  int32_t YHeightRef = 0;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsQuorvaneZone);

  // Sets Zone's ID, Name, Color (AnalyticsColorToColor), ZoneStyle (always azsPolygon) and
  // Position (a copy of Points) and returns Zone; nullptr for nullptr.
  TAnalyticsZone* SaveToAnalyticsZone(TAnalyticsZone* Zone) const;
};

struct TAnalyticsQuorvaneZones {
  std::vector<TAnalyticsQuorvaneZone> Zones;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsQuorvaneZones);
};

struct TAnalyticsQuorvaneFaceDetect {
  bool Active = false;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsQuorvaneFaceDetect);
};

// What TAnalyticsEngineConfigurationDataQuorvane carries as its "Data".
struct TAnalyticsConfigurationDataQuorvane {
  TAnalyticsQuorvaneFaceDetect FaceDetect;
  TAnalyticsQuorvaneZones Zones;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsConfigurationDataQuorvane);
};

}  // namespace ostravix
