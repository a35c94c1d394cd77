// The I/O device commands: clients list, read, store, delete and switch I/O devices and ask
// for their status. Registered so that frames bearing these names decode and encode; no
// handler of this server acts on them.
//
// Commands without a codec of their own travel by field list. Device names in "Devices" are
// in a form the clients choose.
#pragma once

#include "core/protocol/comm_command.h"
#include "model/devices/io_device_data.h"
#include "model/registration/registration_commands.h"

namespace ostravix {

class TCommCommandGetIODevicesList : public TCommCommand {
  QRV_OBJECT(TCommCommandGetIODevicesList, TCommCommand);
};

class TCommCommandIODevicesList : public TCommCommandObjectDescriptionList {
  QRV_OBJECT(TCommCommandIODevicesList, TCommCommandObjectDescriptionList);
};

class TCommCommandGetIODeviceData : public TCommCommand {
  QRV_OBJECT(TCommCommandGetIODeviceData, TCommCommand,
             QRV_F(Device));
  String Device;
};

// "Data" Bytes (the device block) and no registration result, although the class is a
// registration result. Loading reads "Data" (absent or mistyped: empty) and answers the
// device's load.
class TCommCommandIODeviceData : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandIODeviceData, TCommCommandRegistrationResult,
             QRV_UNSUPPORTED_F(Data));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TIODeviceData Data;
};

// As its base, under its own name.
class TCommCommandSetIODeviceData : public TCommCommandIODeviceData {
  QRV_OBJECT(TCommCommandSetIODeviceData, TCommCommandIODeviceData);
};

class TCommCommandDelIODevices : public TCommCommand {
  QRV_OBJECT(TCommCommandDelIODevices, TCommCommand,
             QRV_F(Devices));
  String Devices;
};

// The base's field list: "RegistrationError" as the value's name ("reNone").
class TCommCommandIODeviceOK : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandIODeviceOK, TCommCommandRegistrationResult);
};

class TCommCommandSetIODevicesActive : public TCommCommand {
  QRV_OBJECT(TCommCommandSetIODevicesActive, TCommCommand,
             QRV_F(Devices),
             QRV_F(Active));
  String Devices;
  bool Active = false;
};

class TCommCommandSetIODevicesEventScheduling : public TCommCommand {
  QRV_OBJECT(TCommCommandSetIODevicesEventScheduling, TCommCommand,
             QRV_F(Devices),
             QRV_F(Scheduling));
  String Devices;
  TBytes Scheduling;  // in a form the clients choose
};

// "EventData": the communication events by field list, each set of event actions as its
// field-list block of "Actions" and "Receivers".
class TCommCommandSetIODevicesCommunicationEvent : public TCommCommand {
  QRV_OBJECT(TCommCommandSetIODevicesCommunicationEvent, TCommCommand,
             QRV_F(Devices),
             QRV_F(EventData));
  String Devices;
  TIODeviceDataEventsCommunication EventData;
};

class TCommCommandGetIODevicesStatus : public TCommCommand {
  QRV_OBJECT(TCommCommandGetIODevicesStatus, TCommCommand);
};

// "Status" Bytes: the status list serialized, not compressed (absent or mistyped: an empty
// list). The load answers the list's.
class TCommCommandIODevicesStatus : public TCommCommand {
  QRV_OBJECT(TCommCommandIODevicesStatus, TCommCommand,
             QRV_UNSUPPORTED_F(Status));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TIODeviceStatusDataList Status;
};

// Registers the twelve classes above in the order declared here.
void RegisterIODevicesLibraryCommands();

}  // namespace ostravix
