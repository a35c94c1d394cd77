/*
 * Reads and writes the actions of an event and their receivers. SaveParams and ReadParams put the
 * action list block and the two receiver texts under a prefix. Serialize and the one-argument
 * Deserialize wrap those in a block of their own. The three-argument Deserialize chooses between
 * that block and the old alarm-action text.
 */
#include "model/events/event_actions.h"

#include <exception>

#include "model/events/block_bytes.h"
#include "model/events/legacy_alarm_actions.h"

namespace ostravix {

// The list block always holds "Count", so an empty span gives a block with Count 0. SetDefaults,
// by contrast, leaves Actions with no bytes at all.
void TEventActions::SetActions(std::span<const TEventActionRecord> ActionArray) {
  Actions = EventActionItemListBlock(ActionArray);
}

void TEventActions::SaveParams(TCommParams& Params, std::string Prefix) const {
  Params.DottedParamPrefix(Prefix);
  Params.CreateBytesParam(Prefix + "Actions", std::span<const uint8_t>(Actions));
  Params.CreateStringParam(Prefix + "ReceiversUserGroups", Receivers.UserGroups);
  Params.CreateStringParam(Prefix + "ReceiversUsers", Receivers.Users);
}

void TEventActions::ReadParams(TCommParams& Params, std::string Prefix) {
  Params.DottedParamPrefix(Prefix);
  SetDefaults();
  Actions = Params.ReadBytesParam(Prefix + "Actions", true);
  Receivers.UserGroups = Params.ReadStringParam(Prefix + "ReceiversUserGroups", true);
  Receivers.Users = Params.ReadStringParam(Prefix + "ReceiversUsers", true);
}

TBytes TEventActions::Serialize() const {
  return BlockBytesOrEmpty([&](TCommParams& block) { SaveParams(block, {}); });
}

bool TEventActions::Deserialize(std::span<const uint8_t> Data) {
  try {
    TCommParams block;
    block.DeserializeBorrowed(Data.data(), Data.size());
    ReadParams(block, {});
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TEventActions::Deserialize(std::string_view OldFormat, bool Decompress) {
  // The result is always true: a conversion error reaches the caller only as an exception from the
  // converter.
  ConvertLegacyAlarmActions(*this, OldFormat, Decompress);
  return true;
}

bool TEventActions::Deserialize(std::span<const uint8_t> NewFormat, std::string_view OldFormat,
                                bool DecompressOldFormat) {
  if (!NewFormat.empty()) return Deserialize(NewFormat);
  return Deserialize(OldFormat, DecompressOldFormat);
}

}  // namespace ostravix
