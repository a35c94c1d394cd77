/*
 * Fills the process-wide TTCPIPConfig from the "TCPIP" section of its key, using the two helpers
 * for the thread counts and priorities. Load raises the default thread counts to the processor
 * count before reading, so a count that is stored but unreadable falls back to the raised figure.
 * TCPIPConfig hands out the single instance, which is built on its first call.
 */
#include "core/config/tcpip_config.h"

#include <algorithm>

#include "core/config/config.h"

namespace ostravix {
namespace {

// Steps shared by both thread counts: a stored value is at least 1; without one, the
// processor count when known, else the (already raised) default.
int32_t ReadThreadCount(const TConfig& config, const char* name, int32_t raisedDefault, int processors) {
  // A stored 0 or negative count becomes 1. A stored value of another kind falls back to
  // raisedDefault.
  if (config.ValueExists(name)) return std::max(1, config.ReadInteger(name, raisedDefault));
  // The processor count wins even when it is below the default: with a default of 2 and 1
  // processor, the count becomes 1.
  return processors > 0 ? processors : raisedDefault;
}

int32_t ReadPriority(const TConfig& config, const char* name, int32_t defaultValue) {
  // Out-of-range priorities are pulled to the nearest level: 9 becomes 6, and -1 becomes 0.
  return std::clamp(config.ReadInteger(name, defaultValue), 0, 6);
}

}  // namespace

void TTCPIPConfig::Load() {
  if (KeyPath.empty()) throw EKeyNotAssigned();
  TConfig config;
  config.SetRootKey(RootKey);
  // Both calls create what is missing, and on failure every field keeps its prior value.
  if (!config.Open(KeyPath, true) || !config.OpenSection("TCPIP", true)) return;

  TCPConnectionTimeout = config.ReadInteger("TCPConnectionTimeout", DefaultTCPConnectionTimeout);
  UseNagleAlgorithm = config.ReadBoolean("UseNagleAlgorithm", DefaultUseNagleAlgorithm);

  // An empty ProcessorCount function counts as 0, which leaves the defaults unraised.
  const int processors = ProcessorCount ? ProcessorCount() : 0;
  // The Default fields themselves are changed, so a later Load starts from the already raised
  // values.
  DefaultThreadedSocketsCount = std::max(DefaultThreadedSocketsCount, processors);
  DefaultThreadedSocketsPoolSize = std::max(DefaultThreadedSocketsPoolSize, processors);

  ThreadedSocketsCount = ReadThreadCount(config, "ThreadedSocketsCount", DefaultThreadedSocketsCount, processors);
  ThreadedSocketsPriority = ReadPriority(config, "ThreadedSocketsPriority", DefaultThreadedSocketsPriority);
  ThreadedSocketsPoolSize = ReadThreadCount(config, "ThreadedSocketsPoolSize", DefaultThreadedSocketsPoolSize, processors);
  ThreadedSocketsPoolPriority = ReadPriority(config, "ThreadedSocketsPoolPriority", DefaultThreadedSocketsPoolPriority);

  UDPPortPoolRangeStart = config.ReadInteger("UDPPortPoolRangeStart", DefaultUDPPortPoolRangeStart);
  UDPPortPoolRangeEnd = config.ReadInteger("UDPPortPoolRangeEnd", DefaultUDPPortPoolRangeEnd);
  TCPPortPoolRangeStart = config.ReadInteger("TCPPortPoolRangeStart", DefaultTCPPortPoolRangeStart);
  TCPPortPoolRangeEnd = config.ReadInteger("TCPPortPoolRangeEnd", DefaultTCPPortPoolRangeEnd);
}

TTCPIPConfig& TCPIPConfig() {
  // A function-local static, initialised once even when first reached from several threads.
  static TTCPIPConfig instance;
  return instance;
}

}  // namespace ostravix
