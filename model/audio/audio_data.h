// Audio records of the product family: uncompressed (PCM) audio blocks, named groups of
// audio output devices with their list, and the product-wide G.726 byte-order switch.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/base/types.h"
#include "core/serialization/record_serialization.h"
#include "core/serialization/serializable_lists.h"

namespace ostravix {

struct TPCMAudioInfo {
  QRV_RECORD(TPCMAudioInfo,
             QRV_F(Channels),
             QRV_F(SamplesPerSecond),
             QRV_F(BitsPerSample));
  int32_t Channels = 0;
  int32_t SamplesPerSecond = 0;
  int32_t BitsPerSample = 0;

  bool operator==(const TPCMAudioInfo&) const = default;
};

// Describes samples that live elsewhere: Data is not owned, and Len bytes at Data must stay
// valid for as long as the record is used.
struct TPCMAudioData {
  TPCMAudioInfo Info;
  const uint8_t* Data = nullptr;
  int32_t Len = 0;
  TDateTime Timestamp;
};

// Travels by field list: "Name", "Description" String, "Devices" Bytes (the group's devices,
// carried as sent).
struct TAudioOutputDeviceGroupData {
  QRV_RECORD(TAudioOutputDeviceGroupData,
             QRV_F(Name),
             QRV_F(Description),
             QRV_F(Devices));
  String Name;
  String Description;
  TBytes Devices;

  bool operator==(const TAudioOutputDeviceGroupData&) const = default;

  TBytes Serialize() const { return SerializeRecord(*this); }
  bool Deserialize(std::span<const uint8_t> Data) { return DeserializeRecord(*this, Data); }
};

// Sorted by Name ignoring case (CompareTextLocale), and names are unique: Add replaces an
// item of the same name. A received list fills through Add, so of two names equal ignoring
// case the later item stays.
class TAudioOutputDeviceGroupDataList : public TSerializableSimpleDataList<TAudioOutputDeviceGroupData> {
public:
  TAudioOutputDeviceGroupDataList() { SetSorted(true); }

  int Compare(const TAudioOutputDeviceGroupData& a, const TAudioOutputDeviceGroupData& b) const override;
  // The index of the item replaced, or of the new one at its sorted place.
  int Add(TAudioOutputDeviceGroupData Data) override;
  // A bisection with the order of the list; -1 when no item has the name.
  int IndexOf(std::string_view Name) const;
};

// Whether G.726 audio of the MIME form is read as big-endian: True until
// LoadG726ReinterpretMIMEAsBigEndian, the module's deferred initialization procedure, reads
// "ReinterpretMIMEAsBigEndian" under "Software\Quorvane\Drivers\Audio\G726Endian". Nothing
// else in this system reads it.
extern std::atomic<bool> G726ReinterpretMIMEAsBigEndian;
void LoadG726ReinterpretMIMEAsBigEndian();

}  // namespace ostravix
