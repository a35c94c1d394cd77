/*
 * Writes a counter as a named-parameter block and reads it back, with the rectangle carried as its
 * own serialized record inside a Bytes parameter.
 */
#include "server/results/analytics_counters.h"

#include <exception>

#include "core/serialization/record_serialization.h"

namespace ostravix {

bool TAnalyticsCounter::SaveParams(TCommParams& Params) const {
  Params.CreateIntegerParam("ID", ID);
  Params.CreateStringParam("Name", Name);
  Params.CreateIntegerParam("Value", Value);
  Params.CreateBytesParam("Position", SerializeRecord(Position));
  Params.CreateIntegerParam("Color", Color);
  return true;
}

bool TAnalyticsCounter::LoadParams(TCommParams& Params) {
  try {
    ID = Params.ReadIntegerParam("ID");
    Name = Params.ReadStringParam("Name", true);
    Value = Params.ReadIntegerParam("Value");
    Color = Params.ReadIntegerParam("Color");
    // Position is read last, so when the rectangle fails to load, ID, Name, Value and Color have
    // already taken their new values.
    return DeserializeRecord(Position, Params.ReadBytesView("Position", true));
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace ostravix
