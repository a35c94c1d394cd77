// Global events: named, located events with attached event actions and user and group
// rights, which clients list, read, store, delete, switch on and off, grant rights on and
// trigger. Registered so that frames bearing these names decode and encode; no handler of
// this server acts on them.
//
// Event block (TGlobalEventData), own keys in this order:
//   "GAC" Boolean (Active) | "GNA" String (Name) | "GDE" String (Description) |
//   "GLA" "GLO" Single (Latitude, Longitude) | "GEA" Bytes (the event actions) |
//   "GUR" String (UserRights) | "GUG" String (UserGroupRights)
// Name lists ("GlobalEvents", "Events", "Selected", the rights) are in a form the clients
// choose.
#pragma once

#include <span>

#include "core/base/types.h"
#include "core/protocol/comm_command.h"
#include "core/serialization/lat_lng.h"
#include "model/events/event_actions.h"
#include "model/registration/registration_commands.h"
#include "model/registration/system_objects.h"
#include "model/users/user_data.h"

namespace ostravix {

struct TGlobalEventData {
  bool Active = false;
  String Name;
  String Description;
  TLatLngValue Latitude;
  TLatLngValue Longitude;
  TEventActions EventActions;
  String UserRights;
  String UserGroupRights;

  bool operator==(const TGlobalEventData&) const = default;

  // The event block. An exception while writing passes to the caller.
  TBytes Serialize() const;
  // Reads the keys in their writing order: "GAC" absent is False, texts absent are empty,
  // "GLA" and "GLO" are required, the event actions' answer is not looked at. A required
  // value absent or of another type ends the load with false: the fields read before it
  // keep their new values, the later ones their old. Bytes that do not parse read as an
  // empty block. Raises nothing.
  bool Deserialize(std::span<const uint8_t> Data);
};

class TCommCommandGetGlobalEventList : public TCommCommand {
  QRV_OBJECT(TCommCommandGetGlobalEventList, TCommCommand,
             QRV_F(AllRecords));
  bool AllRecords = false;
};

class TCommCommandGlobalEventList : public TCommCommandObjectDescriptionList {
  QRV_OBJECT(TCommCommandGlobalEventList, TCommCommandObjectDescriptionList);
};

class TCommCommandGetGlobalEvent : public TCommCommand {
  QRV_OBJECT(TCommCommandGetGlobalEvent, TCommCommand,
             QRV_F(Name),
             QRV_F(Admin));
  String Name;
  bool Admin = false;
};

// "Data" Bytes (the event block) | "RegistrationError" Integer. Loading reads
// "RegistrationError" first and "Data" (absent: empty) only when that succeeded, answering
// the event's load. A save lets an exception pass to its caller.
class TCommCommandGlobalEvent : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandGlobalEvent, TCommCommandRegistrationResult,
             QRV_UNSUPPORTED_F(Data));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TGlobalEventData Data;
};

// "Data" Bytes (the event block); the load answers the event's. A save lets an exception
// pass to its caller.
class TCommCommandSetGlobalEvent : public TCommCommand {
  QRV_OBJECT(TCommCommandSetGlobalEvent, TCommCommand,
             QRV_UNSUPPORTED_F(Data));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TGlobalEventData Data;
};

class TCommCommandDelGlobalEvents : public TCommCommand {
  QRV_OBJECT(TCommCommandDelGlobalEvents, TCommCommand,
             QRV_F(GlobalEvents));
  String GlobalEvents;
};

// The base's field list: "RegistrationError" as the value's name ("reNone").
class TCommCommandGlobalEventOK : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandGlobalEventOK, TCommCommandRegistrationResult);
};

class TCommCommandSetGlobalEventActive : public TCommCommand {
  QRV_OBJECT(TCommCommandSetGlobalEventActive, TCommCommand,
             QRV_F(Active),
             QRV_F(Events));
  bool Active = false;
  String Events;
};

// The two enumerations travel as value names ("tdNegar", "soCamera").
class TCommCommandSetGlobalEventObjectsRights : public TCommCommand {
  QRV_OBJECT(TCommCommandSetGlobalEventObjectsRights, TCommCommand,
             QRV_F(GlobalEvents),
             QRV_F(RegistrationAction),
             QRV_F(ObjectType),
             QRV_F(Selected));
  String GlobalEvents;
  TTipoAcaoUsers RegistrationAction = tdConceder;
  TSystemObjectType ObjectType = soUnknown;
  String Selected;
};

class TCommCommandTriggerGlobalEvent : public TCommCommand {
  QRV_OBJECT(TCommCommandTriggerGlobalEvent, TCommCommand,
             QRV_F(Event));
  String Event;
};

// Registers the ten classes above in the order declared here.
void RegisterGlobalEventsLibraryCommands();

}  // namespace ostravix
