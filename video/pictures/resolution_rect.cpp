/*
 * Writes TResolutionRect as a parameter block with the rectangle nested as its own serialized
 * block, and reads it back. An exception from the serialization becomes an empty result or false.
 */
#include "video/pictures/resolution_rect.h"

#include <exception>

#include "core/serialization/comm_params.h"
#include "core/serialization/record_serialization.h"

namespace ostravix {

TBytes SerializeResolutionRect(const TResolutionRect& R) {
  try {
    TCommParams block;
    block.CreateIntegerParam("RWI", R.Width);
    block.CreateIntegerParam("RHE", R.Height);
    block.CreateBytesParam("RCT", TRecordSerialization<TRect>::Serialize(R.Rect));
    return block.Serialize();
  } catch (const std::exception&) {
    return {};
  }
}

bool DeserializeResolutionRect(TResolutionRect& R, std::span<const uint8_t> Data) {
  try {
    // R is cleared first so that every missing value reads as its default, not as R's earlier
    // contents.
    R = TResolutionRect();
    // Bytes that are no block read as an empty one: every value then takes its default.
    TCommParams block;
    block.Deserialize(Data.data(), Data.size());
    R.Width = block.ReadIntegerParam("RWI", true, 0);
    R.Height = block.ReadIntegerParam("RHE", true, 0);
    // The default is an empty rectangle in serialized form, so a missing RCT deserializes to
    // TRect().
    const TBytes rect = block.ReadBytesParam("RCT", true, TRecordSerialization<TRect>::Serialize(TRect()));
    // A nested block lacking a side gives false, and the fields already read stay in R.
    return TRecordSerialization<TRect>::Deserialize(R.Rect, rect);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace ostravix
