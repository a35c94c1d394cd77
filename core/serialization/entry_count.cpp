/*
 * Reads a peer's entry count and refuses any value below zero or above the block's parameter
 * count.
 */
#include "core/serialization/entry_count.h"

namespace ostravix {

int32_t ReadEntryCount(TCommParams& params, std::string_view name, bool useDefaultOnException,
                       int32_t defaultValue) {
  const int32_t count = params.ReadIntegerParam(name, useDefaultOnException, defaultValue);
  // A count of 5 in a 3-parameter block throws here.
  if (count < 0 || count > params.GetCount()) throw EInvalidEntryCount();
  return count;
}

}  // namespace ostravix
