/*
 * Writes an LPR event as one parameter block and reads it back from one. Serialize writes every
 * field under its own key, nesting the two name arrays and the event actions as their own
 * serialized bytes and carrying the schedule as raw bytes. Deserialize resets the object first and
 * then reads the keys by name inside ReadBlock, so the order it reads them in need not match the
 * order they were written.
 */
#include "model/lpr/lpr_event_data.h"

#include "core/serialization/comm_params.h"
#include "model/events/block_bytes.h"

namespace ostravix {
namespace {

// Reads an Integer and keeps only its low byte as the enum's ordinal, falling back to the given
// value when the key is absent or of another type; for example a stored 258 becomes ordinal 2.
template <class E>
E OrdinalOr(TCommParams& block, std::string_view name, E fallback) {
  return static_cast<E>(static_cast<uint8_t>(block.ReadIntegerParam(name, true, fallback)));
}

}  // namespace

// The nested arrays and the event actions are serialized by their own codecs before being written
// here as Bytes.
TBytes TLPREventData::Serialize() const {
  TCommParams block;
  block.CreateStringParam("Name", Name);
  block.CreateStringParam("Description", Description);
  block.CreateBytesParam("LPRConfigurations", LPRConfigurations.Serialize());
  block.CreateBytesParam("LPRLists", LPRLists.Serialize());
  block.CreateIntegerParam("EventLogic", EventLogic);
  block.CreateBooleanParam("DoNotTriggerRepeatedPlates", DoNotTriggerRepeatedPlates);
  block.CreateIntegerParam("DoNotTriggerRepeatedPlatesSeconds", DoNotTriggerRepeatedPlatesSeconds);
  block.CreateBooleanParam("TriggerOverSpeed", TriggerOverSpeed);
  block.CreateIntegerParam("TriggerOverSpeedValue", TriggerOverSpeedValue);
  block.CreateIntegerParam("PlateExpirationLogic", PlateExpirationLogic);
  block.CreateIntegerParam("MinimumReliability", MinimumReliability);
  block.CreateBooleanParam("MiddlewareTriggerOnlyIfFound", MiddlewareTriggerOnlyIfFound);
  block.CreateBytesParam("Schedule", Schedule);
  block.CreateBytesParam("EventActions", EventActions.Serialize());
  return block.ToBytes();
}

bool TLPREventData::Deserialize(std::span<const uint8_t> Data) {
  // Resetting first makes every absent key end at its default and leaves nothing from an earlier
  // load, because each read below passes the field's current value as its fallback.
  SetDefaults();
  return ReadBlock(Data, TBlockForm::MustParse, [this](TCommParams& block) {
    Name = block.ReadStringParam("Name", true);
    Description = block.ReadStringParam("Description", true);
    Schedule = block.ReadBytesParam("Schedule", true);
    // Enumerations go through OrdinalOr, while the plain numbers and switches use the matching
    // typed reads with the same fallback rule.
    EventLogic = OrdinalOr(block, "EventLogic", EventLogic);
    DoNotTriggerRepeatedPlates = block.ReadBooleanParam("DoNotTriggerRepeatedPlates", true, DoNotTriggerRepeatedPlates);
    DoNotTriggerRepeatedPlatesSeconds =
        block.ReadIntegerParam("DoNotTriggerRepeatedPlatesSeconds", true, DoNotTriggerRepeatedPlatesSeconds);
    TriggerOverSpeed = block.ReadBooleanParam("TriggerOverSpeed", true, TriggerOverSpeed);
    TriggerOverSpeedValue = block.ReadIntegerParam("TriggerOverSpeedValue", true, TriggerOverSpeedValue);
    PlateExpirationLogic = OrdinalOr(block, "PlateExpirationLogic", PlateExpirationLogic);
    MinimumReliability = OrdinalOr(block, "MinimumReliability", MinimumReliability);
    MiddlewareTriggerOnlyIfFound =
        block.ReadBooleanParam("MiddlewareTriggerOnlyIfFound", true, MiddlewareTriggerOnlyIfFound);
    // The answers of these three nested loads are dropped, and the lambda answers True whatever
    // they hold.
    LPRConfigurations.Deserialize(block.ReadBytesView("LPRConfigurations", true));
    LPRLists.Deserialize(block.ReadBytesView("LPRLists", true));
    EventActions.Deserialize(block.ReadBytesView("EventActions", true));
    return true;
  });
}

}  // namespace ostravix
