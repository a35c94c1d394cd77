// The system-object commands: clients query, store and delete system objects and their
// groups, and subscribe to update notifications. Registered so that frames bearing these
// names decode and encode; no handler of this server acts on them.
//
// Request identifiers ("RID", "RequestID") travel as 16 bytes. Where a command requires
// one, any other length fails the load and leaves it all zero; the optional "RID" of
// TCommCommandGetSystemObjects only reads as all zero. Object types in own keys are
// Integer ordinals (low byte kept); by field list, value names ("soCameraGroup").
#pragma once

#include "core/protocol/comm_command.h"
#include "model/registration/registration_commands.h"
#include "model/registration/system_objects.h"

namespace ostravix {

// "DTA" Integer (DataType) | "CO" Integer (number of types) | "RID" Bytes (16) |
// "QRT" Integer (QueryType) | "REC<i>" Integer (type i), i from 0.
// Loading: "DTA" and "QRT" required; "RID" optional; "CO" (absent: 0) below zero or above
// the block's parameter count fails before Objects is sized; every "REC<i>" required.
class TCommCommandGetSystemObjects : public TCommCommand {
  QRV_OBJECT(TCommCommandGetSystemObjects, TCommCommand,
             QRV_F(RequestID),
             QRV_UNSUPPORTED_F(Objects),
             QRV_F(QueryType),
             QRV_F(DataType));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TQUID RequestID;
  TSystemObjectTypeArray Objects;
  TSystemObjectQueryType QueryType = sqRegistration;
  TSystemObjectRegistrationGetSystemObjectsDataType DataType = odNoData;
};

// "RequestID" Bytes (16, required) | "Objects" Bytes: the list serialized, then
// zlib-compressed (absent: an empty list). The load answers the list's.
class TCommCommandSystemObjects : public TCommCommand {
  QRV_OBJECT(TCommCommandSystemObjects, TCommCommand,
             QRV_F(RequestID),
             QRV_UNSUPPORTED_F(Objects));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TQUID RequestID;
  TSystemObjectDataList Objects;
};

class TCommCommandSetSystemObjects : public TCommCommandSystemObjects {
  QRV_OBJECT(TCommCommandSetSystemObjects, TCommCommandSystemObjects);
};

class TCommCommandDelSystemObjects : public TCommCommandSystemObjects {
  QRV_OBJECT(TCommCommandDelSystemObjects, TCommCommandSystemObjects);
};

// "RequestID" Bytes (16) | "QueryType" Integer | "ObjectType" Integer | "Objects" Bytes:
// the identifier list serialized, not compressed. Loading: "QueryType", "ObjectType", then
// "RequestID", all required; then the list (absent: empty), whose answer is returned.
class TCommCommandGetSystemObject : public TCommCommand {
  QRV_OBJECT(TCommCommandGetSystemObject, TCommCommand,
             QRV_F(RequestID),
             QRV_F(QueryType),
             QRV_F(ObjectType),
             QRV_UNSUPPORTED_F(Objects));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TQUID RequestID;
  TSystemObjectQueryType QueryType = sqRegistration;
  TSystemObjectType ObjectType = soUnknown;
  TSystemObjectIDList Objects;
};

// "RequestID" Bytes (16) | "Objects" Bytes (compressed) | "RegistrationError" Integer.
// Loading reads "RegistrationError" first, then "RequestID" (required), then the list;
// false at the first failure.
class TCommCommandSystemObject : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandSystemObject, TCommCommandRegistrationResult,
             QRV_F(RequestID),
             QRV_UNSUPPORTED_F(Objects));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TQUID RequestID;
  TSystemObjectDataList Objects;
};

// "RequestID" Bytes (16) | "ObjectName" String | "RegistrationError" Integer. Loading
// reads "ObjectName" (required) first, then "RegistrationError", then "RequestID"
// (required).
class TCommCommandSystemObjectRegistrationResult : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandSystemObjectRegistrationResult, TCommCommandRegistrationResult,
             QRV_F(RequestID),
             QRV_F(ObjectName));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TQUID RequestID;
  String ObjectName;
};

// "GroupType": String, the value's name.
class TCommCommandGetSystemObjectGroups : public TCommCommand {
  QRV_OBJECT(TCommCommandGetSystemObjectGroups, TCommCommand,
             QRV_F(GroupType));

  TSystemObjectType GroupType = soUnknown;
};

// "GroupType" Integer (required) | "Groups" Bytes: the group list serialized (identifiers
// as text), then compressed (absent: an empty list). The load answers the list's.
class TCommCommandSystemObjectGroups : public TCommCommand {
  QRV_OBJECT(TCommCommandSystemObjectGroups, TCommCommand,
             QRV_F(GroupType),
             QRV_UNSUPPORTED_F(Groups));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TSystemObjectType GroupType = soUnknown;
  TSystemObjectGroupDataList Groups;
};

class TCommCommandSetSystemObjectGroups : public TCommCommandSystemObjectGroups {
  QRV_OBJECT(TCommCommandSetSystemObjectGroups, TCommCommandSystemObjectGroups);
};

// "GroupType": String, the value's name; "GroupID": String, the identifier's text.
class TCommCommandGetSystemObjectGroup : public TCommCommand {
  QRV_OBJECT(TCommCommandGetSystemObjectGroup, TCommCommand,
             QRV_F(GroupType),
             QRV_F(GroupID));

  TSystemObjectType GroupType = soUnknown;
  TQUID GroupID;
};

// "Data" Bytes: the group by field list | "RegistrationError" Integer. Loading reads
// "RegistrationError" first and "Data" (absent: empty) only when that succeeded.
class TCommCommandSystemObjectGroup : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandSystemObjectGroup, TCommCommandRegistrationResult,
             QRV_F(Data));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TSystemObjectGroupData Data;
};

// "GroupType": String, the value's name; "QUIDs": String, the groups to delete, in a form
// the sender chooses.
class TCommCommandDelSystemObjectGroup : public TCommCommand {
  QRV_OBJECT(TCommCommandDelSystemObjectGroup, TCommCommand,
             QRV_F(GroupType),
             QRV_F(QUIDs));

  TSystemObjectType GroupType = soUnknown;
  String QUIDs;
};

// "GroupType" Integer (required) | "RegistrationError" Integer.
class TCommCommandSystemObjectGroupOK : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandSystemObjectGroupOK, TCommCommandRegistrationResult,
             QRV_F(GroupType));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TSystemObjectType GroupType = soUnknown;
};

// "CO" Integer | "REC<i>" Integer (type i), i from 0. Loading: "CO" (absent: 0) below zero
// or above the block's parameter count fails before Items is sized; every "REC<i>"
// required.
class TCommCommandSetSystemObjectUpdateMonitor : public TCommCommand {
  QRV_OBJECT(TCommCommandSetSystemObjectUpdateMonitor, TCommCommand,
             QRV_UNSUPPORTED_F(Items));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TSystemObjectTypeArray Items;
};

// By field list: "ObjectType" and "UpdateType" value names, "ObjectQUID" text,
// "ObjectName" String, "CustomData" Bytes (opaque).
class TCommCommandSystemObjectUpdateNotification : public TCommCommand {
  QRV_OBJECT(TCommCommandSystemObjectUpdateNotification, TCommCommand,
             QRV_F(ObjectType),
             QRV_F(ObjectQUID),
             QRV_F(ObjectName),
             QRV_F(UpdateType),
             QRV_F(CustomData));

  TSystemObjectType ObjectType = soUnknown;
  TQUID ObjectQUID;
  String ObjectName;
  TSystemObjectUpdateType UpdateType = souNone;
  TBytes CustomData;
};

// Registers the sixteen classes above, in this order: GetSystemObjects, SystemObjects,
// GetSystemObject, SystemObject, SetSystemObjects, DelSystemObjects,
// SystemObjectRegistrationResult, GetSystemObjectGroups, SystemObjectGroups,
// GetSystemObjectGroup, SystemObjectGroup, SetSystemObjectGroups, DelSystemObjectGroup,
// SystemObjectGroupOK, SetSystemObjectUpdateMonitor, SystemObjectUpdateNotification.
void RegisterSystemObjectsLibraryCommands();

}  // namespace ostravix
