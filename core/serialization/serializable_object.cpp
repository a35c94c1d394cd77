#include "core/serialization/serializable_object.h"

#include <exception>

namespace ostravix {

bool TSerializableObject::SaveParams(TCommParams&) const { return false; }

bool TSerializableObject::LoadParams(TCommParams&) { return false; }

TBytes TSerializableObject::Serialize() const {
  TCommParams block;
  try {
    SaveParams(block);
  } catch (const std::exception&) {
    // What was written before the fault still travels, as with every save.
  }
  return block.Serialize();
}

bool TSerializableObject::Deserialize(std::span<const uint8_t> data) {
  TCommParams block;
  block.DeserializeBorrowed(data.data(), data.size());
  try {
    return LoadParams(block);
  } catch (const std::exception&) {
    return false;  // peer data never escapes a load as an exception
  }
}

}  // namespace ostravix
