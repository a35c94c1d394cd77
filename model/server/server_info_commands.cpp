/*
 * Implements the wire form of the four answers that write their own Bytes parameters and registers
 * every server-information class. Two local helpers wrap each parameter so that any std::exception
 * raised while serializing, reading or deserializing becomes a false result instead of leaving the
 * call. Features go through the generic field-list record path. ServerInfo, ServerDiskUsage and
 * ServerIPList call their members' own Serialize and Deserialize methods. ServerInfo also writes a
 * second, compressed parameter after Info.
 */
#include "model/server/server_info_commands.h"

#include <exception>

#include "core/protocol/command_mapping.h"
#include "core/base/compression.h"

namespace ostravix {
namespace {

// Writes one Bytes parameter made by serialize; false when that raised.
template <class Serialize>
bool SaveBytesParam(TCommParams& params, std::string_view name, Serialize&& serialize) {
  // Both the serializer and CreateBytesParam run inside the try, so a throw from either ends the
  // save as false. Only std::exception and types derived from it are caught.
  try {
    params.CreateBytesParam(name, serialize());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Hands one Bytes parameter (absent: empty) to deserialize and answers its result.
template <class Deserialize>
bool LoadBytesParam(TCommParams& params, std::string_view name, Deserialize&& deserialize) {
  try {
    // The view goes straight to deserialize, and its boolean becomes the load's result. A throw
    // while reading the parameter or deserializing it turns into false.
    return deserialize(params.ReadBytesView(name, true));
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool TCommCommandServerFeatures::SaveParams(TCommParams& params) const {
  // Features use SerializeRecord, the field-list block, while the other three answers call their
  // member's own Serialize.
  return SaveBytesParam(params, "Features", [&] { return SerializeRecord(Features); });
}

bool TCommCommandServerFeatures::LoadParams(TCommParams& params) {
  return LoadBytesParam(params, "Features", [&](auto data) { return DeserializeRecord(Features, data); });
}

// The && short-circuits: when Info fails, SlaveConnections is never serialized, although the Info
// parameter may already sit in params.
bool TCommCommandServerInfo::SaveParams(TCommParams& params) const {
  return SaveBytesParam(params, "Info", [&] { return Info.Serialize(); }) &&
         SaveBytesParam(params, "SlaveConnections", [&] { return CompressBytes(SlaveConnections.Serialize()); });
}

bool TCommCommandServerInfo::LoadParams(TCommParams& params) {
  if (!LoadBytesParam(params, "Info", [&](auto data) { return Info.Deserialize(data); })) return false;
  // Decompression runs inside the helper's try, so a std::exception it raises also ends the load
  // as false.
  return LoadBytesParam(params, "SlaveConnections",
                        [&](auto data) { return SlaveConnections.Deserialize(DecompressBytes(data)); });
}

bool TCommCommandServerDiskUsage::SaveParams(TCommParams& params) const {
  return SaveBytesParam(params, "Usage", [&] { return Usage.Serialize(); });
}

bool TCommCommandServerDiskUsage::LoadParams(TCommParams& params) {
  return LoadBytesParam(params, "Usage", [&](auto data) { return Usage.Deserialize(data); });
}

bool TCommCommandServerIPList::SaveParams(TCommParams& params) const {
  return SaveBytesParam(params, "IPs", [&] { return IPs.Serialize(); });
}

bool TCommCommandServerIPList::LoadParams(TCommParams& params) {
  return LoadBytesParam(params, "IPs", [&](auto data) { return IPs.Deserialize(data); });
}

// Each Get class is registered just before its answer. ServerMessage, the two backup classes and
// GMapsConfig have no Get partner here.
void RegisterServerInfoLibraryCommands() {
  RegisterCommCommand<TCommCommandGetServerID>();
  RegisterCommCommand<TCommCommandServerID>();
  RegisterCommCommand<TCommCommandGetServerType>();
  RegisterCommCommand<TCommCommandServerType>();
  RegisterCommCommand<TCommCommandGetSlaveServerSyncItems>();
  RegisterCommCommand<TCommCommandSlaveServerSyncItems>();
  RegisterCommCommand<TCommCommandGetServerFeatures>();
  RegisterCommCommand<TCommCommandServerFeatures>();
  RegisterCommCommand<TCommCommandGetServerTime>();
  RegisterCommCommand<TCommCommandServerTime>();
  RegisterCommCommand<TCommCommandGetServerInfo>();
  RegisterCommCommand<TCommCommandServerInfo>();
  RegisterCommCommand<TCommCommandGetServerDiskUsage>();
  RegisterCommCommand<TCommCommandServerDiskUsage>();
  RegisterCommCommand<TCommCommandServerMessage>();
  RegisterCommCommand<TCommCommandStartManualSystemBackup>();
  RegisterCommCommand<TCommCommandManualSystemBackupComplete>();
  RegisterCommCommand<TCommCommandGetServerIPList>();
  RegisterCommCommand<TCommCommandServerIPList>();
  RegisterCommCommand<TCommCommandServerGMapsConfig>();
}

}  // namespace ostravix
