// Reads shared by the plate-recognition codecs that write their own keys: nested blocks
// whose absence does not mean empty bytes but stands for a fallback block, or for "keep
// the current values". Loads that never raise are in model/events/block_bytes.h.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/serialization/comm_params.h"
#include "model/events/block_bytes.h"

namespace ostravix {

// The Bytes parameter of that name; nullptr when absent or of another type.
inline const TCommParamBytes* FindBytesParam(TCommParams& params, std::string_view name) {
  TCommParam* param = params.LocateParam(name);
  if (param == nullptr || param->GetParamType() != ptBytes) return nullptr;
  return static_cast<const TCommParamBytes*>(param);
}

// The Bytes value of name, or fallback when the block has no Bytes value of that name.
// The view lives as long as the block (and, for a borrowed block, its source memory).
inline std::span<const uint8_t> BytesViewOr(TCommParams& params, std::string_view name,
                                            std::span<const uint8_t> fallback) {
  const TCommParamBytes* param = FindBytesParam(params, name);
  return param ? param->Data() : fallback;
}

}  // namespace ostravix
