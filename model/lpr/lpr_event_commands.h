// The LPR commands about LPR events: listing, reading, storing and deleting them.
// Registered so that frames bearing these names decode and encode; this server acts on
// none of them.
//
// TCommCommandSetLPREvent and TCommCommandLPREvent write Bytes "Data": the event's block
// (lpr_event_data.h), zlib-compressed. TCommCommandLPREvent carries no registration result
// although it derives from one. Their loads inflate "Data" (absent: empty) through the
// capped inflater and answer the event's load; their saves answer False when writing
// raised. The other commands travel by field list.
#pragma once

#include <utility>

#include "core/protocol/comm_command.h"
#include "model/lpr/lpr_event_data.h"
#include "model/registration/registration_commands.h"

namespace ostravix {

class TCommCommandGetLPREvents : public TCommCommand {
  QRV_OBJECT(TCommCommandGetLPREvents, TCommCommand);
};

class TCommCommandLPREvents : public TCommCommandObjectDescriptionList {
  QRV_OBJECT(TCommCommandLPREvents, TCommCommandObjectDescriptionList);
};

class TCommCommandGetLPREvent : public TCommCommand {
  QRV_OBJECT(TCommCommandGetLPREvent, TCommCommand,
             QRV_F(Name));
  TCommCommandGetLPREvent() = default;
  explicit TCommCommandGetLPREvent(String name) : Name(std::move(name)) {}
  String Name;
};

class TCommCommandSetLPREvent : public TCommCommand {
  QRV_OBJECT(TCommCommandSetLPREvent, TCommCommand,
             QRV_UNSUPPORTED_F(Data));
  TCommCommandSetLPREvent() = default;
  explicit TCommCommandSetLPREvent(const TLPREventData& data) : Data(data) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TLPREventData Data;
};

class TCommCommandLPREvent : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandLPREvent, TCommCommandRegistrationResult,
             QRV_UNSUPPORTED_F(Data));
  TCommCommandLPREvent() = default;
  explicit TCommCommandLPREvent(const TLPREventData& data) : Data(data) {}

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TLPREventData Data;
};

class TCommCommandDelLPREvents : public TCommCommand {
  QRV_OBJECT(TCommCommandDelLPREvents, TCommCommand,
             QRV_F(Events));
  TCommCommandDelLPREvents() = default;
  explicit TCommCommandDelLPREvents(String events) : Events(std::move(events)) {}
  String Events;  // opaque event names
};

// The base's field list: "RegistrationError" as the value's name ("reNone").
class TCommCommandLPREventOK : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandLPREventOK, TCommCommandRegistrationResult);
  using TCommCommandRegistrationResult::TCommCommandRegistrationResult;
};

}  // namespace ostravix
