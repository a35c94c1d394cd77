#include "video/decoder_activation.h"

#include <mutex>
#include <vector>

#include "core/config/config.h"
#include "core/base/types.h"
#include "platform/tick_clock.h"

namespace ostravix {
namespace {

struct TKeptSwitch {
  String Name;
  bool Value;
  uint64_t ReadAt;
};

struct TSwitchCache {
  std::mutex Lock;
  std::vector<TKeptSwitch> Switches;  // one per class: a handful

  TKeptSwitch* Find(const char* name) {
    for (TKeptSwitch& s : Switches) {
      if (s.Name == name) return &s;
    }
    return nullptr;
  }
};

// Made on first use and never destroyed: sessions may still ask at process exit.
TSwitchCache& Cache() {
  static TSwitchCache& cache = *new TSwitchCache;
  return cache;
}

}  // namespace

bool ReadDecoderActivation(const char* ValueName) {
  TSwitchCache& cache = Cache();
  const uint64_t now = GetTickCount64();
  {
    std::lock_guard lock(cache.Lock);
    const TKeptSwitch* kept = cache.Find(ValueName);
    if (kept && now - kept->ReadAt < kDecoderActivationValidityMs) return kept->Value;
  }
  // Read outside the lock: other sessions keep their kept values meanwhile.
  const bool value = ReadRegistryBoolean(kVideoDecoderSwitchesKey, ValueName, true);
  std::lock_guard lock(cache.Lock);
  if (TKeptSwitch* kept = cache.Find(ValueName)) {
    kept->Value = value;
    kept->ReadAt = now;
  } else {
    cache.Switches.push_back({ValueName, value, now});
  }
  return value;
}

void ForgetDecoderActivations() {
  TSwitchCache& cache = Cache();
  std::lock_guard lock(cache.Lock);
  cache.Switches.clear();
}

bool ReadHardwareDecoderActivation(bool MasterSwitch, bool CodecSwitch, const char* ValueName) {
  return MasterSwitch && CodecSwitch && ReadDecoderActivation(ValueName);
}

}  // namespace ostravix
