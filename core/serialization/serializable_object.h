// TSerializableObject: base of objects that write and read their own named parameters
// (analytics results and events, plate data) and travel as the bytes of one block.
#pragma once

#include <cstdint>
#include <span>

#include "core/serialization/comm_params.h"
#include "core/base/types.h"

namespace ostravix {

class TSerializableObject {
public:
  virtual ~TSerializableObject() = default;

  // Both answer false here; descendants write and read their own keys.
  virtual bool SaveParams(TCommParams& params) const;
  virtual bool LoadParams(TCommParams& params);

  // A new block filled by SaveParams, as bytes, whatever SaveParams answered.
  virtual TBytes Serialize() const;
  // LoadParams over the block in data; bytes that do not parse load like an empty block.
  virtual bool Deserialize(std::span<const uint8_t> data);
};

}  // namespace ostravix
