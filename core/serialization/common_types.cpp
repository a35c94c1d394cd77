/*
 * Stores a TScale as two Integer parameters; saving and reading both pass the prefix through
 * DottedParamPrefix, so their names match.
 */
#include "core/serialization/common_types.h"

namespace ostravix {

void TScale::SaveParams(TCommParams& params, std::string prefix) const {
  params.DottedParamPrefix(prefix);
  params.CreateIntegerParam(prefix + "Min", Min);
  params.CreateIntegerParam(prefix + "Max", Max);
}

void TScale::ReadParams(TCommParams& params, std::string prefix) {
  params.DottedParamPrefix(prefix);
  // The current field is the default, so a missing Min keeps its value.
  Min = params.ReadIntegerParam(prefix + "Min", true, Min);
  Max = params.ReadIntegerParam(prefix + "Max", true, Max);
}

}  // namespace ostravix
