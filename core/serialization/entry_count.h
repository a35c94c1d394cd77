// Counts that a peer writes in front of its entries ("Count", "CO"). Each entry is a
// parameter of the same block, so a count below zero or above the number of parameters in
// the block cannot come from a real writer: it is refused before anything is allocated.
// That matters where an array is sized from the count up front (string and point arrays);
// loads that add entries one at a time (serializable lists) stop at the first missing entry
// and need no such bound.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/serialization/comm_params.h"
#include "core/base/exceptions.h"

namespace ostravix {

class EInvalidEntryCount : public Exception {
public:
  EInvalidEntryCount() : Exception("Invalid entry count") {}
};

// The Integer count parameter name, read as ReadIntegerParam reads it (missing or mistyped:
// the default when useDefaultOnException, else EParamNotFound / EInvalidParamType); a value
// out of the block's bounds raises EInvalidEntryCount.
int32_t ReadEntryCount(TCommParams& params, std::string_view name, bool useDefaultOnException = false,
                       int32_t defaultValue = 0);

}  // namespace ostravix
