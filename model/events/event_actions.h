// TEventActions: the actions attached to an event and the user groups and users that
// receive it. One type carries both of its wire forms:
//
// - its own codec, with which records that write their own keys embed a set: under a
//   prefix, "<Prefix>Actions" (Bytes: the action list block, event_action_data.h),
//   "<Prefix>ReceiversUserGroups" and "<Prefix>ReceiversUsers" (String). Serialize and the
//   one-argument Deserialize use it with an empty prefix.
// - the field-list form, when a set is a field of a record serialized by field list
//   (core/serialization/record_serialization.h): "Actions" (Bytes) and "Receivers" (Bytes
//   holding "UserGroups", "Users"). The walk never uses the own codec.
//
// Sets stored in the old alarm-action text are read by the converter (legacy_alarm_actions.h).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/base/types.h"
#include "core/serialization/record_serialization.h"
#include "model/events/event_action_data.h"

namespace ostravix {

struct TEventActionsReceivers {
  QRV_RECORD(TEventActionsReceivers,
             QRV_F(UserGroups),
             QRV_F(Users));
  String UserGroups;
  String Users;

  void SetDefaults() { *this = {}; }
  bool operator==(const TEventActionsReceivers&) const = default;
};

struct TEventActions {
  QRV_RECORD(TEventActions,
             QRV_F(Actions),
             QRV_F(Receivers));
  TBytes Actions;  // the action list block; no bytes at all after SetDefaults
  TEventActionsReceivers Receivers;

  bool operator==(const TEventActions&) const = default;

  // No actions (not even an empty list block) and no receivers.
  void SetDefaults() { *this = {}; }
  // Actions := the list block of ActionArray. An exception passes to the caller.
  void SetActions(std::span<const TEventActionRecord> ActionArray);

  void SaveParams(TCommParams& Params, std::string Prefix) const;
  // SetDefaults, then the three keys, each optional: absent or mistyped leaves the default.
  // A block holding two names equal ignoring case raises, as every lookup in it does.
  void ReadParams(TCommParams& Params, std::string Prefix);

  // Empty bytes when building raised.
  TBytes Serialize() const;
  // Bytes that do not parse read as an empty block: defaults and True. False only when
  // reading raised.
  bool Deserialize(std::span<const uint8_t> Data);
  // The converter of the old alarm-action text (see ConvertLegacyAlarmActions). Raises
  // EConvertError for an output type or a list count it cannot take, the set left reset.
  bool Deserialize(std::string_view OldFormat, bool Decompress);
  // A NewFormat holding any byte is read with the one-argument Deserialize and OldFormat is
  // ignored; otherwise OldFormat goes through the converter, whose conversion error passes
  // to the caller.
  bool Deserialize(std::span<const uint8_t> NewFormat, std::string_view OldFormat, bool DecompressOldFormat);
};

}  // namespace ostravix
