// The status of system objects as a client sees them: a client asks for it with a monitor
// command and the server reports it in a compressed list. Registered so that frames bearing
// these names decode and encode; no handler of this server acts on them.
#pragma once

#include <cstdint>

#include "core/base/types.h"
#include "core/protocol/comm_command.h"
#include "core/serialization/record_serialization.h"
#include "core/serialization/serializable_lists.h"
#include "model/registration/system_objects.h"

namespace ostravix {

// By field list: "ObjectType" the type's value name ("soCamera"), "ObjectName" String,
// "ObjectStatus" Integer (its meaning is the object module's).
struct TClientObjectStatus {
  QRV_RECORD(TClientObjectStatus,
             QRV_F(ObjectType),
             QRV_F(ObjectName),
             QRV_F(ObjectStatus));
  TSystemObjectType ObjectType = soUnknown;
  String ObjectName;
  int32_t ObjectStatus = 0;

  bool operator==(const TClientObjectStatus&) const = default;
};

class TClientObjectStatusList : public TSerializableSimpleDataList<TClientObjectStatus> {};

class TCommCommandSetClientObjectStatusMonitor : public TCommCommand {
  QRV_OBJECT(TCommCommandSetClientObjectStatusMonitor, TCommCommand);
};

// "List" Bytes: the list block, compressed (absent, mistyped or not inflating: an empty
// list). The load answers the list's.
class TCommCommandClientObjectStatusData : public TCommCommand {
  QRV_OBJECT(TCommCommandClientObjectStatusData, TCommCommand,
             QRV_UNSUPPORTED_F(List));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TClientObjectStatusList List;
};

// Registers TCommCommandSetClientObjectStatusMonitor, then TCommCommandClientObjectStatusData.
void RegisterClientObjectStatusLibraryCommands();

}  // namespace ostravix
