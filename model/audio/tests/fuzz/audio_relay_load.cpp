// The audio group and relay commands come from any logged-in peer: any block must load or
// fail without a fault, a command that loads must write a block that loads again to the
// same bytes, and the relay's samples always lie in the command's own buffer.
#include <cstdlib>

#include "model/audio/audio_commands.h"
#include "model/audio/relay_commands.h"
#include "model/tests/fuzz_resend.h"

namespace ostravix {
namespace {

void CheckSamplesAreOwn(TCommParams& params) {
  TCommCommandRelaySendAudio command;
  const bool loaded = command.LoadParams(params);
  if (command.AudioData.Len < 0) std::abort();
  // Only a block that loaded is looked up again: another may hold names that raise.
  if (loaded) {
    const auto sent = params.ReadBytesView("Data", true);
    if (static_cast<size_t>(command.AudioData.Len) != sent.size()) std::abort();
    if (!sent.empty() && command.AudioData.Data == sent.data()) std::abort();
  }
  // Every sample is readable where the command says it is (the sanitizers watch this).
  volatile uint8_t sum = 0;
  for (int32_t i = 0; i < command.AudioData.Len; ++i) sum = sum + command.AudioData.Data[i];
}

}  // namespace
}  // namespace ostravix

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostravix;
  TCommParams params;
  if (!params.Deserialize(data, size)) return 0;
  LoadEachAndCheckResend<TCommCommandGetAudioOutputDeviceGroup,
                         TCommCommandAudioOutputDeviceGroup,
                         TCommCommandSetAudioOutputDeviceGroup,
                         TCommCommandDelAudioOutputDeviceGroup,
                         TCommCommandGetAudioOutputDeviceGroupDataList,
                         TCommCommandAudioOutputDeviceGroupDataList,
                         TCommCommandRelayOK,
                         TCommCommandRelayError,
                         TCommCommandRelaySendAudio>(params);
  CheckSamplesAreOwn(params);
  return 0;
}
