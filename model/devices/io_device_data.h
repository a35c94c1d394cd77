// I/O devices: network modules with digital inputs and outputs, reached at an address and
// port, with their input events, output actions, virtual ports, communication-failure
// events and schedules; and the status line a server reports for each device.
//
// Device block (TIODeviceData), own keys in this order:
//   "GNO" "GDE" "GFB" "GMD" "GFM" String | "GNE" "GNS" Integer | "GIP" String |
//   "GPT" Integer | "GUS" "GSE" String | "GSL" "GAT" Boolean | "GLA" "GLO" Single |
//   "IOE" String | "IOP" "IOT" Integer | "IOS" String |
//   "VPTDigitalPortCount" "VPTDigitalPortState" Integer (virtual_io_data.h) |
//   "EFV" Boolean | "EFFT" Integer | "EFRT" Boolean | "EFEA" Bytes (event actions) |
//   "CRA" "CRTF" Boolean | "CREV" Bytes (event actions) | "SEV" Bytes
// Older writers stored the failure actions as the compressed old alarm-action text in a
// String "EFA", and the restored actions as such a text in a String "CREV".
//
// ConnectionPass ("GSE") travels in clear because peers expect it so. Nothing in this
// system stores, shows or uses it; keep it out of any log or dump. Addresses, ports, input
// events, output actions and schedules are carried only: nothing here connects or runs
// them.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/base/types.h"
#include "core/serialization/lat_lng.h"
#include "core/serialization/record_serialization.h"
#include "core/serialization/serializable_lists.h"
#include "model/devices/virtual_io_data.h"
#include "model/events/communication_events.h"
#include "model/events/event_actions.h"

namespace ostravix {

// Named for the device password's encryption, which no code of this system performs.
enum class TIODeviceDataCryptMode : uint8_t { adEncrypt, adDecrypt };

struct TIODeviceDataGeneral {
  String Name;
  String Description;
  String Manufacturer;
  String Model;
  String Firmware;
  int32_t InputPorts = 0;
  int32_t OutputPorts = 0;
  String ConnectionAddress;
  int32_t ConnectionPort = 0;
  String ConnectionUser;
  String ConnectionPass;  // a secret
  bool ConnectionUseSSL = false;
  TLatLngValue Latitude;
  TLatLngValue Longitude;
  bool Activate = false;

  bool operator==(const TIODeviceDataGeneral&) const = default;
};

struct TIODeviceDataIO {
  String InputEvents;    // in a form the drivers choose
  int32_t InputPooling = 0;
  int32_t InputTimeout = 0;
  String OutputActions;  // in a form the drivers choose
  TVirtualIOData VPorts;

  bool operator==(const TIODeviceDataIO&) const = default;
};

// The communication events also travel by field list (TCommCommandSetIODevicesCommunicationEvent).
using TIODeviceDataEventsCommunicationFailure = TCommunicationFailureEvent;
using TIODeviceDataEventsCommunicationRestored = TCommunicationRestoredEvent;
using TIODeviceDataEventsCommunication = TCommunicationEvents;

struct TIODeviceDataEvents {
  TIODeviceDataEventsCommunication Communication;

  bool operator==(const TIODeviceDataEvents&) const = default;
};

struct TIODeviceDataSchedulings {
  TBytes InputEvents;  // in a form the drivers choose

  bool operator==(const TIODeviceDataSchedulings&) const = default;
};

struct TIODeviceData {
  TIODeviceDataGeneral General;
  TIODeviceDataIO IO;
  TIODeviceDataEvents Events;
  TIODeviceDataSchedulings Schedulings;

  bool operator==(const TIODeviceData&) const = default;

  // The device block (see the top of this file). An exception while writing passes to the
  // caller.
  TBytes Serialize() const;
  // Reads the keys in their writing order; bytes that do not parse read as an empty block.
  // Texts and Booleans are optional (empty, False); "GNE", "GNS", "GPT", "GLA", "GLO",
  // "IOP", "IOT" and "EFFT" are required in their own types: the first one absent or of
  // another type ends the load with false, the fields read before it keeping their new
  // values and the later ones their old. The virtual ports are optional. Each set of event
  // actions comes from its Bytes value when that holds any byte, else from the old text
  // (compressed). False too when an old text cannot be converted.
  bool Deserialize(std::span<const uint8_t> Data);
};

// One device's status line.
struct TIODeviceStatusData {
  String Name;
  String Description;
  String Model;
  bool Working = false;
  String IPAddress;
  int64_t ActiveTime = 0;
  int64_t InactivityTime = 0;
  std::array<String, 3> IOPortStates;  // in a form the drivers choose
  int32_t SchedulingState = 0;

  bool operator==(const TIODeviceStatusData&) const = default;

  // Own keys in this order: "Name" "Description" "Model" String | "Working" Boolean |
  // "IPAddress" String | "ActiveTime" "InactivityTime" Int64 | "IOPort0" "IOPort1"
  // "IOPort2" String | "SchedulingState" Integer. An exception passes to the caller.
  TBytes Serialize() const;
  // Every key is required in its own type: the first one absent or mistyped ends the load
  // with false, the fields before it set. Bytes that do not parse read as an empty block.
  bool Deserialize(std::span<const uint8_t> Data);
};

// Items travel by the status line's own keys.
class TIODeviceStatusDataList : public TSerializableSimpleDataList<TIODeviceStatusData> {
public:
  TBytes SerializeItem(const TIODeviceStatusData& value) const override { return value.Serialize(); }
  bool DeserializeItem(TIODeviceStatusData& value, std::span<const uint8_t> data) override {
    return value.Deserialize(data);
  }
};

}  // namespace ostravix
