// Test helper: the bytes of a parameter block filled by a callable.
#pragma once

#include "core/comm_params.h"

namespace ostravix {

template <class Fill>
TBytes BlockOf(Fill&& fill) {
  TCommParams params;
  fill(params);
  return params.Serialize();
}

}  // namespace ostravix
