/*
 * Adds the plate lists to the field-list form of a realtime recognition. SerializeRecord and
 * DeserializeRecord call the hook for each field. Only the "PlateLists" field acts: it writes or
 * reads the count and the numbered list blocks at that field's place, so the lists sit between
 * "MiddlewareData" and "VehicleType".
 */
#include "model/lpr/lpr_realtime_monitor.h"

#include <string>
#include <string_view>

#include "core/serialization/comm_params.h"
#include "core/serialization/entry_count.h"

namespace ostravix {
namespace {

constexpr std::string_view kPlateListsField = "PlateLists";

// Numbered from 0, unlike the recognition characters: index 2 gives "PlateList2".
std::string PlateListName(size_t index) { return "PlateList" + std::to_string(index); }

}  // namespace

TBytes TLPRRealtimeMonitorData::Serialize() const {
  return SerializeRecord(*this, [this](std::string_view fieldName, TCommParams& params) {
    if (fieldName != kPlateListsField) return;
    params.CreateIntegerParam("PlateListsCount", static_cast<int32_t>(PlateLists.size()));
    for (size_t i = 0; i < PlateLists.size(); ++i) {
      params.CreateBytesParam(PlateListName(i), SerializeRecord(PlateLists[i]));
    }
  });
}

bool TLPRRealtimeMonitorData::Deserialize(std::span<const uint8_t> Data) {
  return DeserializeRecord(*this, Data, [this](std::string_view fieldName, TCommParams& params) {
    if (fieldName != kPlateListsField) return;
    // Checked before sizing: each list is a parameter of the same block.
    const int32_t count = ReadEntryCount(params, "PlateListsCount", true, 0);
    // assign throws away any lists held before and puts in count default entries, so a count of 0
    // leaves the vector empty.
    PlateLists.assign(static_cast<size_t>(count), TLPRRealtimeMonitorPlateList{});
    for (size_t i = 0; i < PlateLists.size(); ++i) {
      DeserializeRecord(PlateLists[i], params.ReadBytesView(PlateListName(i), true));
    }
  });
}

}  // namespace ostravix
