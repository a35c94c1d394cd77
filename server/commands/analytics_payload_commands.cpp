#include "server/commands/analytics_payload_commands.h"

#include <exception>

namespace ostravix {

TCommCommandAnalyticsCreateSession::TCommCommandAnalyticsCreateSession(String Name,
                                                                       const TAnalyticsEngineConfigurationData& Data)
    : Name(std::move(Name)), Data(Data.Clone()) {}

bool TCommCommandAnalyticsCreateSession::SaveParams(TCommParams& Params) const {
  try {
    Params.CreateStringParam("Name", Name);
    if (Data == nullptr) return false;
    Params.CreateIntegerParam("EngineType", Data->GetEngineType());
    Params.CreateBytesParam("Data", Data->Serialize());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandAnalyticsCreateSession::LoadParams(TCommParams& Params) {
  dataLoaded_ = false;
  try {
    Name = Params.ReadStringParam("Name");
    const int32_t engineType = Params.ReadIntegerParam("EngineType");
    Data = CreateAnalyticsEngineConfigurationData(engineType);
    if (Data == nullptr) throw EInvalidEngineType();
    dataLoaded_ = Data->Deserialize(Params.ReadBytesView("Data", true));
    return dataLoaded_;
  } catch (const std::exception&) {
    return false;
  }
}

TCommCommandAnalyticsEvent::TCommCommandAnalyticsEvent(String Name, const TAnalyticsEvent& Event)
    : Name(std::move(Name)), Data(CreateAnalyticsEventByType(Event.GetEventType())) {
  if (Data == nullptr) throw EInvalidEventType();
  Data->Assign(Event, true);
}

bool TCommCommandAnalyticsEvent::SaveParams(TCommParams& Params) const {
  try {
    Params.CreateStringParam("Name", Name);
    if (Data == nullptr) return false;
    Params.CreateIntegerParam("EventType", Data->GetEventType());
    Params.CreateBytesParam("Data", Data->Serialize());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandAnalyticsEvent::LoadParams(TCommParams& Params) {
  try {
    Name = Params.ReadStringParam("Name");
    const int32_t eventType = Params.ReadIntegerParam("EventType");
    Data = CreateAnalyticsEventByType(eventType);
    if (Data == nullptr) throw EInvalidEventType();
    return Data->Deserialize(Params.ReadBytesView("Data", true));
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace ostravix
