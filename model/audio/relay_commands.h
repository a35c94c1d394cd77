// The stream relay's commands: its success and error answers, and a block of PCM audio sent
// to a set of cameras. Registered so that frames bearing these names decode and encode; no
// handler of this server acts on them.
#pragma once

#include <cstdint>

#include "core/base/types.h"
#include "core/protocol/comm_command.h"
#include "core/serialization/enum_names.h"
#include "model/audio/audio_data.h"

namespace ostravix {

QRV_ENUM(TRelayErrorCode, uint8_t, reLimitReached);

class TCommCommandRelayOK : public TCommCommand {
  QRV_OBJECT(TCommCommandRelayOK, TCommCommand);
};

class TCommCommandRelayError : public TCommCommand {
  QRV_OBJECT(TCommCommandRelayError, TCommCommand,
             QRV_F(ErrorCode));
  TRelayErrorCode ErrorCode = reLimitReached;
};

// In this order: "Info" Bytes (a block of Integer "Channels", "SamplesPerSecond",
// "BitsPerSample"), "Data" Bytes (Len bytes copied from AudioData.Data), "Timestamp"
// DateTime, "Cameras" String (in a form the clients choose).
//
// The save answers False, writing nothing, when AudioData does not describe readable bytes
// (Len below 0, or Data null with Len above 0). The load needs the three Integers of "Info"
// and "Timestamp"; it copies "Data" (absent: empty) into the command's own buffer. After
// every load, whatever its answer, AudioData.Data and Len describe that buffer (Len 0 when
// nothing was read), so they stay valid while the command lives and is not loaded again.
class TCommCommandRelaySendAudio : public TCommCommand {
  QRV_OBJECT(TCommCommandRelaySendAudio, TCommCommand,
             QRV_UNSUPPORTED_F(AudioData),
             QRV_F(Cameras));

  bool SaveParams(TCommParams& params) const override;
  bool LoadParams(TCommParams& params) override;

  TPCMAudioData AudioData;
  String Cameras;

private:
  bool ReadParams(TCommParams& params);

  TBytes samples_;
};

// Registers the three classes above in the order declared here.
void RegisterRelayLibraryCommands();

}  // namespace ostravix
