/*
 * Implements the codecs of the mobile camera server commands that carry nested blocks instead of
 * plain fields, and registers every command by name. The device commands hand their record to the
 * shared data helpers. The configuration goes through its record's own Serialize and Deserialize.
 * The status writes its record's serialized block and then the connection list. The device,
 * configuration and status saves turn an exception into a false result, as do the configuration
 * load and the status record's read.
 */
#include "model/mobile/mobile_camera_server_commands.h"

#include <exception>

#include "core/protocol/command_mapping.h"
#include "model/registration/registration_params.h"

namespace ostravix {

// Both the device block and the registration result are written by SaveDataAndResult; an exception
// while writing becomes a false result.
bool TCommCommandMCSMobileDevice::SaveParams(TCommParams& params) const {
  try {
    return SaveDataAndResult(params, Data);
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandMCSMobileDevice::LoadParams(TCommParams& params) { return LoadResultAndData(params, Data); }

bool TCommCommandMCSSetMobileDevice::SaveParams(TCommParams& params) const { return SaveDataParam(params, Data); }

bool TCommCommandMCSSetMobileDevice::LoadParams(TCommParams& params) { return ReadDataParam(params, Data); }

// The whole configuration travels as one Bytes field holding the record's own serialized block.
bool TCommCommandMCSConfig::SaveParams(TCommParams& params) const {
  try {
    params.CreateBytesParam("Config", Config.Serialize());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Deserialize starts from the defaults, so a failed read leaves Config at its defaults rather than
// at its previous value.
bool TCommCommandMCSConfig::LoadParams(TCommParams& params) {
  try {
    return Config.Deserialize(params.ReadBytesView("Config", true));
  } catch (const std::exception&) {
    return false;
  }
}

// Status goes out as the record's serialized block, followed by the list; the tests expect the
// list as compressed bytes.
bool TCommCommandMCSStatus::SaveParams(TCommParams& params) const {
  try {
    params.CreateBytesParam("Status", SerializeRecord(Status));
    WriteListParam(params, "DeviceConnections", DeviceConnections, true);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Status is read first, and its failure returns before the list is touched; a block without the
// list still loads, giving an empty list in the tests.
bool TCommCommandMCSStatus::LoadParams(TCommParams& params) {
  try {
    if (!DeserializeRecord(Status, params.ReadBytesView("Status", true))) return false;
  } catch (const std::exception&) {
    return false;
  }
  return ReadListParam(params, "DeviceConnections", DeviceConnections, true);
}

// The order here is compared with the tests' command table, so keep both in step.
void RegisterMobileCameraServerLibraryCommands() {
  RegisterCommCommand<TCommCommandMCSLoginRequired>();
  RegisterCommCommand<TCommCommandMCSLogin>();
  RegisterCommCommand<TCommCommandMCSLoginResponse>();
  RegisterCommCommand<TCommCommandMCSPing>();
  RegisterCommCommand<TCommCommandMCSPong>();
  RegisterCommCommand<TCommCommandMCSGetMobileDeviceList>();
  RegisterCommCommand<TCommCommandMCSMobileDeviceList>();
  RegisterCommCommand<TCommCommandMCSGetMobileDevice>();
  RegisterCommCommand<TCommCommandMCSMobileDevice>();
  RegisterCommCommand<TCommCommandMCSSetMobileDevice>();
  RegisterCommCommand<TCommCommandMCSDelMobileDevice>();
  RegisterCommCommand<TCommCommandMCSMobileDeviceResponse>();
  RegisterCommCommand<TCommCommandMCSSetMobileDeviceActive>();
  RegisterCommCommand<TCommCommandMCSGetConfig>();
  RegisterCommCommand<TCommCommandMCSConfig>();
  RegisterCommCommand<TCommCommandMCSSetConfig>();
  RegisterCommCommand<TCommCommandMCSSetConfigResponse>();
  RegisterCommCommand<TCommCommandMCSResetAdminPassword>();
  RegisterCommCommand<TCommCommandMCSResetAdminPasswordResponse>();
  RegisterCommCommand<TCommCommandMCSGetStatus>();
  RegisterCommCommand<TCommCommandMCSStatus>();
}

}  // namespace ostravix
