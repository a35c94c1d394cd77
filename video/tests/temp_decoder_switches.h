// A private registry for a decoder test (see platform/tests/temp_registry.h), with no
// decoder switch kept from before the test or carried past it.
#pragma once

#include "core/config/config.h"
#include "platform/tests/temp_registry.h"
#include "video/decoder_activation.h"

namespace ostravix::test {

class TempDecoderSwitches {
public:
  TempDecoderSwitches() { ForgetDecoderActivations(); }
  ~TempDecoderSwitches() { ForgetDecoderActivations(); }
  TempDecoderSwitches(const TempDecoderSwitches&) = delete;
  TempDecoderSwitches& operator=(const TempDecoderSwitches&) = delete;

  // Writes the switch under HKEY_LOCAL_MACHINE; Forget makes it count at once.
  static void Write(const char* name, bool on, bool forget = true) {
    TConfig config;
    if (config.Open(kVideoDecoderSwitchesKey, true)) config.WriteBoolean(name, on);
    if (forget) ForgetDecoderActivations();
  }

private:
  TempRegistry registry_;
};

}  // namespace ostravix::test
