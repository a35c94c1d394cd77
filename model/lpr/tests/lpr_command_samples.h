// Test helper: records of the LPR commands filled with values that differ from their
// defaults, so a field that does not travel shows.
#pragma once

#include "model/cameras/camera_connection_data.h"
#include "model/lpr/lpr_configuration.h"
#include "model/lpr/lpr_db_data.h"
#include "model/lpr/lpr_event_data.h"
#include "model/lpr/lpr_list_data.h"
#include "model/lpr/lpr_plate_categories.h"
#include "model/lpr/lpr_plate_data.h"
#include "model/lpr/lpr_realtime_monitor.h"
#include "model/playback/playback_data.h"
#include "model/registration/system_objects.h"
#include "model/tests/sequential_quid.h"

namespace ostravix::lpr_samples {

inline TLPRConfigurationData Configuration() {
  TLPRConfigurationData c;
  c.Active = true;
  c.Name = "Gate 1";
  c.Camera = "cam-7";
  c.ProcessingType = lpServer;
  c.ServerData.Engine = lprCarmen;
  c.EngineData = {9, 8};
  return c;
}

inline TLPRConfigurationStatus Status() {
  TLPRConfigurationStatus s;
  s.Name = "Gate 1";
  s.FPS = 12;
  s.Working = true;
  s.CurrentServer.Address = "10.0.0.5";
  return s;
}

inline TLPRConfigurationCamera Camera() { return {"cam-7", "Model X", "1.2", SequentialQUID(0x40), "Profile HD"}; }

inline TSystemObjectGroupData Group() { return {SequentialQUID(0x40), "Entrance", SequentialQUID(0x60)}; }

// The password is made up.
inline TCameraConnectionData Connection() {
  TCameraConnectionData c;
  c.Name = "cam-7";
  c.Address = "192.0.2.7";
  c.Port = 554;
  c.User = "viewer";
  c.Password = "made-up";
  c.LPRCameraID = "lpr-7";
  return c;
}

inline TLPRRealtimeMonitorData Recognition() {
  TLPRRealtimeMonitorData m;
  m.DateTime = TDateTime(45000.5);
  m.LicensePlate = "ABC1D23";
  m.PlateLocation = {10, 20, 110, 60};
  m.RecordCode = 4711;
  m.Speed = 61.5f;
  m.PlateLists = {{"VIP", 1}};
  m.Coordinates = {-23.5f, -46.625f};
  return m;
}

inline TLPRListData List() {
  TLPRListData l;
  l.Name = "VIP";
  l.Description = "guests";
  l.Color = 0x0000FF;
  l.LicensePlates.Strings = {"ABC1D23"};
  l.Masks.Strings = {"AB*"};
  return l;
}

inline TLPREventData Event() {
  TLPREventData e;
  e.Name = "Blocked plate";
  e.LPRConfigurations.Strings = {"Gate 1"};
  e.LPRLists.Strings = {"Blocked"};
  e.EventLogic = lelTriggerWhenNotFound;
  e.TriggerOverSpeedValue = 80;
  e.MinimumReliability = ccHigh;
  e.EventActions.Receivers = {"Operators", "ana"};
  return e;
}

inline TLPRPlateData Plate() { return {"ABC1D23", "Ana", "visitor", true, TDateTime(45000), TDateTime(45100.5)}; }

inline TLPRPlateCategoryGroupData CategoryGroup() {
  return {"Access", "who may enter", {{"S", "Staff", {true, 2, 3}}, {"V", "Visitor", {}}}};
}

inline TLPRDBData StoredRecognition() {
  TLPRDBData d;
  d.Code = 4711;
  d.DateTime = TDateTime(45000.25);
  d.LicensePlate = "ABC1D23";
  d.Camera = "cam-7";
  d.PlateColor = 1;
  d.Latitude = -23.5f;
  d.Speed = 62;
  d.VehicleColor = 4;
  return d;
}

inline TPlaybackSnapshotResponse Snapshot() { return {"cam-8", {0xFF, 0xD8}, srrImageNotFound}; }

}  // namespace ostravix::lpr_samples
