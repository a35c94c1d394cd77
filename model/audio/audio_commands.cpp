/*
 * Gives the audio group commands their own wire codecs. The two single-group commands write and
 * read their record as the "Data" parameter, and the list command writes and reads "List".
 * RegisterAudioLibraryCommands enters all six classes in the registry.
 */
#include "model/audio/audio_commands.h"

#include <exception>

#include "core/protocol/command_mapping.h"
#include "model/registration/registration_params.h"

namespace ostravix {

bool TCommCommandAudioOutputDeviceGroup::SaveParams(TCommParams& params) const { return SaveDataParam(params, Data); }

bool TCommCommandAudioOutputDeviceGroup::LoadParams(TCommParams& params) { return ReadDataParam(params, Data); }

bool TCommCommandSetAudioOutputDeviceGroup::SaveParams(TCommParams& params) const {
  return SaveDataParam(params, Data);
}

bool TCommCommandSetAudioOutputDeviceGroup::LoadParams(TCommParams& params) { return ReadDataParam(params, Data); }

// WriteListParam can raise; the catch turns any std::exception into a False answer instead of
// letting it leave SaveParams.
bool TCommCommandAudioOutputDeviceGroupDataList::SaveParams(TCommParams& params) const {
  try {
    WriteListParam(params, "List", List, true);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool TCommCommandAudioOutputDeviceGroupDataList::LoadParams(TCommParams& params) {
  return ReadListParam(params, "List", List, true);
}

// The tests check this registration order against their table of commands.
void RegisterAudioLibraryCommands() {
  RegisterCommCommand<TCommCommandGetAudioOutputDeviceGroup>();
  RegisterCommCommand<TCommCommandAudioOutputDeviceGroup>();
  RegisterCommCommand<TCommCommandSetAudioOutputDeviceGroup>();
  RegisterCommCommand<TCommCommandDelAudioOutputDeviceGroup>();
  RegisterCommCommand<TCommCommandGetAudioOutputDeviceGroupDataList>();
  RegisterCommCommand<TCommCommandAudioOutputDeviceGroupDataList>();
}

}  // namespace ostravix
