// The audio output device group commands: clients list, read, store and delete named groups
// of audio output devices. Registered so that frames bearing these names decode and encode;
// no handler of this server acts on them.
#pragma once

#include "core/base/types.h"
#include "core/protocol/comm_command.h"
#include "model/audio/audio_data.h"
#include "model/registration/registration_commands.h"

namespace ostravix {

class TCommCommandGetAudioOutputDeviceGroup : public TCommCommand {
  QRV_OBJECT(TCommCommandGetAudioOutputDeviceGroup, TCommCommand,
             QRV_F(Name));
  String Name;
};

// "Data" Bytes (the group's field-list block) only: the registration result of the base
// never travels. Loading reads "Data" (absent or mistyped: empty) and answers the group's
// read.
class TCommCommandAudioOutputDeviceGroup : public TCommCommandRegistrationResult {
  QRV_OBJECT(TCommCommandAudioOutputDeviceGroup, TCommCommandRegistrationResult,
             QRV_F(Data));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TAudioOutputDeviceGroupData Data;
};

// "Data" Bytes, as TCommCommandAudioOutputDeviceGroup.
class TCommCommandSetAudioOutputDeviceGroup : public TCommCommand {
  QRV_OBJECT(TCommCommandSetAudioOutputDeviceGroup, TCommCommand,
             QRV_F(Data));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TAudioOutputDeviceGroupData Data;
};

class TCommCommandDelAudioOutputDeviceGroup : public TCommCommand {
  QRV_OBJECT(TCommCommandDelAudioOutputDeviceGroup, TCommCommand,
             QRV_F(Name));
  String Name;
};

class TCommCommandGetAudioOutputDeviceGroupDataList : public TCommCommand {
  QRV_OBJECT(TCommCommandGetAudioOutputDeviceGroupDataList, TCommCommand);
};

// "List" Bytes: the list, compressed (absent, mistyped or not inflating: an empty list). The
// load answers the list's.
class TCommCommandAudioOutputDeviceGroupDataList : public TCommCommand {
  QRV_OBJECT(TCommCommandAudioOutputDeviceGroupDataList, TCommCommand,
             QRV_UNSUPPORTED_F(List));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TAudioOutputDeviceGroupDataList List;
};

// Registers the six classes above in the order declared here.
void RegisterAudioLibraryCommands();

}  // namespace ostravix
