/*
 * Saves and loads the status list under "List" through the shared list helpers, with the flag set
 * for the compressed form the header describes, and registers both status commands in that order.
 */
#include "model/bookmarks/client_object_status.h"

#include <exception>

#include "core/protocol/command_mapping.h"
#include "model/registration/registration_params.h"

namespace ostravix {

bool TCommCommandClientObjectStatusData::SaveParams(TCommParams& params) const {
  try {
    WriteListParam(params, "List", List, true);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandClientObjectStatusData::LoadParams(TCommParams& params) {
  return ReadListParam(params, "List", List, true);
}

void RegisterClientObjectStatusLibraryCommands() {
  RegisterCommCommand<TCommCommandSetClientObjectStatusMonitor>();
  RegisterCommCommand<TCommCommandClientObjectStatusData>();
}

}  // namespace ostravix
