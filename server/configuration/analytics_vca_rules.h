// The thirteen rule kinds a VCA zone carries. The records' contract is in
// analytics_configuration_common.h.
//
// Twelve rules share one shape: "ACT" Boolean (Active, False), "RTM" Integer (RearmTime, 0),
// the rule's own keys, then "EAC" Bytes (EventActions, the empty set). Own keys, in order:
//   Presence, Enter, Exit, Appear, Disappear  none
//   Stopped          "STM" Integer 5
//   DirectionFilter  "DTN" Integer 90, "AGL" Integer 180
//   SpeedFilter      "LBD" Integer 0, "UBD" Integer 200
//   Loitering        "LTT" Integer 20
//   Tailgating       "TRG" Integer vttTracker, "THR" Integer 5
//   AbandonedObjects "ATM" Integer 20
//   RemovedObjects   "RMT" Integer 20
// The counting line carries no event actions: "DRA" Boolean False, "DRB" Boolean False,
// "UCB" Boolean True, "WID" Double 6.1, "SHW" Boolean False.
// TAnalyticsVCARules: "PSC", "ETR", "EXT", "APP", "DPP", "STP", "DFT", "SFT", "LTR", "TLG",
// "CTL", "ABO", "RMO", each Bytes holding the rule's block.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/types.h"
#include "model/events/event_actions.h"
#include "server/configuration/analytics_configuration_common.h"

namespace ostravix {

// The fields every rule but the counting line starts and ends with.
struct TAnalyticsVCARule {
  bool Active = false;
  int32_t RearmTime = 0;
  TEventActions EventActions;

  bool operator==(const TAnalyticsVCARule&) const = default;
};

// The five rules with no fields of their own, one type each, told apart by their kind.
template <TAnalyticsVCARuleType Kind>
struct TAnalyticsVCAPlainRule : TAnalyticsVCARule {
  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCAPlainRule);
};

using TAnalyticsVCARulePresence = TAnalyticsVCAPlainRule<vcrPresence>;
using TAnalyticsVCARuleEnter = TAnalyticsVCAPlainRule<vcrEnter>;
using TAnalyticsVCARuleExit = TAnalyticsVCAPlainRule<vcrExit>;
using TAnalyticsVCARuleAppear = TAnalyticsVCAPlainRule<vcrAppear>;
using TAnalyticsVCARuleDisappear = TAnalyticsVCAPlainRule<vcrDisappear>;
extern template struct TAnalyticsVCAPlainRule<vcrPresence>;
extern template struct TAnalyticsVCAPlainRule<vcrEnter>;
extern template struct TAnalyticsVCAPlainRule<vcrExit>;
extern template struct TAnalyticsVCAPlainRule<vcrAppear>;
extern template struct TAnalyticsVCAPlainRule<vcrDisappear>;

struct TAnalyticsVCARuleStopped : TAnalyticsVCARule {
  int32_t StoppedTime = 0;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCARuleStopped);
};

struct TAnalyticsVCARuleDirectionFilter : TAnalyticsVCARule {
  int32_t Direction = 0;
  int32_t AcceptanceAngle = 0;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCARuleDirectionFilter);
};

struct TAnalyticsVCARuleSpeedFilter : TAnalyticsVCARule {
  int32_t LowerBound = 0;
  int32_t UpperBound = 0;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCARuleSpeedFilter);
};

struct TAnalyticsVCARuleLoitering : TAnalyticsVCARule {
  int32_t LoiteringTime = 0;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCARuleLoitering);
};

struct TAnalyticsVCARuleTailgating : TAnalyticsVCARule {
  TAnalyticsVCATailgatingTriggerType Trigger = vttTracker;
  int32_t Threshold = 0;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCARuleTailgating);
};

struct TAnalyticsVCARuleAbandonedObjects : TAnalyticsVCARule {
  int32_t AbandonedTime = 0;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCARuleAbandonedObjects);
};

struct TAnalyticsVCARuleRemovedObjects : TAnalyticsVCARule {
  int32_t RemovedTime = 0;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCARuleRemovedObjects);
};

// Always True.
struct TAnalyticsVCARuleCountingLine {
  bool DirectionA = false;
  bool DirectionB = false;
  bool UseCalibration = false;
  double Width = 0;
  bool ShadowFilter = false;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCARuleCountingLine);
};

struct TAnalyticsVCARules {
  TAnalyticsVCARulePresence Presence;
  TAnalyticsVCARuleEnter Enter;
  TAnalyticsVCARuleExit Exit;
  TAnalyticsVCARuleAppear Appear;
  TAnalyticsVCARuleDisappear Disappear;
  TAnalyticsVCARuleStopped Stopped;
  TAnalyticsVCARuleDirectionFilter DirectionFilter;
  TAnalyticsVCARuleSpeedFilter SpeedFilter;
  TAnalyticsVCARuleLoitering Loitering;
  TAnalyticsVCARuleTailgating Tailgating;
  TAnalyticsVCARuleCountingLine CountingLine;
  TAnalyticsVCARuleAbandonedObjects AbandonedObjects;
  TAnalyticsVCARuleRemovedObjects RemovedObjects;

  QRV_CONFIGURATION_OPERATIONS(TAnalyticsVCARules);
};

}  // namespace ostravix
