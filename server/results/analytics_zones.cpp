/*
 * Writes a zone's fields in the block's order and reads them back. Any required value that cannot
 * be read ends the load with False through the catch; otherwise the points decide the result.
 */
#include "server/results/analytics_zones.h"

#include <exception>

#include "core/serialization/point_array.h"

namespace ostravix {

bool TAnalyticsZone::SaveParams(TCommParams& Params) const {
  Params.CreateIntegerParam("ID", ID);
  Params.CreateStringParam("Name", Name);
  Params.CreateIntegerParam("Color", Color);
  Params.CreateIntegerParam("ZoneStyle", ZoneStyle);
  Params.CreateBytesParam("Position", SerializePointArray(Position));
  return true;
}

bool TAnalyticsZone::LoadParams(TCommParams& Params) {
  try {
    ID = Params.ReadIntegerParam("ID");
    // Name alone has a default, so a block without it loads with an empty name.
    Name = Params.ReadStringParam("Name", true);
    Color = Params.ReadIntegerParam("Color");
    ZoneStyle = static_cast<TAnalyticsZoneStyle>(Params.ReadIntegerParam("ZoneStyle"));
    return DeserializePointArray(Params.ReadBytesView("Position", true), Position);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace ostravix
