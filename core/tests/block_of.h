// Test helpers: the bytes of a parameter block filled by a callable, and a block's names.
#pragma once

#include <string>
#include <vector>

#include "core/serialization/comm_params.h"

namespace ostravix {

template <class Fill>
TBytes BlockOf(Fill&& fill) {
  TCommParams params;
  fill(params);
  return params.Serialize();
}

// The parameter names in block order.
inline std::vector<std::string> ParamNames(const TCommParams& params) {
  std::vector<std::string> names;
  for (int i = 0; i < params.GetCount(); ++i) names.push_back(params.GetParam(i).Name);
  return names;
}

}  // namespace ostravix
