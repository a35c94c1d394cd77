// Reads shared by the plate-recognition codecs that write their own keys: loads that never
// raise, and nested blocks whose absence does not mean empty bytes but stands for a
// fallback block, or for "keep the current values".
#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <string_view>

#include "core/serialization/comm_params.h"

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

// Whether bytes that are no parameter block fail a load or read as an empty block.
enum class TBlockForm { MustParse, EmptyIfMalformed };

// Parses data and answers read(block); False when data is no block and form asks for one,
// or when parsing or reading raised.
template <class Read>
bool ReadBlock(std::span<const uint8_t> data, TBlockForm form, Read&& read) {
  try {
    TCommParams block;
    if (!block.DeserializeBorrowed(data.data(), data.size()) && form == TBlockForm::MustParse) return false;
    return read(block);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace ostravix
