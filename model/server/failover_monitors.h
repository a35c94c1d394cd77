// Failover server monitors: another server to watch (address, port, password) with the
// event actions to run when it fails over and when it fails back, and the commands that
// list, read, add, delete, switch on and off and report the status of monitors. Registered
// so that frames bearing these names decode and encode; this server watches no server.
//
// Monitor block (TFailoverServerMonitorData), own keys in this order:
//   "Active" Boolean | "Name" "Description" "Address" String | "Port" Integer |
//   "Password" String | "FailoverActions" "FailbackActions" Bytes (event actions) |
//   "Latitude" "Longitude" Single
//
// Password travels in clear because peers expect it so; nothing in this system stores,
// shows or uses it: keep it out of any log or dump. Nothing here connects to Address.
#pragma once

#include <cstdint>
#include <span>

#include "core/base/types.h"
#include "core/protocol/comm_command.h"
#include "core/serialization/lat_lng.h"
#include "model/events/event_actions.h"
#include "model/registration/registration_commands.h"

namespace ostravix {

struct TFailoverServerMonitorData {
  bool Active = false;
  String Name;
  String Description;
  String Address;
  int32_t Port = 0;
  String Password;  // a secret
  TEventActions FailoverActions;
  TEventActions FailbackActions;
  TLatLngValue Latitude;
  TLatLngValue Longitude;

  bool operator==(const TFailoverServerMonitorData&) const = default;

  // The monitor block; empty bytes when building raised.
  TBytes Serialize() const;
  // Reads "Active" (absent: False), the three texts (absent: empty), the required "Port",
  // "Password", the required "Latitude" and "Longitude", and only then the two sets of
  // event actions, whose answers are not looked at. A required value absent or of another
  // type ends the load with false: the fields read before it keep their new values, the
  // later ones their old. Bytes that do not parse read as an empty block. Raises nothing.
  bool Deserialize(std::span<const uint8_t> Data);
};

class TCommCommandGetFailoverServerMonitorList : public TCommCommand {
  QRV_OBJECT(TCommCommandGetFailoverServerMonitorList, TCommCommand);
};

class TCommCommandFailoverServerMonitorList : public TCommCommandObjectDescriptionList {
  QRV_OBJECT(TCommCommandFailoverServerMonitorList, TCommCommandObjectDescriptionList);
};

class TCommCommandGetFailoverServerMonitor : public TCommCommand {
  QRV_OBJECT(TCommCommandGetFailoverServerMonitor, TCommCommand,
             QRV_F(Name));
  String Name;
};

// "Data" Bytes (the monitor block) | "RegistrationError" Integer. Loading reads
// "RegistrationError" first and "Data" (absent: empty) only when that succeeded, answering
// the monitor's load.
class TCommCommandFailoverServerMonitor : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandFailoverServerMonitor, TCommCommandRegistrationResult,
             QRV_UNSUPPORTED_F(Data));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TFailoverServerMonitorData Data;
};

// "Data" Bytes (the monitor block); the load answers the monitor's.
class TCommCommandSetFailoverServerMonitor : public TCommCommand {
  QRV_OBJECT(TCommCommandSetFailoverServerMonitor, TCommCommand,
             QRV_UNSUPPORTED_F(Data));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TFailoverServerMonitorData Data;
};

// Monitors: the names, in a form the clients choose (as below).
class TCommCommandDelFailoverServerMonitors : public TCommCommand {
  QRV_OBJECT(TCommCommandDelFailoverServerMonitors, TCommCommand,
             QRV_F(Monitors));
  String Monitors;
};

class TCommCommandSetFailoverServerMonitorsActive : public TCommCommand {
  QRV_OBJECT(TCommCommandSetFailoverServerMonitorsActive, TCommCommand,
             QRV_F(Active),
             QRV_F(Monitors));
  bool Active = false;
  String Monitors;
};

// The base's field list: "RegistrationError" as the value's name ("reNone").
class TCommCommandFailoverServerMonitorResult : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandFailoverServerMonitorResult, TCommCommandRegistrationResult);
};

class TCommCommandGetFailoverServerMonitorsStatus : public TCommCommand {
  QRV_OBJECT(TCommCommandGetFailoverServerMonitorsStatus, TCommCommand);
};

class TCommCommandFailoverServerMonitorsStatus : public TCommCommandObjectStatusList {
  QRV_OBJECT(TCommCommandFailoverServerMonitorsStatus, TCommCommandObjectStatusList);
};

// Registers the ten classes above in the order declared here.
void RegisterFailoverLibraryCommands();

}  // namespace ostravix
