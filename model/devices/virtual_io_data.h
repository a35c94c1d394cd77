// The state of a virtual I/O port block as camera and I/O device records embed it: how many
// digital ports there are and a state code whose meaning belongs to the drivers.
#pragma once

#include <cstdint>
#include <string>

#include "core/serialization/comm_params.h"

namespace ostravix {

struct TVirtualIOData {
  int32_t DigitalPortCount = 0;
  int8_t DigitalPortState = 0;

  bool operator==(const TVirtualIOData&) const = default;

  // Prefix + "DigitalPortCount" and Prefix + "DigitalPortState", both Integers (the state
  // sign-extended).
  void SaveParams(TCommParams& Params, std::string Prefix) const;
  // Never fails: an absent or mistyped key gives 0 ports and state 1. The state keeps the
  // low byte of the Integer read (255 reads as -1). A block holding two names equal
  // ignoring case raises, as every lookup in it does.
  void ReadParams(TCommParams& Params, std::string Prefix);
};

}  // namespace ostravix
