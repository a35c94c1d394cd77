// A camera's status line in a server's cameras overview: identity, state, recording figures,
// I/O port states and disk use. Its own keys, in this order, all optional when read
// (missing or of another type: 0, False, empty):
//
//   "NA" "DE" String | "AC" "WO" Boolean | "MO" "IP" String | "AT" "IT" Int64 |
//   "CR" "WD" Boolean | "RVF" "RAF" Int64 | "FPS" "BPS" "RBS" Integer | "CN" Bytes |
//   "RS" "IOS" Integer (ordinals, the low byte read back unchecked) |
//   "IOP0" "IOP1" "IOP2" "DES" "ERS" "EMS" String | "EDQ" Bytes | "RB" Int64 |
//   "RD" "RE" Single | "RL" Integer | "US" Int64 | "BS" Integer
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/base/types.h"
#include "core/serialization/serializable_lists.h"
#include "model/cameras/camera_types.h"

namespace ostravix {

struct TCameraStatusData {
  String Name;
  String Description;
  bool Activated = false;
  bool Working = false;
  String Model;
  String Address;
  int64_t ActiveTime = 0;
  int64_t InactiveTime = 0;
  bool ConfiguredToRecord = false;
  bool WrittingToDisk = false;
  int64_t RecordedVideoFrames = 0;
  int64_t RecordedAudioFrames = 0;
  int32_t VideoFPS = 0;
  int32_t TotalBPS = 0;
  int32_t RecordedBPS = 0;
  TBytes Connections;
  TRecordingOperation RecordingScheduling = roDoNotRecord;
  TEstadoAtivoInativo IOScheduling = toInativo;
  std::array<String, 3> IOPortStates;  // in a form the drivers choose
  String DeviceEventsStatus;
  String EdgeRecordingEngineStatus;
  String EdgeRecordingMergerStatus;
  TBytes EdgeRecordingDownloadQueue;
  int64_t RecordedBytes = 0;
  float RecordingDays = 0;
  float RecordingDaysEstimated = 0;
  int32_t RecordingLimit = 0;
  int64_t UsedDiskSpace = 0;
  int32_t RecordingBuffer = 0;

  bool operator==(const TCameraStatusData&) const = default;

  // An exception passes to the caller.
  TBytes Serialize() const;
  // Bytes that do not parse read as an empty block. False only when reading raised (a block
  // holding two names equal ignoring case).
  bool Deserialize(std::span<const uint8_t> Data);
};

// Items travel by the status line's own keys; no order of its own.
class TCameraStatusDataList : public TSerializableSimpleDataList<TCameraStatusData> {
public:
  TBytes SerializeItem(const TCameraStatusData& value) const override { return value.Serialize(); }
  bool DeserializeItem(TCameraStatusData& value, std::span<const uint8_t> data) override {
    return value.Deserialize(data);
  }
};

}  // namespace ostravix
