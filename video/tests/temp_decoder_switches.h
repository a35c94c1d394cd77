// A private registry for a decoder test (see platform/tests/temp_registry.h), and the
// writing of decoder switches in it.
#pragma once

#include "core/config/config.h"
#include "platform/tests/temp_registry.h"
#include "video/decoders/decoder_activation.h"

namespace ostravix::test {

class TempDecoderSwitches {
public:
  TempDecoderSwitches() = default;
  TempDecoderSwitches(const TempDecoderSwitches&) = delete;
  TempDecoderSwitches& operator=(const TempDecoderSwitches&) = delete;

  // Writes the switch under HKEY_LOCAL_MACHINE.
  static void Write(const char* name, bool on) {
    TConfig config;
    if (config.Open(kVideoDecoderSwitchesKey, true)) config.WriteBoolean(name, on);
  }

private:
  TempRegistry registry_;
};

}  // namespace ostravix::test
