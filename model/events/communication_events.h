// The communication events every kind of device record carries (cameras, I/O devices, LPR
// and analytics configurations): what to do when the device stops answering and when it
// answers again. Each family names these records after itself; the names are aliases of
// the ones here, since only field names travel.
//
// By field list: "Failure" and "Restored" blocks, each set of event actions as its
// field-list block of "Actions" and "Receivers".
#pragma once

#include <cstdint>

#include "core/serialization/record_serialization.h"
#include "model/events/event_actions.h"

namespace ostravix {

struct TCommunicationFailureEvent {
  QRV_RECORD(TCommunicationFailureEvent,
             QRV_F(Activate),
             QRV_F(FailureTime),
             QRV_F(Retrigger),
             QRV_F(EventActions));
  bool Activate = false;
  int32_t FailureTime = 0;  // how long the device must stay silent
  bool Retrigger = false;
  TEventActions EventActions;

  bool operator==(const TCommunicationFailureEvent&) const = default;
};

struct TCommunicationRestoredEvent {
  QRV_RECORD(TCommunicationRestoredEvent,
             QRV_F(Activate),
             QRV_F(TriggerOnFailureOnly),
             QRV_F(EventActions));
  bool Activate = false;
  bool TriggerOnFailureOnly = false;  // only after a failure event fired
  TEventActions EventActions;

  bool operator==(const TCommunicationRestoredEvent&) const = default;
};

struct TCommunicationEvents {
  QRV_RECORD(TCommunicationEvents,
             QRV_F(Failure),
             QRV_F(Restored));
  TCommunicationFailureEvent Failure;
  TCommunicationRestoredEvent Restored;

  bool operator==(const TCommunicationEvents&) const = default;
};

}  // namespace ostravix
