// The zones of the VCA engine, each with its rules and its object-class filter. The records'
// contract is in analytics_configuration_common.h.
//
// Keys in writing order, with their defaults:
//   TAnalyticsVCAObjectsClass  "LO" Integer vclInclude, "CO" Integer, then "ID0", "ID1", ...
//                              Integer
//   TAnalyticsVCAZone          "ID" Integer 0, "NAM" String "", "CLR" Integer caNone,
//                              "CO" Integer (points), "ZTP" Integer vztDetection,
//                              "ZSL" Integer azsNotDefined, "XWR" Integer 0, "YHR" Integer 0,
//                              "PTX<i>"/"PTY<i>" Integer pairs from 0, "RLS" Bytes, "COB" Bytes
//   TAnalyticsVCAZones         "CO" Integer, then "ZN0", "ZN1", ... Bytes
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/base/types.h"
#include "core/serialization/geometry.h"
#include "server/configuration/analytics_configuration_common.h"
#include "server/configuration/analytics_vca_rules.h"
#include "server/results/analytics_zones.h"

namespace ostravix {

// Which object classes a zone's rules apply to.
struct TAnalyticsVCAObjectsClass {
  TAnalyticsVCAObjectClassLogic Logic = vclInclude;
  std::vector<int32_t> TrackObjs;  // class identifiers (ClsObjectId)

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCAObjectsClass);
};

struct TAnalyticsVCAZone {
  int32_t ID = 0;
  String Name;
  TAnalyticsColor Color = caNone;
  TAnalyticsVCAZoneType ZoneType = vztDetection;
  TAnalyticsZoneStyle ZoneStyle = azsNotDefined;
  TPointArray Points;  // in the picture of XWidthRef x YHeightRef
  TAnalyticsVCARules Rules;
  TAnalyticsVCAObjectsClass ClassObject;
  int32_t XWidthRef = 0;
  int32_t YHeightRef = 0;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCAZone);

  // Sets Zone's ID, Name, Color (AnalyticsColorToColor), ZoneStyle and Position (a copy of
  // Points) and returns Zone; nullptr for nullptr.
  TAnalyticsZone* SaveToAnalyticsZone(TAnalyticsZone* Zone) const;
};

struct TAnalyticsVCAZones {
  std::vector<TAnalyticsVCAZone> Zones;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCAZones);
};

}  // namespace ostravix
