/*
 * Registers the four health-monitor command classes with the command mapping, request before
 * response for both get and set.
 */
#include "model/server/server_health_monitor.h"

#include "core/protocol/command_mapping.h"

namespace ostravix {

void RegisterServerHealthMonitorLibraryCommands() {
  RegisterCommCommand<TCommCommandGetServerHealthMonitor>();
  RegisterCommCommand<TCommCommandGetServerHealthMonitorResponse>();
  RegisterCommCommand<TCommCommandSetServerHealthMonitor>();
  RegisterCommCommand<TCommCommandSetServerHealthMonitorResponse>();
}

}  // namespace ostravix
