// Helpers of the LPR commands that write their own keys: a save or a load that answers
// False when reading or writing raised, and records carried compressed under "Data".
#pragma once

#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

#include "core/base/compression.h"
#include "core/serialization/comm_params.h"

namespace ostravix {

// Runs step; False when it raised, else its answer (True for a step that answers nothing).
template <class Step>
bool FalseOnException(Step&& step) {
  try {
    if constexpr (std::is_void_v<decltype(std::forward<Step>(step)())>) {
      std::forward<Step>(step)();
      return true;
    } else {
      return std::forward<Step>(step)();
    }
  } catch (const std::exception&) {
    return false;
  }
}

// Appends "Data" as Bytes holding the record's own block (Serialize), zlib-compressed.
template <class R>
void WriteCompressedDataParam(TCommParams& params, const R& data) {
  params.CreateBytesParam("Data", CompressBytes(data.Serialize()));
}

// Loads the record (Deserialize) from "Data" (absent or mistyped: empty) inflated through
// the capped DecompressBytes: a stream that does not inflate loads as empty bytes. The
// record's answer, or False on an exception.
template <class R>
bool ReadCompressedDataParam(TCommParams& params, R& data) {
  return FalseOnException([&] { return data.Deserialize(DecompressBytes(params.ReadBytesView("Data", true))); });
}

}  // namespace ostravix
