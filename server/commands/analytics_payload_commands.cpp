#include "server/commands/analytics_payload_commands.h"

#include <exception>

namespace ostravix {
namespace {

// The create-session and event commands carry one object the same way: String "Name", the
// object's type as the Integer typeKey, its block as Bytes "Data".
template <class Payload>
bool SaveTypedPayload(TCommParams& Params, const String& Name, const Payload* Data, std::string_view typeKey,
                      int32_t type) {
  try {
    Params.CreateStringParam("Name", Name);
    if (Data == nullptr) return false;
    Params.CreateIntegerParam(typeKey, type);
    Params.CreateBytesParam("Data", Data->Serialize());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Reads "Name" and typeKey (both required), replaces Data with create(type), raising
// Invalid when that makes nothing, and answers Data's Deserialize of "Data".
template <class Invalid, class Payload, class Create>
bool LoadTypedPayload(TCommParams& Params, String& Name, std::unique_ptr<Payload>& Data, std::string_view typeKey,
                      Create&& create) {
  try {
    Name = Params.ReadStringParam("Name");
    const int32_t type = Params.ReadIntegerParam(typeKey);
    Data = create(type);
    if (Data == nullptr) throw Invalid();
    return Data->Deserialize(Params.ReadBytesView("Data", true));
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

TCommCommandAnalyticsCreateSession::TCommCommandAnalyticsCreateSession(String Name,
                                                                       const TAnalyticsEngineConfigurationData& Data)
    : Name(std::move(Name)), Data(Data.Clone()) {}

bool TCommCommandAnalyticsCreateSession::SaveParams(TCommParams& Params) const {
  return SaveTypedPayload(Params, Name, Data.get(), "EngineType", Data ? Data->GetEngineType() : atNone);
}

bool TCommCommandAnalyticsCreateSession::LoadParams(TCommParams& Params) {
  dataLoaded_ = LoadTypedPayload<EInvalidEngineType>(Params, Name, Data, "EngineType",
                                                     CreateAnalyticsEngineConfigurationData);
  return dataLoaded_;
}

TCommCommandAnalyticsEvent::TCommCommandAnalyticsEvent(String Name, const TAnalyticsEvent& Event)
    : Name(std::move(Name)), Data(CreateAnalyticsEventByType(Event.GetEventType())) {
  if (Data == nullptr) throw EInvalidEventType();
  Data->Assign(Event, true);
}

bool TCommCommandAnalyticsEvent::SaveParams(TCommParams& Params) const {
  return SaveTypedPayload(Params, Name, Data.get(), "EventType", Data ? Data->GetEventType() : 0);
}

bool TCommCommandAnalyticsEvent::LoadParams(TCommParams& Params) {
  return LoadTypedPayload<EInvalidEventType>(Params, Name, Data, "EventType", CreateAnalyticsEventByType);
}

}  // namespace ostravix
