/*
 * Stores the virtual I/O port count and state as two Integer parameters under a prefix and reads
 * them back.
 */
#include "model/devices/virtual_io_data.h"

namespace ostravix {

void TVirtualIOData::SaveParams(TCommParams& Params, std::string Prefix) const {
  Params.DottedParamPrefix(Prefix);
  Params.CreateIntegerParam(Prefix + "DigitalPortCount", DigitalPortCount);
  Params.CreateIntegerParam(Prefix + "DigitalPortState", DigitalPortState);
}

void TVirtualIOData::ReadParams(TCommParams& Params, std::string Prefix) {
  Params.DottedParamPrefix(Prefix);
  DigitalPortCount = Params.ReadIntegerParam(Prefix + "DigitalPortCount", true, 0);
  // Defaults to 1 when absent; the cast keeps the low byte, so 255 reads as -1.
  DigitalPortState = static_cast<int8_t>(Params.ReadIntegerParam(Prefix + "DigitalPortState", true, 1));
}

}  // namespace ostravix
