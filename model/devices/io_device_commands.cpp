/*
 * Implements load and save for the two I/O device commands that carry a payload block, and
 * registers the twelve command classes.
 */
#include "model/devices/io_device_commands.h"

#include <exception>

#include "core/protocol/command_mapping.h"
#include "model/registration/registration_params.h"

namespace ostravix {

bool TCommCommandIODeviceData::SaveParams(TCommParams& params) const { return SaveDataParam(params, Data); }

bool TCommCommandIODeviceData::LoadParams(TCommParams& params) { return ReadDataParam(params, Data); }

// An exception raised while writing the list is caught, so the save reports false instead of
// propagating it.
bool TCommCommandIODevicesStatus::SaveParams(TCommParams& params) const {
  try {
    WriteListParam(params, "Status", Status, false);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The trailing false matches the save, so both sides use the same form of the list.
bool TCommCommandIODevicesStatus::LoadParams(TCommParams& params) {
  return ReadListParam(params, "Status", Status, false);
}

// The order follows the header's declarations.
void RegisterIODevicesLibraryCommands() {
  RegisterCommCommand<TCommCommandGetIODevicesList>();
  RegisterCommCommand<TCommCommandIODevicesList>();
  RegisterCommCommand<TCommCommandGetIODeviceData>();
  RegisterCommCommand<TCommCommandIODeviceData>();
  RegisterCommCommand<TCommCommandSetIODeviceData>();
  RegisterCommCommand<TCommCommandDelIODevices>();
  RegisterCommCommand<TCommCommandIODeviceOK>();
  RegisterCommCommand<TCommCommandSetIODevicesActive>();
  RegisterCommCommand<TCommCommandSetIODevicesEventScheduling>();
  RegisterCommCommand<TCommCommandSetIODevicesCommunicationEvent>();
  RegisterCommCommand<TCommCommandGetIODevicesStatus>();
  RegisterCommCommand<TCommCommandIODevicesStatus>();
}

}  // namespace ostravix
