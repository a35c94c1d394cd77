// The analytics commands that carry an object and write their own keys: the create-session
// request with its engine configuration, the three result lists and the event.
//
//   TCommCommandAnalyticsCreateSession  "Name" String | "EngineType" Integer | "Data" Bytes
//   TCommCommandAnalytics...List        "Name" String | "List" Bytes (zlib of the list's block)
//   TCommCommandAnalyticsEvent          "Name" String | "EventType" Integer | "Data" Bytes
//
// Each owns its payload. The sending constructors copy what they are given, deeply, so an
// engine may reuse its own lists and events as soon as the command is built. Result
// commands are built and encoded on session workers, several at once: encoding reads only
// the command itself and constant tables.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>

#include "core/base/compression.h"
#include "core/base/exceptions.h"
#include "core/protocol/comm_command.h"
#include "server/engines/analytics_engine_configuration.h"
#include "server/results/analytics_counters.h"
#include "server/results/analytics_events.h"
#include "server/results/analytics_objects.h"
#include "server/results/analytics_zones.h"

namespace ostravix {

// An event of a type id outside 1 to 36, to send or loaded.
class EInvalidEventType : public Exception {
public:
  EInvalidEventType() : Exception("Invalid event type") {}
};

// A create-session request whose "EngineType" names no engine.
class EInvalidEngineType : public Exception {
public:
  EInvalidEngineType() : Exception("Invalid engine type") {}
};

class TCommCommandAnalyticsCreateSession : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsCreateSession, TCommCommand,
             QRV_F(Name),
             QRV_UNSUPPORTED_F(Data));
  TCommCommandAnalyticsCreateSession() = default;
  // Sends a copy of Data (Clone).
  TCommCommandAnalyticsCreateSession(String Name, const TAnalyticsEngineConfigurationData& Data);

  // "Name", "EngineType" (Data's class's), "Data" (Data's Serialize). False without Data,
  // "Name" then written alone.
  bool SaveParams(TCommParams& Params) const override;
  // "Name" and "EngineType" are required. The configuration held so far is dropped and one
  // is made for the engine type: none for a type that names no engine ("Invalid engine
  // type": False, and Data stays empty). The result is then that of Data's Deserialize of
  // "Data" (empty when absent); the configuration stays, loaded as far as it went.
  bool LoadParams(TCommParams& Params) override;

  // Whether the last load read the configuration through (False also when it had none).
  bool DataLoaded() const { return dataLoaded_; }

  String Name;
  std::unique_ptr<TAnalyticsEngineConfigurationData> Data;

private:
  bool dataLoaded_ = false;
};

// The scheme of the three list commands: "Name" (empty when absent), then the list's block
// compressed as "List". Loading inflates "List" (empty when absent or not a zlib stream)
// through the capped DecompressBytes, and answers the list's Deserialize of it, which
// refuses empty bytes.
template <class TList>
class TCommCommandAnalyticsResultList : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsResultList, TCommCommand,
             QRV_F(Name),
             QRV_UNSUPPORTED_F(List));
  TCommCommandAnalyticsResultList() = default;
  // Name, then a deep copy of Source, reference size included.
  TCommCommandAnalyticsResultList(String Name, const TList& Source) : Name(std::move(Name)) { List.Assign(Source); }
  // Name, with a list's block already compressed (as a sender that sends the same list with
  // every frame keeps it: packed_zone_list.h); List stays empty and is not sent.
  TCommCommandAnalyticsResultList(String Name, std::span<const uint8_t> PackedList)
      : Name(std::move(Name)), packedList_(PackedList.begin(), PackedList.end()) {}

  bool SaveParams(TCommParams& Params) const override {
    try {
      Params.CreateStringParam("Name", Name);
      if (packedList_.empty()) {
        Params.CreateBytesParam("List", CompressBytes(List.Serialize()));
      } else {
        Params.CreateBytesParam("List", std::span<const uint8_t>(packedList_));
      }
      return true;
    } catch (const std::exception&) {
      return false;
    }
  }

  bool LoadParams(TCommParams& Params) override {
    try {
      Name = Params.ReadStringParam("Name", true);
      return List.Deserialize(DecompressBytes(Params.ReadBytesView("List", true)));
    } catch (const std::exception&) {
      return false;
    }
  }

  String Name;
  TList List;

private:
  TBytes packedList_;
};

class TCommCommandAnalyticsObjectsList : public TCommCommandAnalyticsResultList<TAnalyticsObjectsList> {
  QRV_OBJECT(TCommCommandAnalyticsObjectsList, TCommCommandAnalyticsResultList<TAnalyticsObjectsList>);
  using TCommCommandAnalyticsResultList::TCommCommandAnalyticsResultList;
};

class TCommCommandAnalyticsCounterList : public TCommCommandAnalyticsResultList<TAnalyticsCounterList> {
  QRV_OBJECT(TCommCommandAnalyticsCounterList, TCommCommandAnalyticsResultList<TAnalyticsCounterList>);
  using TCommCommandAnalyticsResultList::TCommCommandAnalyticsResultList;
};

class TCommCommandAnalyticsZoneList : public TCommCommandAnalyticsResultList<TAnalyticsZoneList> {
  QRV_OBJECT(TCommCommandAnalyticsZoneList, TCommCommandAnalyticsResultList<TAnalyticsZoneList>);
  using TCommCommandAnalyticsResultList::TCommCommandAnalyticsResultList;
};

class TCommCommandAnalyticsEvent : public TCommCommand {
  QRV_OBJECT(TCommCommandAnalyticsEvent, TCommCommand,
             QRV_F(Name),
             QRV_UNSUPPORTED_F(Data));
  TCommCommandAnalyticsEvent() = default;
  // A new event of Event's type with a copy of Event, metadata included. Raises
  // EInvalidEventType for an event without a type id of 1 to 36 (the base class).
  TCommCommandAnalyticsEvent(String Name, const TAnalyticsEvent& Event);

  // "Name", "EventType", "Data" (the event's Serialize). False without Data.
  bool SaveParams(TCommParams& Params) const override;
  // "Name" and "EventType" are required. The event held so far is dropped and one of the
  // type made: none for a type outside 1 to 36 ("Invalid event type": False, and Data stays
  // empty). The result is then that of its Deserialize of "Data" (empty when absent).
  bool LoadParams(TCommParams& Params) override;

  String Name;
  std::unique_ptr<TAnalyticsEvent> Data;
};

}  // namespace ostravix
