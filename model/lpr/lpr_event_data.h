// TLPREventData: an event that fires on plate recognitions of some configurations against
// some plate lists. It writes its own keys, enumerations as Integer ordinals and the event
// actions by their own codec:
//
//   String "Name", "Description" | Bytes "LPRConfigurations", "LPRLists" (string arrays) |
//   Integer "EventLogic" | Boolean "DoNotTriggerRepeatedPlates" |
//   Integer "DoNotTriggerRepeatedPlatesSeconds" | Boolean "TriggerOverSpeed" |
//   Integer "TriggerOverSpeedValue", "PlateExpirationLogic", "MinimumReliability" |
//   Boolean "MiddlewareTriggerOnlyIfFound" | Bytes "Schedule" |
//   Bytes "EventActions" ("Actions", "ReceiversUserGroups", "ReceiversUsers")
//
// "Schedule" is carried as it is.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/types.h"
#include "core/serialization/enum_names.h"
#include "core/serialization/string_array.h"
#include "model/events/event_actions.h"
#include "model/lpr/lpr_recognition.h"

namespace ostravix {

QRV_ENUM(TLPREventLogic, uint8_t, lelTriggerWhenFound, lelTriggerWhenNotFound);
QRV_ENUM(TLPREventPlateExpirationLogic, uint8_t, exlTriggerAllPlates, exlTriggerOnlyNotExpiredPlates,
         exlTriggerOnlyExpiredPlates);

struct TLPREventData {
  String Name;
  String Description;
  TSerializableStringArray LPRConfigurations;  // configuration names
  TSerializableStringArray LPRLists;           // plate list names
  TLPREventLogic EventLogic = lelTriggerWhenFound;
  bool DoNotTriggerRepeatedPlates = false;
  int32_t DoNotTriggerRepeatedPlatesSeconds = 1;
  bool TriggerOverSpeed = false;
  int32_t TriggerOverSpeedValue = 1;
  TLPREventPlateExpirationLogic PlateExpirationLogic = exlTriggerAllPlates;
  TLPRReliability MinimumReliability = ccNone;
  bool MiddlewareTriggerOnlyIfFound = false;
  TBytes Schedule;
  TEventActions EventActions;

  bool operator==(const TLPREventData&) const = default;

  void SetDefaults() { *this = {}; }
  // The block above. An exception while writing passes to the caller.
  TBytes Serialize() const;
  // SetDefaults; False for bytes that are no block. Then "Name", "Description",
  // "Schedule", the switches and numbers (each absent or of another type keeps its
  // default; an ordinal keeps its low byte), the two name arrays and the event actions,
  // whose own answers are not looked at: True. Raises nothing.
  bool Deserialize(std::span<const uint8_t> Data);
};

}  // namespace ostravix
