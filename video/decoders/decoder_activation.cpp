/*
 * Reads a decoder class's registry switch, on when absent, and a hardware class's only when its
 * master and codec switches allow.
 */
#include "video/decoders/decoder_activation.h"

#include "core/config/config.h"

namespace ostravix {

bool ReadDecoderActivation(const char* ValueName) {
  return ReadRegistryBoolean(kVideoDecoderSwitchesKey, ValueName, true);
}

bool ReadHardwareDecoderActivation(bool MasterSwitch, bool CodecSwitch, const char* ValueName) {
  return MasterSwitch && CodecSwitch && ReadDecoderActivation(ValueName);
}

}  // namespace ostravix
