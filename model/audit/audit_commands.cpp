/*
 * Provides the one audit command with a codec of its own, TCommCommandAuditSearchData, and
 * registers all ten audit command classes; the rest travel by their field lists.
 */
#include "model/audit/audit_commands.h"

#include <exception>

#include "core/protocol/command_mapping.h"
#include "model/registration/registration_params.h"

namespace ostravix {

bool TCommCommandAuditSearchData::SaveParams(TCommParams& params) const {
  try {
    params.CreateStringParam("ServerID", ServerID);
    WriteListParam(params, "List", RecordList, true);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// ServerID is read in its own try, so a failure there returns false before the list is touched;
// otherwise the result is whatever ReadListParam returns.
bool TCommCommandAuditSearchData::LoadParams(TCommParams& params) {
  try {
    ServerID = params.ReadStringParam("ServerID", true);
  } catch (const std::exception&) {
    return false;
  }
  return ReadListParam(params, "List", RecordList, true);
}

// The tests depend on this order. Calling the function a second time in the same registry throws
// ECommandAlreadyRegistered.
void RegisterAuditLibraryCommands() {
  RegisterCommCommand<TCommCommandAuditInsert>();
  RegisterCommCommand<TCommCommandAuditStartSearch>();
  RegisterCommCommand<TCommCommandAuditQueryStartSearch>();
  RegisterCommCommand<TCommCommandAuditQueryGetAvailableFilters>();
  RegisterCommCommand<TCommCommandAuditQueryAvailableFilters>();
  RegisterCommCommand<TCommCommandAuditSearchComplete>();
  RegisterCommCommand<TCommCommandAuditSearchData>();
  RegisterCommCommand<TCommCommandAuditSearchStop>();
  RegisterCommCommand<TCommCommandAuditSearchFetchNext>();
  RegisterCommCommand<TCommCommandAuditSearchError>();
}

}  // namespace ostravix
