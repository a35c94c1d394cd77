/*
 * Supplies SaveParams and LoadParams for the analytics configuration commands that do not travel
 * as field lists, and registers the group's command classes. The list-bearing commands hand their
 * list to WriteListParam or ReadListParam under a fixed key. Compression is on for the
 * configuration data, status and camera lists and off for the real-time result lists and the
 * network names. Saving through SaveList turns any std::exception from writing into False. The
 * event command picks its concrete class from EventType before it reads the event's bytes.
 */
#include "server/configuration/analytics_configuration_commands.h"

#include <exception>
#include <string_view>

#include "core/protocol/command_mapping.h"
#include "model/registration/registration_params.h"
#include "server/commands/analytics_payload_commands.h"

namespace ostravix {
namespace {

// A list under name, compressed or not; False when writing raised.
template <class List>
bool SaveList(TCommParams& Params, std::string_view name, const List& list, bool compressed) {
  try {
    WriteListParam(Params, name, list, compressed);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool TCommCommandAnalyticsConfigurationDataList::SaveParams(TCommParams& Params) const {
  return SaveList(Params, "List", List, true);
}

bool TCommCommandAnalyticsConfigurationDataList::LoadParams(TCommParams& Params) {
  // The key and compression flag must match SaveParams exactly, or a peer's compressed block is
  // read as plain or the other way round.
  return ReadListParam(Params, "List", List, true);
}

bool TCommCommandAnalyticsConfiguration::SaveParams(TCommParams& Params) const {
  try {
    // SaveDataAndResult writes Data and then RegistrationError; the try turns an exception from
    // the record's writer into False.
    return SaveDataAndResult(Params, Data);
  } catch (const std::exception&) {
    return false;
  }
}

// LoadResultAndData reads RegistrationError before Data, so a block without an Integer result
// fails and leaves Data untouched.
bool TCommCommandAnalyticsConfiguration::LoadParams(TCommParams& Params) { return LoadResultAndData(Params, Data); }

bool TCommCommandSetAnalyticsConfiguration::SaveParams(TCommParams& Params) const {
  // Only Data is written; this command carries no registration result, unlike
  // TCommCommandAnalyticsConfiguration.
  return SaveDataParam(Params, Data);
}

bool TCommCommandSetAnalyticsConfiguration::LoadParams(TCommParams& Params) { return ReadDataParam(Params, Data); }

bool TCommCommandAnalyticsConfigurationStatus::SaveParams(TCommParams& Params) const {
  return SaveList(Params, "StatusList", StatusList, true);
}

bool TCommCommandAnalyticsConfigurationStatus::LoadParams(TCommParams& Params) {
  return ReadListParam(Params, "StatusList", StatusList, true);
}

bool TCommCommandAnalyticsConfigurationCameraList::SaveParams(TCommParams& Params) const {
  return SaveList(Params, "Cameras", Cameras, true);
}

bool TCommCommandAnalyticsConfigurationCameraList::LoadParams(TCommParams& Params) {
  return ReadListParam(Params, "Cameras", Cameras, true);
}

bool TCommCommandAnalyticsConfigurationCameraConnectionData::SaveParams(TCommParams& Params) const {
  return SaveDataParam(Params, Data);
}

bool TCommCommandAnalyticsConfigurationCameraConnectionData::LoadParams(TCommParams& Params) {
  return ReadDataParam(Params, Data);
}

bool TCommCommandAnalyticsConfigurationRealTimeMonitorDataObjectList::SaveParams(TCommParams& Params) const {
  // Result lists are written uncompressed (false), unlike the configuration, status and camera
  // lists above.
  return SaveList(Params, "ObjectsList", ObjectsList, false);
}

bool TCommCommandAnalyticsConfigurationRealTimeMonitorDataObjectList::LoadParams(TCommParams& Params) {
  return ReadListParam(Params, "ObjectsList", ObjectsList, false);
}

bool TCommCommandAnalyticsConfigurationRealTimeMonitorDataCounterList::SaveParams(TCommParams& Params) const {
  return SaveList(Params, "CounterList", CounterList, false);
}

bool TCommCommandAnalyticsConfigurationRealTimeMonitorDataCounterList::LoadParams(TCommParams& Params) {
  return ReadListParam(Params, "CounterList", CounterList, false);
}

bool TCommCommandAnalyticsConfigurationRealTimeMonitorDataZoneList::SaveParams(TCommParams& Params) const {
  return SaveList(Params, "ZoneList", ZoneList, false);
}

bool TCommCommandAnalyticsConfigurationRealTimeMonitorDataZoneList::LoadParams(TCommParams& Params) {
  return ReadListParam(Params, "ZoneList", ZoneList, false);
}

bool TCommCommandAnalyticsConfigurationRealTimeMonitorDataEvent::SaveParams(TCommParams& Params) const {
  // With no event there is no type id to write, so the save fails and the block stays unchanged.
  if (Event == nullptr) return false;
  try {
    // EventType goes before Event so that a loader can create the right class before it reads the
    // event bytes.
    Params.CreateIntegerParam("EventType", Event->GetEventType());
    Params.CreateBytesParam("Event", Event->Serialize());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandAnalyticsConfigurationRealTimeMonitorDataEvent::LoadParams(TCommParams& Params) {
  try {
    const int32_t type = Params.ReadIntegerParam("EventType");
    // The previous event is replaced at once; an unknown id leaves Event null, and the throw sends
    // that case to the same False as a missing EventType.
    Event = CreateAnalyticsEventByType(type);
    if (Event == nullptr) throw EInvalidEventType();
    // The answer is whatever the concrete event's Deserialize reports for the Event bytes.
    return Event->Deserialize(Params.ReadBytesView("Event", true));
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandAnalyticsNetworkNames::SaveParams(TCommParams& Params) const {
  return SaveList(Params, "Networks", Networks, false);
}

bool TCommCommandAnalyticsNetworkNames::LoadParams(TCommParams& Params) {
  return ReadListParam(Params, "Networks", Networks, false);
}

// Classes that have no SaveParams or LoadParams in this file, such as the Get requests, are
// encoded from the fields named in their QRV_OBJECT.
void RegisterAnalyticsConfigurationCommands() {
  RegisterCommCommand<TCommCommandGetAnalyticsConfigurationList>();
  RegisterCommCommand<TCommCommandAnalyticsConfigurationList>();
  RegisterCommCommand<TCommCommandGetAnalyticsConfigurationDataList>();
  RegisterCommCommand<TCommCommandAnalyticsConfigurationDataList>();
  RegisterCommCommand<TCommCommandGetAnalyticsConfiguration>();
  RegisterCommCommand<TCommCommandAnalyticsConfiguration>();
  RegisterCommCommand<TCommCommandSetAnalyticsConfiguration>();
  RegisterCommCommand<TCommCommandDelAnalyticsConfigurations>();
  RegisterCommCommand<TCommCommandAnalyticsConfigurationOK>();
  RegisterCommCommand<TCommCommandSetAnalyticsConfigurationActive>();
  RegisterCommCommand<TCommCommandSetAnalyticsConfigurationOperationScheduling>();
  RegisterCommCommand<TCommCommandSetAnalyticsConfigurationsOptions>();
  RegisterCommCommand<TCommCommandSetAnalyticsConfigurationsEvents>();
  RegisterCommCommand<TCommCommandSetAnalyticsConfigurationObjectsRights>();
  RegisterCommCommand<TCommCommandGetAnalyticsConfigurationStatus>();
  RegisterCommCommand<TCommCommandAnalyticsConfigurationStatus>();
  RegisterCommCommand<TCommCommandGetAnalyticsConfigurationCameraList>();
  RegisterCommCommand<TCommCommandAnalyticsConfigurationCameraList>();
  RegisterCommCommand<TCommCommandGetAnalyticsConfigurationCameraConnectionData>();
  RegisterCommCommand<TCommCommandAnalyticsConfigurationCameraConnectionData>();
  RegisterCommCommand<TCommCommandSetAnalyticsConfigurationRealTimeMonitor>();
  RegisterCommCommand<TCommCommandSetAnalyticsConfigurationRealTimeMonitorResponse>();
  RegisterCommCommand<TCommCommandAnalyticsConfigurationRealTimeMonitorDataObjectList>();
  RegisterCommCommand<TCommCommandAnalyticsConfigurationRealTimeMonitorDataCounterList>();
  RegisterCommCommand<TCommCommandAnalyticsConfigurationRealTimeMonitorDataZoneList>();
  RegisterCommCommand<TCommCommandAnalyticsConfigurationRealTimeMonitorDataEvent>();
  RegisterCommCommand<TCommCommandAnalyticsConfigurationSetCounter>();
  RegisterCommCommand<TCommCommandGetAnalyticsNetworkNames>();
  RegisterCommCommand<TCommCommandAnalyticsNetworkNames>();
  RegisterCommCommand<TCommCommandGetAnalyticsConfigurationOptions>();
  RegisterCommCommand<TCommCommandSetAnalyticsConfigurationOptions>();
  RegisterCommCommand<TCommCommandAnalyticsConfigurationOptions>();
  RegisterCommCommand<TCommCommandAnalyticsConfigurationOptionsOK>();
}

}  // namespace ostravix
