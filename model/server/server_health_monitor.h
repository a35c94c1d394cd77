// The settings with which a server watches its own processor and memory load and fires
// event actions when a limit is crossed and when the load returns to normal, and the
// commands that read and change them. Registered so that frames bearing these names decode
// and encode; this server watches nothing of the kind.
//
// The settings travel only by field list: Booleans as "True"/"False", each set of event
// actions as its field-list block of "Actions" and "Receivers". The limits' units belong to
// the servers that act on them.
#pragma once

#include <cstdint>

#include "core/protocol/comm_command.h"
#include "core/serialization/record_serialization.h"
#include "model/events/event_actions.h"

namespace ostravix {

struct TServerConfigHealthEvents {
  QRV_RECORD(TServerConfigHealthEvents,
             QRV_F(CPUEventEnabled),
             QRV_F(CPURestoredEventEnabled),
             QRV_F(CPUUsageLimit),
             QRV_F(CPUMinimumDuration),
             QRV_F(CPURetriggerInterval),
             QRV_F(CPUEventActions),
             QRV_F(CPURestoredEventActions),
             QRV_F(RAMEventEnabled),
             QRV_F(RAMRestoredEventEnabled),
             QRV_F(RAMUsageLimit),
             QRV_F(RAMEventActions),
             QRV_F(RAMRestoredEventActions));
  bool CPUEventEnabled = false;
  bool CPURestoredEventEnabled = false;
  int32_t CPUUsageLimit = 0;
  int32_t CPUMinimumDuration = 0;    // how long the load must stay above the limit
  int32_t CPURetriggerInterval = 0;  // least interval between two processor-load events
  TEventActions CPUEventActions;
  TEventActions CPURestoredEventActions;
  bool RAMEventEnabled = false;
  bool RAMRestoredEventEnabled = false;
  int32_t RAMUsageLimit = 0;
  TEventActions RAMEventActions;
  TEventActions RAMRestoredEventActions;

  bool operator==(const TServerConfigHealthEvents&) const = default;
};

class TCommCommandGetServerHealthMonitor : public TCommCommand {
  QRV_OBJECT(TCommCommandGetServerHealthMonitor, TCommCommand);
};

class TCommCommandGetServerHealthMonitorResponse : public TCommCommand {
  QRV_OBJECT(TCommCommandGetServerHealthMonitorResponse, TCommCommand,
             QRV_F(Data));
  TServerConfigHealthEvents Data;
};

class TCommCommandSetServerHealthMonitor : public TCommCommand {
  QRV_OBJECT(TCommCommandSetServerHealthMonitor, TCommCommand,
             QRV_F(Data));
  TServerConfigHealthEvents Data;
};

class TCommCommandSetServerHealthMonitorResponse : public TCommCommandOK {
  QRV_OBJECT(TCommCommandSetServerHealthMonitorResponse, TCommCommandOK);
};

// Registers the four classes above in the order declared here.
void RegisterServerHealthMonitorLibraryCommands();

}  // namespace ostravix
