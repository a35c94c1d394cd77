// The records with which a server describes itself to its clients: identity, versions,
// running time, clocks, master/slave role, usage figures, archiving and database state,
// feature switches, disk usage and address lists.
//
// Every record travels in its field-list form (one parameter per field in declaration
// order; see core/record_serialization.h). TServerInfo also has an explicit-key form of its
// own, used by TCommCommandServerInfo; the two differ in the types of UpTime,
// LocalDateTime, UTCDateTime and ServerType, and a reader must use its command's form:
//
//   key             field-list form              explicit-key form
//   Version         Bytes (TServerInfoVersion)   Bytes (TServerInfoVersion)
//   UpTime          Integer (same 32 bits)       Cardinal
//   LocalDateTime   Double                       DateTime
//   UTCDateTime     Double                       DateTime
//   ServerType      String "msNone"...           Integer ordinal
//   MasterStatus    String                       String
//   Usage           Bytes (TServerInfoUsage)     Bytes (TServerInfoUsage)
//   Archiving       Bytes (TServerInfoArchiving) Bytes (TServerInfoArchiving)
//   DatabaseStatus  String                       String
#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>

#include "core/serialization/enum_set.h"
#include "core/serialization/record_serialization.h"
#include "core/serialization/serializable_lists.h"
#include "core/base/types.h"

namespace ostravix {

QRV_ENUM(TServerMasterSlaveType, uint8_t, msNone, msMaster, msSlave);
QRV_ENUM(TServerMasterSlaveSyncItemType, uint8_t, msiNone, msiUsers, msiScreenStyles, msiAlertContacts,
         msiCameraGroups, msiLPR);
// One byte, bit n for the member of ordinal n.
using TServerMasterSlaveSyncItemTypes = TSet<TServerMasterSlaveSyncItemType>;

// One switch per feature the server offers.
struct TServerFeatures {
  QRV_RECORD(TServerFeatures,
             QRV_F(Maps),
             QRV_F(GlobalEvents),
             QRV_F(Analytics),
             QRV_F(LicensePlateRecognition),
             QRV_F(WebPages),
             QRV_F(PTZPatrol),
             QRV_F(PTZLocking),
             QRV_F(CameraPrivacyMode),
             QRV_F(ReportAuthentication),
             QRV_F(Bookmark),
             QRV_F(Archiving),
             QRV_F(EdgeRecordingPlayback),
             QRV_F(OperationalMap),
             QRV_F(RecordingLock));
  bool Maps = false;
  bool GlobalEvents = false;
  bool Analytics = false;
  bool LicensePlateRecognition = false;
  bool WebPages = false;
  bool PTZPatrol = false;
  bool PTZLocking = false;
  bool CameraPrivacyMode = false;
  bool ReportAuthentication = false;
  bool Bookmark = false;
  bool Archiving = false;
  bool EdgeRecordingPlayback = false;
  bool OperationalMap = false;
  bool RecordingLock = false;

  bool operator==(const TServerFeatures&) const = default;
};

// Days of recordings.
struct TServerDiskUsageRecordingsData {
  QRV_RECORD(TServerDiskUsageRecordingsData,
             QRV_F(Minimum),
             QRV_F(Maximum),
             QRV_F(Average));
  double Minimum = 0;
  double Maximum = 0;
  double Average = 0;

  bool operator==(const TServerDiskUsageRecordingsData&) const = default;
};

struct TServerDiskUsageRecordings {
  QRV_RECORD(TServerDiskUsageRecordings,
             QRV_F(UsedDiskSpace),
             QRV_F(RecordingDays),
             QRV_F(EstRecordingDays));
  int64_t UsedDiskSpace = 0;
  TServerDiskUsageRecordingsData RecordingDays;
  TServerDiskUsageRecordingsData EstRecordingDays;

  bool operator==(const TServerDiskUsageRecordings&) const = default;
};

struct TServerDiskUsage {
  QRV_RECORD(TServerDiskUsage,
             QRV_F(VolumeID),
             QRV_F(VolumeSize),
             QRV_F(FreeDiskSpace),
             QRV_F(AllocatedDiskSpace),
             QRV_F(Recordings));
  String VolumeID;
  int64_t VolumeSize = 0;
  int64_t FreeDiskSpace = 0;
  int64_t AllocatedDiskSpace = 0;
  TServerDiskUsageRecordings Recordings;

  bool operator==(const TServerDiskUsage&) const = default;
};

struct TServerInfoVersion {
  QRV_RECORD(TServerInfoVersion,
             QRV_F(Version),
             QRV_F(ReleaseDate),
             QRV_F(ReleaseType),
             QRV_F(ReleasePlatform));
  String Version;
  String ReleaseDate;
  String ReleaseType;
  String ReleasePlatform;

  bool operator==(const TServerInfoVersion&) const = default;
};

// Memory figures in megabytes. The analytics server fills InputTraffic and OutputTraffic
// with the traffic counters' current rates in bytes per second.
struct TServerInfoUsage {
  QRV_RECORD(TServerInfoUsage,
             QRV_F(GlobalCPU),
             QRV_F(UsedSystemMemory),
             QRV_F(UsedGlobalMemory),
             QRV_F(PhysicalMemory),
             QRV_F(TotalConnections),
             QRV_F(TotalClients),
             QRV_F(InputTraffic),
             QRV_F(OutputTraffic));
  int32_t GlobalCPU = 0;
  int32_t UsedSystemMemory = 0;
  int32_t UsedGlobalMemory = 0;
  int32_t PhysicalMemory = 0;
  int32_t TotalConnections = 0;
  int32_t TotalClients = 0;
  int64_t InputTraffic = 0;
  int64_t OutputTraffic = 0;

  bool operator==(const TServerInfoUsage&) const = default;
};

struct TServerInfoArchiving {
  QRV_RECORD(TServerInfoArchiving,
             QRV_F(InProgress),
             QRV_F(Camera));
  bool InProgress = false;
  String Camera;

  bool operator==(const TServerInfoArchiving&) const = default;
};

struct TServerInfo {
  QRV_RECORD(TServerInfo,
             QRV_F(Version),
             QRV_F(UpTime),
             QRV_F(LocalDateTime),
             QRV_F(UTCDateTime),
             QRV_F(ServerType),
             QRV_F(MasterStatus),
             QRV_F(Usage),
             QRV_F(Archiving),
             QRV_F(DatabaseStatus));
  TServerInfoVersion Version;
  uint32_t UpTime = 0;  // seconds since the server started
  TDateTime LocalDateTime;
  TDateTime UTCDateTime;
  TServerMasterSlaveType ServerType = msNone;
  String MasterStatus;
  TServerInfoUsage Usage;
  TServerInfoArchiving Archiving;
  String DatabaseStatus;

  bool operator==(const TServerInfo&) const = default;

  // The explicit-key form (see the top of this file). Saving never raises: a failure gives
  // false, or empty bytes.
  bool SaveParams(TCommParams& params) const;
  TBytes Serialize() const;
  // UpTime, LocalDateTime, UTCDateTime and ServerType are required: a missing or mistyped
  // one ends the load with false. Then MasterStatus; then Version, Usage only when Version
  // loaded, Archiving only when Usage loaded (true when all three did); DatabaseStatus is
  // read in any case past the required four. Fields read before a failure keep their new
  // values. ServerType keeps the low byte of its Integer.
  bool LoadParams(TCommParams& params);
  bool Deserialize(std::span<const uint8_t> data);
};

// This build's version texts, as the server information reports them.
TServerInfoVersion GetServerInfoVersion();

struct TSlaveServerConnectionInfo {
  QRV_RECORD(TSlaveServerConnectionInfo,
             QRV_F(Address),
             QRV_F(ID));
  String Address;
  String ID;

  bool operator==(const TSlaveServerConnectionInfo&) const = default;
};

// Disk usage per volume, with a lock for callers that share one list between threads
// (nothing in this system does).
class TServerDiskUsageList : public TSerializableSimpleDataList<TServerDiskUsage> {
public:
  TServerDiskUsageList() = default;
  TServerDiskUsageList(const TServerDiskUsageList&) = delete;
  TServerDiskUsageList& operator=(const TServerDiskUsageList&) = delete;

  // The index of the volume, VolumeID compared ignoring case (volume names are); -1 when
  // none.
  int IndexOf(std::string_view VolumeID) const;
  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }

private:
  std::mutex lock_;
};

class TSlaveServerConnectionInfoList : public TSerializableSimpleDataList<TSlaveServerConnectionInfo> {};

}  // namespace ostravix
