/*
 * Default command parameter handling: a field-list walk both ways, and a send block built once.
 */
#include "core/protocol/comm_command.h"

namespace ostravix {

bool TCommCommand::SaveParams(TCommParams& params) const { return SaveFieldParams(params, {}); }

bool TCommCommand::LoadParams(TCommParams& params) { return LoadFieldParams(params, {}); }

TCommParams& TCommCommand::GetParams() {
  if (Params.GetCount() == 0) SaveParams(Params);
  return Params;
}

}  // namespace ostravix
