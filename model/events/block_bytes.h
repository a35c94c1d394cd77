// The writers of the event records build each block fresh and answer empty bytes when
// building raised, so a record that cannot be written never sends half a block.
#pragma once

#include <exception>
#include <utility>

#include "core/serialization/comm_params.h"

namespace ostravix {

template <class Fill>
TBytes BlockBytesOrEmpty(Fill&& fill) {
  try {
    TCommParams block;
    std::forward<Fill>(fill)(block);
    return block.ToBytes();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace ostravix
