/*
 * Carries the server's event list inside a command frame as one compressed Bytes parameter, and
 * registers both event-list commands.
 */
#include "model/events/event_list_commands.h"

#include <exception>

#include "core/base/compression.h"
#include "core/protocol/command_mapping.h"

namespace ostravix {

bool TCommCommandEventList::SaveParams(TCommParams& params) const {
  try {
    // An exception from building or compressing becomes false instead of passing to the caller.
    params.CreateBytesParam("Events", CompressBytes(Events.Serialize()));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandEventList::LoadParams(TCommParams& params) {
  try {
    return Events.Deserialize(DecompressBytes(params.ReadBytesView("Events", true)));
  } catch (const std::exception&) {
    return false;
  }
}

void RegisterEventsLibraryCommands() {
  RegisterCommCommand<TCommCommandGetEventList>();
  RegisterCommCommand<TCommCommandEventList>();
}

}  // namespace ostravix
