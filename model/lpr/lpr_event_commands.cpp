/*
 * Each save and load here delegates entirely to the shared compressed-"Data" helpers; neither
 * command calls its base class's save or load, so only "Data" is handled in these methods.
 */
#include "model/lpr/lpr_event_commands.h"

#include "model/lpr/lpr_command_params.h"

namespace ostravix {

bool TCommCommandSetLPREvent::SaveParams(TCommParams& params) const {
  return FalseOnException([&] { WriteCompressedDataParam(params, Data); });
}

bool TCommCommandSetLPREvent::LoadParams(TCommParams& params) { return ReadCompressedDataParam(params, Data); }

bool TCommCommandLPREvent::SaveParams(TCommParams& params) const {
  return FalseOnException([&] { WriteCompressedDataParam(params, Data); });
}

bool TCommCommandLPREvent::LoadParams(TCommParams& params) { return ReadCompressedDataParam(params, Data); }

}  // namespace ostravix
