// The process-wide TCP/IP settings: a connection time-out, the Nagle switch, the sizes and
// priorities of the socket threads and pools, and the port-pool ranges. The owner sets the
// defaults, the root key and the key path, then calls Load once at start, before the
// socket schedulers and pools are made; afterwards the settings are only read.
#pragma once

#include <cstdint>
#include <functional>

#include "core/base/exceptions.h"
#include "core/base/system_info.h"
#include "core/base/types.h"
#include "platform/registry.h"

namespace ostravix {

class EKeyNotAssigned : public Exception {
public:
  EKeyNotAssigned() : Exception("Key not assigned") {}
};

// Priorities are the seven thread levels in order: idle (0), lowest, lower, normal (3),
// higher, highest, time-critical (6).
class TTCPIPConfig {
public:
  int32_t TCPConnectionTimeout = 4000;  // ms; kept, but nothing reads it
  int32_t ThreadedSocketsCount = 2;
  int32_t ThreadedSocketsPriority = 3;
  int32_t ThreadedSocketsPoolSize = 1;
  int32_t ThreadedSocketsPoolPriority = 6;
  bool UseNagleAlgorithm = false;  // false: TCP sockets get TCP_NODELAY
  int32_t UDPPortPoolRangeStart = 3000;
  int32_t UDPPortPoolRangeEnd = 5000;
  int32_t TCPPortPoolRangeStart = 3000;
  int32_t TCPPortPoolRangeEnd = 5000;

  // What Load falls back to for values that are not stored.
  int32_t DefaultTCPConnectionTimeout = 4000;
  int32_t DefaultThreadedSocketsCount = 2;
  int32_t DefaultThreadedSocketsPriority = 3;
  int32_t DefaultThreadedSocketsPoolSize = 1;
  int32_t DefaultThreadedSocketsPoolPriority = 6;
  bool DefaultUseNagleAlgorithm = false;
  int32_t DefaultUDPPortPoolRangeStart = 3000;
  int32_t DefaultUDPPortPoolRangeEnd = 5000;
  int32_t DefaultTCPPortPoolRangeStart = 3000;
  int32_t DefaultTCPPortPoolRangeEnd = 5000;

  HKEY RootKey = HKEY_CURRENT_USER;
  String KeyPath;

  // The processor count Load uses; tests put their own here.
  std::function<int()> ProcessorCount = GetProcessorCount;

  // Reads the section "TCPIP" of KeyPath (opened with create). Raises EKeyNotAssigned when
  // KeyPath is empty; leaves everything as it is when the key cannot be opened. Thread
  // counts that are not stored become the processor count; stored ones are at least 1.
  // Priorities are clamped to 0..6; port ranges are taken as stored.
  void Load();
};

// The process-wide instance.
TTCPIPConfig& TCPIPConfig();

}  // namespace ostravix
