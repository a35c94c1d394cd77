/*
 * Writes and reads the explicit-key form of the server information, whose three nested records
 * travel as their field-list bytes, and wraps both directions around a block of parameters.
 * Exceptions raised while saving or loading become a false result. Also builds this build's
 * version record and finds a volume in a disk usage list.
 */
#include "model/server/server_info.h"

#include <exception>

#include "core/base/text_compare.h"
#include "model/server/version_info.h"

namespace ostravix {

bool TServerInfo::SaveParams(TCommParams& params) const {
  try {
    params.CreateBytesParam("Version", SerializeRecord(Version));
    params.CreateCardinalParam("UpTime", UpTime);
    params.CreateDateTimeParam("LocalDateTime", LocalDateTime);
    params.CreateDateTimeParam("UTCDateTime", UTCDateTime);
    params.CreateIntegerParam("ServerType", static_cast<int32_t>(ServerType));
    params.CreateStringParam("MasterStatus", MasterStatus);
    params.CreateBytesParam("Usage", SerializeRecord(Usage));
    params.CreateBytesParam("Archiving", SerializeRecord(Archiving));
    params.CreateStringParam("DatabaseStatus", DatabaseStatus);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

TBytes TServerInfo::Serialize() const {
  TCommParams block;
  // A failed save yields empty bytes rather than a partial block.
  if (!SaveParams(block)) return {};
  return block.ToBytes();
}

bool TServerInfo::LoadParams(TCommParams& params) {
  try {
    UpTime = params.ReadCardinalParam("UpTime");
    LocalDateTime = params.ReadDateTimeParam("LocalDateTime");
    UTCDateTime = params.ReadDateTimeParam("UTCDateTime");
    // Only the low byte of the Integer is kept: 257 gives ordinal 1, msMaster.
    ServerType = static_cast<TServerMasterSlaveType>(static_cast<uint8_t>(params.ReadIntegerParam("ServerType")));
    MasterStatus = params.ReadStringParam("MasterStatus", true);
    const bool loaded = DeserializeRecord(Version, params.ReadBytesView("Version", true)) &&
                        DeserializeRecord(Usage, params.ReadBytesView("Usage", true)) &&
                        DeserializeRecord(Archiving, params.ReadBytesView("Archiving", true));
    DatabaseStatus = params.ReadStringParam("DatabaseStatus", true);
    return loaded;
  } catch (const std::exception&) {
    return false;
  }
}

bool TServerInfo::Deserialize(std::span<const uint8_t> data) {
  TCommParams block;
  // Whatever the parse yields goes to LoadParams, whose required keys decide the answer.
  block.DeserializeBorrowed(data.data(), data.size());
  return LoadParams(block);
}

TServerInfoVersion GetServerInfoVersion() {
  return {GetVersionString(), GetReleaseDateString(), GetReleaseTypeString(), String(ReleasePlatform)};
}

int TServerDiskUsageList::IndexOf(std::string_view VolumeID) const {
  for (int i = 0; i < Count(); ++i) {
    // The scan returns the first match, so of two volumes whose IDs differ only in case, the
    // earlier one wins.
    if (SameText(Items(i).VolumeID, VolumeID)) return i;
  }
  return -1;
}

}  // namespace ostravix
