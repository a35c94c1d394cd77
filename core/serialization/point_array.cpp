#include "core/serialization/point_array.h"

#include <exception>
#include <string>

#include "core/serialization/entry_count.h"
#include "core/serialization/record_serialization.h"

namespace ostravix {
namespace {

std::string PointName(size_t index) { return "PT" + std::to_string(index + 1); }

}  // namespace

TBytes SerializePointArray(const TPointArray& points) {
  try {
    TCommParams block;
    block.CreateIntegerParam("CO", static_cast<int32_t>(points.size()));
    for (size_t i = 0; i < points.size(); ++i) block.CreateBytesParam(PointName(i), SerializeRecord(points[i]));
    return block.Serialize();
  } catch (const std::exception&) {
    return {};
  }
}

bool DeserializePointArray(std::span<const uint8_t> data, TPointArray& points) {
  TCommParams block;
  // Bytes that do not parse leave an empty block, which has no "CO".
  block.DeserializeBorrowed(data.data(), data.size());
  int32_t count;
  try {
    count = ReadEntryCount(block, "CO");
  } catch (const EInvalidEntryCount&) {
    return false;
  } catch (const std::exception&) {
    return true;  // no usable "CO": the original swallowed this and kept the array
  }
  points.assign(static_cast<size_t>(count), TPoint{});
  for (size_t i = 0; i < points.size(); ++i) {
    try {
      const auto bytes = block.ReadBytesView(PointName(i), true);
      if (!DeserializeRecord(points[i], bytes)) return false;
    } catch (const std::exception&) {
      return false;
    }
  }
  return true;
}

}  // namespace ostravix
